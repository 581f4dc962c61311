#pragma once
// The daily task window: the activity gift box with the day's vitality, and one row per daily
// task with its reward and how far the player has come. Tasks are paid after rounds; here only
// the gift box is claimed, once the vitality has reached its target.
#include <memory>
#include <string>
#include <vector>

#include "Base/Blockable.h"
#include "data/ProgressTypes.h"
#include "eng/Layer.h"
#include "eng/NotificationCenter.h"

namespace eng {
class Menu;
class MenuItem;
}  // namespace eng
class STBButton;

class DailyQuestNode : public eng::Layer, public Blockable {
 public:
  static constexpr int kVitalityTarget = 30;
  // Buttons, in the window's menu.
  static constexpr int kTagGiftBox = 10;
  static constexpr int kTagClose = 11;
  // Children of the window.
  static constexpr int kTagDim = 1;
  static constexpr int kTagFrame = 2;
  // Children of the frame.
  static constexpr int kTagMenu = 3;
  static constexpr int kTagPanel = 4;
  static constexpr int kTagRows = 5;
  static constexpr int kTagStars = 6;
  // Children of the panel: the gift box's place.
  static constexpr int kTagClaimed = 20;  // "已领取"
  static constexpr int kTagBarBack = 21;
  static constexpr int kTagBar = 22;
  static constexpr int kTagBarText = 23;
  // Children of a row (the rows node holds the rows by task position in the list).
  static constexpr int kTagRowText = 1;
  static constexpr int kTagRowVitality = 2;
  static constexpr int kTagRowMint = 3;
  static constexpr int kTagRowProgress = 4;
  static constexpr int kTagRowDone = 5;

  static constexpr float kFrameWidth = 667, kFrameHeight = 877;
  static constexpr float kRowPitch = 100;

  static std::shared_ptr<DailyQuestNode> create() { return eng::create<DailyQuestNode>(); }
  DailyQuestNode();
  ~DailyQuestNode() override;
  bool init() override;
  void initview();

  void menuAllCallback(STBButton* button);
  void menuCloseCallback();
  void setBlock(bool enable) override;

  // The progress text a row shows at its right end, "" for a task without one.
  static std::string progressText(const Task& task, const taskDataStru* entry, int counter);
  // The row's task text with the target filled in (UTF-8), "" for a type without a text.
  static std::string taskText(int taskType, const taskDataStru* entry);
  // How full the vitality bar is drawn, in percent.
  static int vitalityPercent(int vitality) { return (vitality / 3) * 10; }

  // The rows node and the row of the task at list position `index` (null when it has none).
  eng::Node* getRows() const;
  eng::Node* rowOf(int index) const;
  eng::Node* getPanel() const;
  eng::Menu* getMenu() const { return menu_; }
  bool isClaimPending() const { return claimPending_; }

 private:
  void addGiftPlace();
  void showClaimed();
  void claimGiftBox();
  void giftClaimAnswered(const eng::NotificationPayload& payload);

  eng::Menu* menu_ = nullptr;
  eng::Node* frame_ = nullptr;
  std::vector<Task> tasks_;
  // A gift box claim is under way: further presses send nothing until the server has answered.
  bool claimPending_ = false;
};
