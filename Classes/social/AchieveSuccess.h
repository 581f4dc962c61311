#pragma once
// The announcement of a reached achievement: a plate near the bottom of the screen with the
// achievement's trophy and name. It fades out over three seconds, takes itself off the running
// scene and lets the catalogue show the next announcement waiting in the queue.
#include <memory>

#include "eng/Node.h"

class AchieveSuccess : public eng::Node {
 public:
  static std::shared_ptr<AchieveSuccess> create() { return eng::create<AchieveSuccess>(); }
  bool init() override;

  // Builds the plate for achievement `index` (0..7); any other index adds nothing.
  void addBackGroud(int index);
  // The end of the pop-up's life.
  void CallBack();

  // The name the announcement gives achievement `index` (GBK); null outside 0..8.
  static const char* announceName(int index);

  static constexpr float kLifeSeconds = 3.0f;
  // Children, for whoever needs to find them.
  static constexpr int kFrameTag = 1;
  static constexpr int kIconTag = 2;
  static constexpr int kTextTag = 3;
  static constexpr float kTextSize = 28;
};
