#pragma once
// The achievement screen: a sideways list of the eight achievements and a placeholder, and the
// page of the selected one with its trophy, how far the player has come and, once it is reached,
// the buttons to claim its reward and to share it. The map button shows the monster road.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Base/Blockable.h"
#include "eng/Layer.h"
#include "eng/NotificationCenter.h"
#include "eng/TableView.h"

namespace eng {
class Menu;
}
class STBButton;
class UserSelf;

// The list inside the screen: nine cells, each a trophy with its name under an overlay that says
// whether it is reached (and which reached one is selected).
class AchieveTableView : public eng::Layer, public eng::TableViewDataSource, public eng::TableViewDelegate {
 public:
  static constexpr int kCells = 9;
  static constexpr float kWidth = 600, kHeight = 190, kCellWidth = 150;
  // Inside a cell.
  static constexpr int kTagIcon = 1;
  static constexpr int kTagFrame = 2;
  static constexpr int kTagLabel = 3;
  static constexpr int kTagOverlay = 4;

  static std::shared_ptr<AchieveTableView> create() { return eng::create<AchieveTableView>(); }
  bool init() override;

  // The reached flags (index by cell) and the selected cell; every overlay follows them.
  void setReached(const std::vector<bool>& reached, int selected);
  // Called with the cell a player touched.
  void setOnSelect(std::function<void(int)> onSelect) { onSelect_ = std::move(onSelect); }
  const std::string& overlayOf(int cell) const;
  void setTouchEnabled(bool on);
  eng::TableView* getTable() const;

  int numberOfCellsInTableView(eng::TableView* table) override;
  eng::Size cellSizeForTable(eng::TableView* table) override;
  eng::TableViewCellPtr tableCellAtIndex(eng::TableView* table, int idx) override;
  void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
  void scrollViewDidScroll(eng::ScrollView*) override {}
  void scrollViewDidZoom(eng::ScrollView*) override {}

  // The cell label (GBK) of cell i.
  static const char* cellName(int cell);

 private:
  void fill(eng::TableViewCell& cell, int idx);

  std::vector<bool> reached_;
  std::array<std::string, kCells> overlays_;
  std::function<void(int)> onSelect_;
};

class Achievement : public eng::Layer, public Blockable {
 public:
  // Buttons.
  static constexpr int kTagClose = 11;
  static constexpr int kTagShare = 12;
  static constexpr int kTagClaim = 13;
  static constexpr int kTagMap = 14;
  // Children of the screen.
  static constexpr int kTagDim = 1;
  static constexpr int kTagBack = 2;
  static constexpr int kTagCloseMenu = 3;
  static constexpr int kTagButtonMenu = 12;
  static constexpr int kTagPanel = 13;
  static constexpr int kTagBottomBar = 100;
  static constexpr int kTagList = 199;
  static constexpr int kTagShareBox = 201;
  // Children of the page.
  static constexpr int kTagPicture = 1;
  static constexpr int kTagProgress = 2;
  static constexpr int kTagDescription = 3;
  // On the share button while the player has never shared.
  static constexpr int kTagShareBadge = 1;

  static constexpr int kAchievements = 8;
  static constexpr int kShareReward = 500;

  static std::shared_ptr<Achievement> create() { return eng::create<Achievement>(); }
  Achievement();
  ~Achievement() override;
  bool init() override;
  // Slides up from below the screen.
  void slideIn();

  void initData();
  void changeBotton(int index);
  void changeAchievement(int index);
  void allCallBack(STBButton* button);
  void setTk();
  void requestToServer(const eng::NotificationPayload& payload);
  void setHttp_shareSucce(const eng::NotificationPayload& payload);
  void setAllTouch(bool enable);
  void setBlock(bool enable) override { setAllTouch(enable); }
  void showMap();

  // The page texts of achievement `index` (UTF-8): the progress line with the player's value,
  // and the description.
  static std::string progressText(int index, const UserSelf& profile);
  static std::string descriptionText(int index);

  int getSelected() const { return selected_; }
  bool isReached(int index) const;
  bool isRewarded(int index) const;
  bool getShareFlag() const { return shareFlag_; }
  eng::Menu* getButtonMenu() const;
  eng::Menu* getCloseMenu() const { return closeMenu_; }
  AchieveTableView* getList() const;

 private:
  void selectCell(int index);

  eng::Menu* closeMenu_ = nullptr;
  std::vector<bool> reached_;
  std::vector<bool> rewarded_;
  int selected_ = 0;
  // The share reward has been asked for since Share was last pressed.
  bool shareFlag_ = false;
  // A claim is under way: a second press sends nothing until the server has answered.
  bool claimPending_ = false;
};
