#pragma once
// The reward list inside the message frame: one line per reward under a title, clipped to its
// panel. From three lines on, it can be dragged up and down, runs on with inertia and bounces
// back at its ends.
#include <memory>
#include <vector>

#include "eng/Layer.h"

namespace eng {
class ClippingNode;
}

class FrameClippingNode : public eng::Layer {
 public:
  static constexpr int kTouchPriority = -131;
  static constexpr float kPanelWidth = 444;
  static constexpr float kPanelHeight = 350;
  // The list's y runs between these two, with the upper one raised by the list's extent.
  static constexpr float kLowBound = 200;

  static std::shared_ptr<FrameClippingNode> create() { return eng::create<FrameClippingNode>(); }
  bool init() override;
  // `kinds` are GIVEPROPTYPE values, `amounts` their amounts; lines stop at the shorter of the two.
  // `compensationShown` picks the compensation title whatever the kind.
  void setup(int frameType, const std::vector<int>& kinds, const std::vector<int>& amounts, bool compensationShown);

  bool onTouchBegan(eng::Touch* touch) override;
  void onTouchMoved(eng::Touch* touch) override;
  void onTouchEnded(eng::Touch* touch) override;
  // One frame of inertia and bounce.
  void update(float dt) override;

  eng::Node* getListNode() const { return list_.get(); }
  int getLineCount() const { return lines_; }
  bool canScroll() const { return lines_ >= 3; }
  float getVelocity() const { return velocity_; }
  float getDamping() const { return damping_; }
  bool isDragging() const { return dragging_; }
  // lines × 100 − 200: how far above its low bound the list may go.
  float getExtent() const { return extent_; }
  // The icon of a reward line.
  static const char* iconOf(int giveType);

 private:
  std::shared_ptr<eng::ClippingNode> clip_;
  std::shared_ptr<eng::Node> list_;
  int frameType_ = 0;
  int lines_ = 0;
  float velocity_ = 0;
  float damping_ = 0.95f;
  bool dragging_ = false;
  float extent_ = 0;
};
