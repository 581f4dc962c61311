#pragma once
// Shows part of a sprite's picture as a bar that fills as its percentage grows.
#include "eng/Node.h"
#include "eng/PercentageTarget.h"
#include "eng/Sprite.h"

namespace eng {

enum class ProgressType { Bar };

class ProgressTimer : public Node, public PercentageTarget {
 public:
  // Bar from the left by default: midpoint (0, 0), change rate (1, 0), empty.
  static std::shared_ptr<ProgressTimer> create(const SpritePtr& sprite);
  bool init(const SpritePtr& sprite);

  void setType(ProgressType t) { type_ = t; }
  ProgressType getType() const { return type_; }
  // Where the bar grows from, as a fraction of the picture (0, y) = from the left, (x, 0) = from
  // the bottom, (0.5, y) = from the middle outwards.
  void setMidpoint(const Vec2& m);
  const Vec2& getMidpoint() const { return midpoint_; }
  // Per axis, how much the percentage affects the visible part: (1, 0) = horizontal bar,
  // (0, 1) = vertical bar, (1, 1) = both.
  void setBarChangeRate(const Vec2& r);
  const Vec2& getBarChangeRate() const { return rate_; }

  void setPercentage(float percent) override;  // clamped to 0..100
  float getPercentage() const override { return percentage_; }

  void setSprite(const SpritePtr& sprite);
  const SpritePtr& getSprite() const { return sprite_; }

  // The visible part, in this node's space.
  Rect visibleRect() const;

  void draw(Renderer& renderer, const DrawContext& ctx) override;

 private:
  // The visible interval of each axis as fractions of the picture.
  void visibleFractions(float& x0, float& x1, float& y0, float& y1) const;

  SpritePtr sprite_;
  ProgressType type_ = ProgressType::Bar;
  Vec2 midpoint_{0, 0};
  Vec2 rate_{1, 0};
  float percentage_ = 0;
};
using ProgressTimerPtr = std::shared_ptr<ProgressTimer>;

}  // namespace eng
