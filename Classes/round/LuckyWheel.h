#pragma once
// The lucky wheel after a round's results: one free spin and one paid spin. The server has
// already chosen each spin's prize; the disc only runs out onto it, and each spin is reported so
// the server credits it.
#include <memory>
#include <vector>

#include "Base/Blockable.h"
#include "eng/Layer.h"

namespace eng {
class Menu;
class Sprite;
}  // namespace eng
class STBButton;

class LuckyWheel : public eng::Layer, public Blockable {
 public:
  // Button tags and the tags of the prize display, the price label and the disc.
  static constexpr int kTagStart = 10;
  static constexpr int kTagClose = 11;
  static constexpr int kTagPrizePicture = 101;
  static constexpr int kTagPrizeIcon = 102;
  static constexpr int kTagPrizeAmount = 103;
  static constexpr int kTagPriceLabel = 10000;
  static constexpr int kTagDisc = 20;
  static constexpr int kTagStartMenu = 21;
  static constexpr int kTagBottomMenu = 22;
  static constexpr int kTagTopMenu = 23;
  // Where the second spin's price sits in the diamond price list.
  static constexpr int kPriceIndex = 4;

  static std::shared_ptr<LuckyWheel> create() { return eng::create<LuckyWheel>(); }
  bool init() override;
  ~LuckyWheel() override;

  void menuCallBack(STBButton* button);
  // The spin's steps: the disc every 0.1 s, the ticking every 0.2 s, the prize at the end.
  void beginLucky();
  void playEffect();
  void showJiangPing();
  void setBlock(bool enable) override;

  // The prize's target angles, one drawn at random for a spin; empty outside 1..6.
  struct TargetChoice {
    float angle;
    int weight;
  };
  static std::vector<TargetChoice> targetAngles(int prize);
  // How many 0.2 s ticks a spin for the prize sounds before the prize shows.
  static int tickCount(int prize);
  // The part of the disc (degrees it has turned, modulo 360, from `from` up to `to`) that
  // stands under the pointer for each prize; the picture's sectors are drawn the same way.
  struct Sector {
    float from, to;
  };
  static Sector sectorOf(int prize);

  eng::Sprite* getDisc() const { return disc_; }
  STBButton* getStartButton() const { return startButton_; }
  float getCurrentAngle() const { return angle_; }
  float getTargetAngle() const { return targetAngle_; }
  int getPrize() const { return prize_; }
  int getSpinsDone() const { return spins_; }
  int getSoundTicks() const { return soundTicks_; }
  bool getIsStopped() const { return stopped_; }

 private:
  void buildLayout();
  void addPrizeLabels();
  void spin(int prize);
  void close();

  eng::Menu* startMenu_ = nullptr;
  eng::Menu* bottomMenu_ = nullptr;
  eng::Menu* topMenu_ = nullptr;
  STBButton* startButton_ = nullptr;
  eng::Sprite* disc_ = nullptr;
  float angle_ = 0;
  bool accelerating_ = false;
  float step_ = 0;
  float targetAngle_ = 0;
  int prize_ = 0;
  int spins_ = 0;
  int soundTicks_ = 0;
  bool stopped_ = true;
};
