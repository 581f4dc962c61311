#pragma once
// The main menu's board: Start (to the ready board), achievements, daily tasks, weekly benefits,
// the map, options and mail, the hearts panel, and the red badges that say something waits
// behind a button.
#include <array>
#include <memory>
#include <vector>

#include "Base/Blockable.h"
#include "data/GameDataTypes.h"
#include "data/ProgressTypes.h"
#include "data/UserSelf.h"
#include "eng/Layer.h"
#include "eng/NotificationCenter.h"

namespace eng {
class Menu;
}
class STBButton;

class MainBeginBoard : public eng::Layer, public Blockable {
 public:
  // Buttons.
  static constexpr int kTagAchieve = 100;
  static constexpr int kTagStart = 101;
  static constexpr int kTagOption = 102;
  static constexpr int kTagTask = 103;
  static constexpr int kTagEmail = 106;
  static constexpr int kTagMap = 108;
  static constexpr int kTagBenefits = 109;
  // Children of the board.
  static constexpr int kTagBackground = 1;
  static constexpr int kTagSideMenu = 2;
  static constexpr int kTagStartMenu = 3;
  static constexpr int kTagHeartsPanel = 4;
  static constexpr int kTagRanking = 5;
  // The badge on a button.
  static constexpr int kTagBadge = 1;
  static constexpr float kRankingDelay = 0.6f;
  static constexpr int kRankingZOrder = 10;

  static std::shared_ptr<MainBeginBoard> create() { return eng::create<MainBeginBoard>(); }
  bool init() override;
  ~MainBeginBoard() override;

  void buttonOver(STBButton* button);
  void gotoReadyBoard();
  // The tutorial's step onto the ready board.
  void guid_gotoRead(const eng::NotificationPayload& payload);
  // The badges evaluated again.
  void freshEmailNums(const eng::NotificationPayload& payload);
  void freshBadges();
  void setBlock(bool enable) override;

  // The badge rules, as plain functions of the data they read.
  static bool mailBadge(int unreadMails);
  static bool taskBadge(const std::vector<Task>& tasks, const std::vector<taskDataStru>& table,
                        const RoundCounters& round, const UserSelf& profile);
  static bool benefitsBadge(const std::vector<WELFARETINFO>& recharge, const std::vector<WELFARETINFO>& vigour,
                            const UserSelf& profile);
  // Achievement i (0 to 7) counts as reached for the badge.
  static bool achievementCondition(int index, const UserSelf& profile);
  static bool achieveBadge(const UserSelf& profile, const std::vector<AchievementInf>& status);

  bool isBadgeShown(int buttonTag) const;
  STBButton* getButton(int tag) const;

 private:
  void addButtons();
  void addRanking();
  void addBadge(STBButton* button);
  void setBadge(int buttonTag, bool shown);

  eng::Menu* sideMenu_ = nullptr;
  eng::Menu* startMenu_ = nullptr;
};
