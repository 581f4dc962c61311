#pragma once
// The round's status strip: score, mint, the time bar with its seconds, and the pause button.
#include <memory>

#include "Base/Blockable.h"
#include "eng/Layer.h"

namespace eng {
class LabelAtlas;
class ProgressTimer;
class Menu;
class Sprite;
}  // namespace eng

class StataBox : public eng::Layer, public Blockable {
 public:
  static std::shared_ptr<StataBox> create();
  bool init() override;
  ~StataBox() override;

  // Redraws score and mint from the director while the round plays.
  void update(float dt) override;
  void updateTotalScore();
  void updateTotalBoHe();
  // Each Ready and Playing tick: the bar, the seconds and the last ten seconds' warnings.
  void updateTimeProgress();
  // The pause button.
  void buttonOver();
  void setBlock(bool enable) override;

  eng::LabelAtlas* getScoreLabel() const { return scoreLabel_; }
  eng::LabelAtlas* getTimeLabel() const { return timeLabel_; }
  eng::LabelAtlas* getBoHeLabel() const { return boheLabel_; }
  eng::ProgressTimer* getTimeBar() const { return timeBar_; }
  eng::Menu* getButtonMenu() const { return menu_; }
  eng::Sprite* getStrip() const { return strip_; }
  // Where the score and mint counters stand on screen (boss lasers and flying leaves aim there).
  eng::Vec2 getScoreWorldPosition() const;
  eng::Vec2 getBoHeWorldPosition() const;
  eng::Vec2 getTimeBarWorldPosition() const;

  static constexpr int kTagStrip = 2;
  static constexpr int kTagTimeBar = 99;  // inside the round screen's top overlay
  static constexpr int kTagPauseItem = 1;

 private:
  void placeTimeBar();

  eng::Sprite* strip_ = nullptr;
  eng::LabelAtlas* scoreLabel_ = nullptr;
  eng::LabelAtlas* timeLabel_ = nullptr;
  eng::LabelAtlas* boheLabel_ = nullptr;
  eng::ProgressTimer* timeBar_ = nullptr;
  eng::Menu* menu_ = nullptr;
  // What the counters show, so that a frame without a change rewrites nothing.
  int shownScore_ = -1, shownBoHe_ = -1;
};
