#pragma once
// The nickname editor a new player sees before the main menu: a box for the name, a dice that
// proposes a random one, a chooser of twelve head pictures and a confirm button that is on only
// while the text is a name we would send. The server may still refuse it; its message then
// stands in the box.
#include <array>
#include <memory>
#include <string>

#include "eng/EditBox.h"
#include "eng/Layer.h"
#include "eng/TableView.h"

namespace eng {
class Menu;
}
class STBButton;

class AlterBox : public eng::Layer,
                 public eng::EditBoxDelegate,
                 public eng::TableViewDataSource,
                 public eng::TableViewDelegate {
 public:
  // Buttons by tag.
  static constexpr int kTagConfirm = 100;
  static constexpr int kTagDice = 103;
  // The editor's own children, by tag.
  static constexpr int kTagFrame = 1;
  static constexpr int kTagEditBox = 2;
  static constexpr int kTagConfirmMenu = 3;
  static constexpr int kTagDiceMenu = 4;
  static constexpr int kTagChooser = 5;
  // In a chooser column: the upper and lower picture, and the tick on the chosen one.
  static constexpr int kTagUpperPicture = 1;
  static constexpr int kTagLowerPicture = 2;
  static constexpr int kTagTick = 10;

  static constexpr int kColumns = 6;
  static constexpr int kPictures = 2 * kColumns;
  // Longest name the server takes, in UTF-8 bytes: five Chinese characters.
  static constexpr size_t kMaxNameBytes = 15;
  static constexpr int kMaxNameCharacters = 15;
  static constexpr float kFrameWidth = 489, kFrameHeight = 619;
  // The editor opens over the loading scene's logo: its frame stands this far below the logo's
  // lowest point, so the game's name stays whole above it.
  static constexpr float kLogoGap = 10;
  // The chooser shows three whole columns at a time; the other three scroll in.
  static constexpr float kTableWidth = 357, kTableHeight = 255;
  static constexpr int kVisibleColumns = 3;
  static constexpr float kCellWidth = kTableWidth / kVisibleColumns, kCellHeight = 244.8f;

  enum NameCheck { NAME_OK, NAME_TOO_LONG, NAME_EMPTY, NAME_SENSITIVE };

  static std::shared_ptr<AlterBox> create() { return eng::create<AlterBox>(); }
  AlterBox();
  ~AlterBox() override;
  bool init() override;

  // --- buttons and texts -------------------------------------------------------------------
  // Every button, after its sound: confirm (100) sends the name, the dice (103) draws one.
  void buttonOver(STBButton* sender);
  // A fresh confirm button, lit or dark, and its menu on or off with it.
  void addButton(bool enabled);
  void changleEdite(const std::string& text);
  // Draws a random name into the box; the confirm button goes on.
  void suijiName();
  // "alternamefail": the server's message in the box, confirm off.
  void alterNameFail(const std::string& message);
  // "input_str": the Java text dialog's result, as it came; confirm keeps its state.
  void changeFromJava(const std::string& text);
  // Sends the nickname request with the box's text and the chosen picture.
  void sendName();

  // --- the edit box ------------------------------------------------------------------------
  void editBoxEditingDidBegin(eng::EditBox* box) override;
  void editBoxTextChanged(eng::EditBox* box, const std::string& text) override;
  void editBoxReturn(eng::EditBox*) override {}

  // --- the head picture chooser ------------------------------------------------------------
  int numberOfCellsInTableView(eng::TableView*) override { return kColumns; }
  eng::Size cellSizeForTable(eng::TableView*) override { return {kCellWidth, kCellHeight}; }
  eng::TableViewCellPtr tableCellAtIndex(eng::TableView* table, int idx) override;
  void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
  bool onTouchBegan(eng::Touch* touch) override;

  int getPicNumber() const { return picNumber_; }
  int getChosenColumn() const { return chosenColumn_; }
  bool isUpperTouch() const { return upperTouch_; }
  bool isConfirmEnabled() const;
  eng::EditBox* getEditBox() const { return editBox_; }
  eng::TableView* getChooser() const { return chooser_; }
  eng::Node* getFrame() const { return frame_; }
  eng::Menu* getConfirmMenu() const { return confirmMenu_; }

  // --- the rules, callable without a screen -------------------------------------------------
  // Length first, then emptiness, then the name filter.
  static NameCheck checkName(const std::string& utf8);
  // The reason shown in the box (the game's own text, GBK); null for NAME_OK.
  static const char* checkMessage(NameCheck check);
  // The three name part lists of the dictionary file, one part per line; empty when a key is
  // missing or the file is not a property list.
  static std::array<std::string, 3> readNameParts(const std::string& plistXml);
  // A name from the parts a, b and c of lists A, B and C in one of the four forms.
  static std::string composeName(const std::array<std::string, 3>& lists, int a, int b, int c, int form);
  // The picture a column shows in its upper or lower half.
  static int pictureOf(int column, bool upper) { return 2 * column + (upper ? 1 : 2); }
  // Where the frame's centre stands, in screen points: the middle of the visible area, lowered
  // until the frame clears the loading logo, never below the visible area.
  static eng::Vec2 frameCentre();
  // The chooser's backing on screen: a touch there picks the upper or lower half of a column.
  eng::Rect chooserArea() const;
  bool inChooserArea(eng::Vec2 screenPoint) const { return chooserArea().containsPoint(screenPoint); }
  bool inUpperHalf(eng::Vec2 screenPoint) const { return screenPoint.y > chooserArea().midY(); }

 private:
  void showReason(NameCheck check);
  void drawColumn(eng::TableViewCell* cell, int column);

  int picNumber_ = 1;
  int chosenColumn_ = 0;
  bool upperTouch_ = false;
  eng::Node* frame_ = nullptr;
  eng::EditBox* editBox_ = nullptr;
  eng::Menu* confirmMenu_ = nullptr;
  eng::TableView* chooser_ = nullptr;
  eng::Node* backing_ = nullptr;
};
