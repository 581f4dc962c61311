#pragma once
// The list behind the game's mail, rankings, benefits, shop goods and pets. A screen describes
// every cell as parallel lists of pictures, labels, buttons and digit-font labels; the list builds
// a cell's contents when the table first shows it and keeps them, shows them in a vertical table
// and routes every cell button to one virtual callback that the screen's subclass overrides.
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/Layer.h"
#include "eng/MenuItem.h"
#include "eng/TableView.h"
#include "eng/Types.h"

// One text label of a cell, drawn with the game's Heiti font.
struct LABEL {
  std::string text;  // UTF-8
  int size = 0;
  eng::Vec2 anchor;
  eng::Color3B colour;
  // A boxed label lays its text out in `box` with `alignment` (0 left, 1 centre, 2 right; a box
  // height of 0 lets the height follow the text); otherwise it is a single free line.
  bool boxed = false;
  eng::Size box;
  int alignment = 0;
};

// The font of one digit-font label: a one-row character map.
struct LABELA {
  std::string font;  // the picture of the map
  eng::Vec2 anchor;
  int width = 0;   // of one character
  int height = 0;  // of one character
  int first = 0;   // character code of the first picture in the map
};

class ZembaTableview : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
 public:
  // Tags inside the list and inside every cell; subclasses find their nodes through them.
  static constexpr int kTableTag = 10;
  static constexpr int kPictureGroupTag = 10;
  static constexpr int kFirstPictureTag = 100;
  static constexpr int kLabelGroupTag = 11;
  static constexpr int kFirstLabelTag = 111;
  static constexpr int kButtonGroupTag = 22;
  static constexpr int kFirstButtonTag = 222;  // pair j: 222 + 2j, for the button and its menu
  static constexpr int kDigitGroupTag = 33;
  static constexpr int kFirstDigitTag = 333;
  // Cell size when the cells have labels but no pictures.
  static constexpr float kLabelCellWidth = 581, kLabelCellHeight = 50;

  template <class T>
  using PerCell = std::vector<std::vector<T>>;

  static std::shared_ptr<ZembaTableview> create() { return eng::create<ZembaTableview>(); }
  bool init() override;
  ~ZembaTableview() override;

  // Stores the description; a cell's groups are built when it is first shown. `pictureFromSheet`
  // 1 takes picture names as frames of the loaded sprite sheets, 0 as files. `carried` is kept
  // for subclasses.
  void initCell(const PerCell<std::string>& pictures, const PerCell<LABEL>& labels,
                const PerCell<std::string>& buttonPictures, const PerCell<eng::Vec2>& picturePositions,
                const PerCell<eng::Vec2>& labelPositions, const PerCell<eng::Vec2>& buttonPositions,
                const PerCell<std::string>& digitTexts, const PerCell<int>& carried, const PerCell<LABELA>& digitFonts,
                const PerCell<eng::Vec2>& digitPositions, int pictureFromSheet);
  // The table of `size` centred at `position`, as child kTableTag. A list without pictures,
  // labels or buttons shows nothing.
  void initNum(const eng::Size& size, const eng::Vec2& position);

  eng::TableView* getTable() const { return getChildByTag<eng::TableView>(kTableTag); }

  // Every cell button lands here with itself; the list does nothing with it.
  virtual void menuAllCallback(eng::MenuItem* button);
  void scrollViewDidScroll(eng::ScrollView* view) override;
  void scrollViewDidZoom(eng::ScrollView* view) override;
  eng::Size cellSizeForTable(eng::TableView* table) override;
  eng::TableViewCellPtr tableCellAtIndex(eng::TableView* table, int idx) override;
  int numberOfCellsInTableView(eng::TableView* table) override;
  virtual bool hasFixedCellSize();
  eng::Size tableCellSizeForIndex(eng::TableView* table, int idx) override;
  void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;

  bool onTouchBegan(eng::Touch* touch) override;
  void onTouchMoved(eng::Touch* touch) override;
  void onTouchEnded(eng::Touch* touch) override;
  void onTouchCancelled(eng::Touch* touch) override;

 protected:
  // The counts of the four description lists, one entry per cell each.
  int pictureCount_ = 0, labelCount_ = 0, buttonCount_ = 0, digitCount_ = 0;
  PerCell<std::string> pictures_, buttonPictures_, digitTexts_;
  PerCell<LABEL> labels_;
  PerCell<LABELA> digitFonts_;
  PerCell<eng::Vec2> picturePositions_, labelPositions_, buttonPositions_, digitPositions_;
  PerCell<int> carried_;
  int pictureFromSheet_ = 1;

 private:
  struct Groups {
    eng::NodePtr pictures, buttons, labels, digits;
  };
  Groups buildGroups(int idx);
  eng::Size measure(int idx);
  eng::NodePtr picture(const std::string& name) const;
  void showPicture(eng::Node* sprite, const std::string& name) const;
  // True when the cell's groups have as many elements as idx's description, so they can simply
  // take idx's pictures and texts.
  bool sameShape(const eng::TableViewCell& cell, int idx) const;
  void refresh(eng::TableViewCell& cell, int idx);
  void fill(eng::TableViewCell& cell, int idx);

  std::vector<Groups> prebuilt_;      // empty until the cell is first shown
  std::vector<eng::Size> cellSizes_;  // negative until first asked for
  std::unordered_map<std::string, eng::Size> measuredPictures_;
};
using ZembaTableviewPtr = std::shared_ptr<ZembaTableview>;
