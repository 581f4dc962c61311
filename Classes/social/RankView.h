#pragma once
// One ranking tab's list: up to 50 players with rank, head picture, name and score (the city list
// with each player's distance, the friends list with a heart to give), a detail card for the
// touched player, and a pull past the top that downloads the list again.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/GameDataTypes.h"
#include "eng/Layer.h"
#include "ui/ZembaTableview.h"

class STBButton;

class RankView : public ZembaTableview {
 public:
  static constexpr float kCellWidth = 600, kCellHeight = 130;
  // How far past its top the list must be pulled for a reload.
  static constexpr float kPullDistance = 170;
  static constexpr int kTagHeart = kFirstButtonTag;
  static constexpr int kTagPullArrow = 901;
  static constexpr int kTagPullText = 902;
  static constexpr int kTagDetailCard = 903;
  // Picture slots of a cell.
  static constexpr int kSlotBackground = 0, kSlotHead = 2;

  static std::shared_ptr<RankView> create() { return eng::create<RankView>(); }

  void setType(int type) { type_ = type; }
  int getType() const { return type_; }
  // The players the cells describe, in rank order.
  void setEntries(std::vector<Friend> entries) { entries_ = std::move(entries); }
  const std::vector<Friend>& getEntries() const { return entries_; }
  // Builds the cell descriptions of `entries` and the table of `size` centred at `position`.
  void build(const eng::Size& size, const eng::Vec2& position);
  // The head pictures of the shown cells follow the entries again (after downloads).
  void freshHeads(const std::vector<Friend>& entries);

  // The picture to show for `entry`: the profile's own for the player, else its head file, the
  // default head when that is empty.
  std::string headOf(const Friend& entry) const;
  // The distance line of a city entry (UTF-8).
  static std::string distanceText(double km);

  void menuAllCallback(eng::MenuItem* button) override;
  bool hasFixedCellSize() override { return true; }
  eng::Size cellSizeForTable(eng::TableView* table) override;
  eng::Size tableCellSizeForIndex(eng::TableView* table, int idx) override;
  eng::TableViewCellPtr tableCellAtIndex(eng::TableView* table, int idx) override;
  void tableCellTouched(eng::TableView* table, eng::TableViewCell* cell) override;
  // Opens the detail card of entry `idx`; false when the list takes no touches now.
  bool openDetail(int idx);
  // Sends the heart gift to entry `idx`: once per friend while this list lives.
  bool sendHeart(int idx);

  void onEnter() override;
  bool onTouchBegan(eng::Touch* touch) override;
  void onTouchEnded(eng::Touch* touch) override;
  // True when the list is pulled past its top far enough to reload.
  bool pulledPastTop() const;
  bool isReloadAsked() const { return reloadAsked_; }
  // The list's table and its own touches on or off.
  void setBlock(bool enable);

  // Touches on entries are ignored while an announcement waits and during the tutorial.
  static bool touchesIgnored();

 private:
  void showHead(eng::TableViewCell& cell, int idx) const;
  bool isOwn(const Friend& entry) const;

  int type_ = RANKING_CITY;
  std::vector<Friend> entries_;
  std::set<int> heartsSent_;
  eng::Size viewSize_;
  bool reloadAsked_ = false;
};

// The detail card of one player.
class RankTKNode : public eng::Layer {
 public:
  static constexpr int kTagMenu = 1;
  static constexpr int kTagConfirm = 2;
  static constexpr int kTagName = 3;
  static constexpr int kTagScore = 4;
  static constexpr int kTagCaption = 5;
  static constexpr int kTagStage = 6;
  static constexpr int kTagPet = 7;
  static constexpr int kTagHead = 8;

  static std::shared_ptr<RankTKNode> create() { return eng::create<RankTKNode>(); }
  bool init() override;
  void setShuJu(const std::string& name, const std::string& head, int score, int stage, int type, int petId);
  void confirm(STBButton* button);
  bool onTouchBegan(eng::Touch* touch) override;

  // The monster picture of a stage as the card shows it; empty when the card shows the text 0.
  static std::string stagePicture(int stage);
  // The pet picture; empty for an id that names no pet.
  static std::string petPicture(int petId);
};
