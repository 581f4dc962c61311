#pragma once
// The settlement: after the server has confirmed a round, the panel rolls the final score up from
// 0, shows the best score, the round's gains and longest combo, stamps a new best, offers a 10 %
// score raise for diamonds, shows the first-kill rewards one by one, and lets the player share
// the result or go back to the main menu.
#include <memory>
#include <string>

#include "Base/Blockable.h"
#include "eng/Layer.h"
#include "eng/NotificationCenter.h"

namespace eng {
class LabelAtlas;
class Menu;
}  // namespace eng
class STBButton;

class AccountUI : public eng::Layer, public Blockable {
 public:
  // Children of the settlement.
  static constexpr int kTagBackground = 1;
  static constexpr int kTagPanel = 2;
  static constexpr int kTagHeartsPanel = 101;
  static constexpr int kTagButtonMenu = 103;  // Share and OK
  static constexpr int kTagOfferMenu = 104;   // the score raise
  static constexpr int kTagUpMenu = 105;      // options and mail
  // Children of the panel.
  static constexpr int kTagInnerTop = 1;     // "bombokuang.png"
  static constexpr int kTagInnerBottom = 2;  // "jiesuanneikuang.png"
  static constexpr int kTagBestScore = 11;
  static constexpr int kTagRollingScore = 12;
  static constexpr int kTagGameScore = 13;
  static constexpr int kTagCombo = 14;
  static constexpr int kTagLevelBonus = 15;
  static constexpr int kTagExperience = 16;
  static constexpr int kTagMint = 17;
  static constexpr int kTagOfferScore = 18;
  static constexpr int kTagOfferPrice = 19;
  static constexpr int kTagBestStamp = 22;
  static constexpr int kTagStampEffect = 23;
  static constexpr int kTagStageStrip = 24;
  // Buttons.
  static constexpr int kTagShare = 40;
  static constexpr int kTagOk = 41;
  static constexpr int kTagRaise = 42;
  static constexpr int kTagOption = 105;
  static constexpr int kTagEmail = 106;
  static constexpr int kTagShareBadge = 1;  // on the Share button
  static constexpr int kTagEmailBadge = 1;  // on the mail button

  // The share box's place above everything of the round screen.
  static constexpr int kShareBoxZOrder = 200;
  // The share box's choice for a round's result.
  static constexpr int kShareChoice = 10;

  static std::shared_ptr<AccountUI> create() { return eng::create<AccountUI>(); }
  bool init() override;
  ~AccountUI() override;

  // --- building ---------------------------------------------------------------------------
  void addAllNodes();
  void addLineUpData();
  void addTuiSong();
  void addLeftBoxData();
  void addRightBoxImg();
  void addLoveHeart();
  void addUpBoard();
  void addBaseClipping();
  // Share and OK, built afresh.
  void addButton();

  // --- the roll-up ------------------------------------------------------------------------
  void updateString(float dt);
  void shuzigundongMusic(float dt);
  void accountStopAllActions();
  // The next number of the roll-up after `shown`, for a final score `F`.
  static int rollStep(int shown, int finalScore);
  // The raised score the offer shows: trunc(F x 1.1) in single precision.
  static int raisedScoreOffer(int finalScore);
  // The score the raise makes of F: F + F / 10.
  static int raisedScore(int finalScore) { return finalScore + finalScore / 10; }

  // --- after the roll-up ------------------------------------------------------------------
  // The next first-kill frame, or the task report once all have been shown.
  void popThelevelAndMissionBox();
  int& getFirstKillShown() { return firstKillShown_; }
  void finalShare();
  void setHttp_shareSucce(const eng::NotificationPayload& payload);
  void freashButton(const eng::NotificationPayload& payload);
  void freshEmailBadge();
  void menuAllCallback(STBButton* button);
  // The server answered the score raise.
  void refreshTheScore();
  void setBlock(bool enable) override;

  // --- captured values --------------------------------------------------------------------
  int getAllScore() const { return allScore_; }
  int getGameScore() const { return gameScore_; }
  int getBestScore() const { return bestScore_; }
  int getMaxCombo() const { return maxCombo_; }
  bool getIsRolling() const { return isScheduled(kRollKey); }
  bool getIsFinished() const { return finished_; }
  bool getShareFlag() const { return shareFlag_; }
  bool getContentsShown() const { return contentsShown_; }

  // The settlement open on the round screen, or null.
  static AccountUI* openSettlement();

 private:
  static constexpr const char* kRollKey = "updateString";
  static constexpr const char* kRollSoundKey = "shuzigundongMusic";

  void startRollUp();
  void playBestScoreStamp();
  void afterFinish();
  void buyScoreRaise();
  void leave();
  eng::LabelAtlas* label(int tag) const;
  eng::Node* panel() const { return getChildByTag(kTagPanel); }

  int allScore_ = 0, gameScore_ = 0, bestScore_ = 0, maxCombo_ = 0;
  int firstKillShown_ = 0;
  bool shareFlag_ = false;
  bool finished_ = false;
  bool contentsShown_ = false;
  bool enabled_ = false;
  bool rolledOnce_ = false;
};
