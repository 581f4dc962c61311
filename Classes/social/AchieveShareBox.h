#pragma once
// The box of share targets: a dimmed screen, the backing with three target buttons sliding up,
// and a touch outside the backing closes it. A target hands the choice to the Java part's share
// service, whose success comes back as a notification.
#include <memory>

#include "eng/Layer.h"

class STBButton;

class AchieveShareBox : public eng::Layer {
 public:
  static constexpr int kTagDim = 1;
  static constexpr int kTagBackground = 100;
  static constexpr int kTagMenu = 11;
  // Targets: button tag - 10 is what the Java part is told.
  static constexpr int kTagQQWeibo = 12;
  static constexpr int kTagWeibo = 13;
  static constexpr int kTagWeixin = 14;
  static constexpr int kTouchPriority = -130;
  static constexpr int kMenuTouchPriority = -131;
  static constexpr float kSlideTime = 0.2f;
  static constexpr float kSlideFromY = -1000;

  static std::shared_ptr<AchieveShareBox> create() { return eng::create<AchieveShareBox>(); }
  bool init() override;

  // The achievement index (10 for a round's result) and the number passed on with it.
  void setChooseId(int index, int value);
  int getChooseId() const { return chooseId_; }
  int getChooseValue() const { return chooseValue_; }
  // Hands the choice to the Java part; false when its method is not there.
  bool share(int target);

  void buttonOver(STBButton* button);
  bool onTouchBegan(eng::Touch* touch) override;

 private:
  int chooseId_ = 0;
  int chooseValue_ = 0;
};
