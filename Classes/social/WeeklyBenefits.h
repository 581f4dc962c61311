#pragma once
// The weekly benefits window of the main menu: the recharge and the vigour ladders the server
// resets every week, one at a time under two tabs, each rung with its reward, the week's
// progress towards it and its claim button.
#include <memory>
#include <string>
#include <vector>

#include "data/GameDataTypes.h"
#include "eng/Node.h"
#include "ui/ZembaTableview.h"

namespace eng {
class Menu;
}
class BenefitsView;
class STBButton;

class WeeklyBenefits : public eng::Node {
 public:
  // Buttons of the tab menu.
  static constexpr int kTagRechargeTab = 1;
  static constexpr int kTagVigourTab = 2;
  static constexpr int kTagClose = 3;
  // The window's own children.
  static constexpr int kTagDim = 1;
  static constexpr int kTagFrame = 2;
  static constexpr int kTagList = 1000;
  // In the frame.
  static constexpr int kTagMenu = 10;
  static constexpr float kFrameWidth = 682, kFrameHeight = 1023;
  static constexpr float kListWidth = 600, kListHeight = 660;

  static std::shared_ptr<WeeklyBenefits> create() { return eng::create<WeeklyBenefits>(); }
  WeeklyBenefits();
  ~WeeklyBenefits() override;
  bool init() override;

  // Rebuilds the list of the shown ladder from the catalogue ("benefitFresh").
  void initWeek();
  // The row descriptions and bundles of the shown ladder.
  void setViewCell();
  void menuCallback(STBButton* sender);

  int getType() const { return type_; }
  BenefitsView* getList() const;
  eng::Menu* getMenu() const { return menu_; }
  const std::vector<ACTIVITY>& getBundles() const { return bundles_; }

  // --- the rules, callable without a screen -------------------------------------------------
  // The reward names walked from the last item to the first, joined by '+' (GBK), and each
  // item's amount in its field of the bundle (the first item of a kind wins). Kinds without a
  // name add nothing.
  static std::string rewardText(const std::vector<WELFAREPROP>& rewards, ACTIVITY* bundle);
  // The name of a reward kind ("钻石x"), GBK; null for a kind the window does not show.
  static const char* rewardName(int kind);
  // The field of a bundle that holds a reward kind's amount; null for other kinds.
  static int* bundleField(ACTIVITY& bundle, int kind);
  // The tab picture of a ladder, and of the tab of the ladder not shown.
  static const char* tabPicture(int type);
  // The ladder's name (GBK), written on its tab while the tab is idle.
  static const char* tabCaption(int type);
  static constexpr const char* kIdleTabPicture = "w_rankingBlock.png";

 private:
  void selectTab(int type);
  STBButton* tab(int type) const;

  int type_ = WELFARE_RECHARGE;
  eng::Node* frame_ = nullptr;
  eng::Menu* menu_ = nullptr;
  ZembaTableview::PerCell<std::string> pictures_, buttonPictures_, digitTexts_;
  ZembaTableview::PerCell<LABEL> labels_;
  ZembaTableview::PerCell<LABELA> digitFonts_;
  ZembaTableview::PerCell<eng::Vec2> picturePositions_, labelPositions_, buttonPositions_, digitPositions_;
  ZembaTableview::PerCell<int> carried_;
  std::vector<ACTIVITY> bundles_;
};
using WeeklyBenefitsPtr = std::shared_ptr<WeeklyBenefits>;
