#pragma once
// The one modal message frame of the game: rewards, purchase results, shortages, tips and errors.
// Screens never build it themselves; the scene manager's showTk runs its steps in order:
// setFrameType, setRewardType, addBack, addButton, then addReward or addString.
#include <memory>
#include <string>
#include <vector>

#include "eng/Layer.h"
#include "ui/FrameTypes.h"

class STBButton;
struct ACTIVITY;

class Frame : public eng::Layer {
 public:
  // Button tags.
  static constexpr int kOkTag = 10;
  static constexpr int kCancelTag = 11;  // Cancel, or Exit for the connection failure
  // Children of the frame.
  static constexpr int kDimTag = 1;
  static constexpr int kBackTag = 2;  // the panel, or the level-up backdrop
  static constexpr int kTitleTag = 3;
  static constexpr int kMenuTag = 4;
  static constexpr int kContentTag = 5;     // what addString shows
  static constexpr int kRewardListTag = 6;  // what addReward shows
  static constexpr int kTouchPriority = -130;
  static constexpr int kMenuTouchPriority = -131;

  static std::shared_ptr<Frame> create() { return eng::create<Frame>(); }
  bool init() override;

  void setFrameType(int frameType) { frameType_ = frameType; }
  int getFrameType() const { return frameType_; }
  void setRewardType(int rewardType) { rewardType_ = rewardType; }
  int getRewardType() const { return rewardType_; }
  bool isLevelUpFrame() const { return frameType_ == FRAME_CRYTAL && rewardType_ == REWARD_UPLEVEL; }

  // The dim layer, the panel (or the level-up backdrop) and the kind's title.
  void addBack();
  void addButton();
  // The texts and pictures of the kind. `s1` and `flag` are the request to resend from a
  // connection failure; `s2` the server's message; `c` what the server said about it.
  void addString(int a, int b, const std::string& s1, bool flag, const std::string& s2, int c);
  // The scene manager's pending reward list.
  void addReward();

  void allCallBack(STBButton* button);
  // The compensation block becomes the pending reward list; a frame shows it when it holds
  // anything.
  static void showBuchang();
  // Leaves the game through the Java side.
  static void exit();
  // One step of the first-kill rewards: the frame of the next monster beaten for the first
  // time, counted in `shown`, or, when all have been shown, the claim of the next finished task.
  static void showFirstKillFrame(int& shown);

  // The title picture of a kind and reason; empty when the frame has none.
  static std::string titleOf(int frameType, int rewardType);
  // The picture under a reward amount that says why it was given; empty when none is shown.
  static std::string reasonPictureOf(int frameType, int rewardType);

  bool onTouchBegan(eng::Touch* touch) override;

  const std::string& getRequestAddress() const { return s1_; }
  bool getRequestFlag() const { return flag_; }
  int getServerCode() const { return c_; }

 private:
  void addLevelUpBack();
  void addLevelUpContent(int a);
  void addAmountContent(eng::Node* content, const char* icon, int a);
  void addBulletContent(eng::Node* content);
  void addFirstKillContent(eng::Node* content, int a, int b);
  void okPressed();
  void cancelPressed();

  // --- where the frame reaches screens and services it does not own --------------------------
  // Each one is the single place its link is made; the ones whose owner is not in the game yet
  // leave a log line instead.
  static void linkSettlementShowContents();
  static void linkFinishTask();
  static void linkOpenShop(int frameType);
  static void linkGiveTouchBackToShops();
  static void linkResendRequest(const std::string& address, bool flag);
  static void linkTutorialIfNoPropUsed();
  static void linkBackToMainMenu();
  static void linkResumeLastChance();
  static int* linkSettlementFirstKillCounter();

  int frameType_ = 0;
  int rewardType_ = 0;
  int a_ = 0, b_ = 0, c_ = 0;
  std::string s1_;
  bool flag_ = false;
};
