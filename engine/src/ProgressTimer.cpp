#include "eng/ProgressTimer.h"

#include <algorithm>

#include "eng/Backend.h"

namespace eng {

std::shared_ptr<ProgressTimer> ProgressTimer::create(const SpritePtr& sprite) {
  return eng::create<ProgressTimer>(sprite);
}

bool ProgressTimer::init(const SpritePtr& sprite) {
  setAnchorPoint({0.5f, 0.5f});
  setSprite(sprite);
  return true;
}

void ProgressTimer::setSprite(const SpritePtr& sprite) {
  sprite_ = sprite;
  setContentSize(sprite_ ? sprite_->getContentSize() : Size());
}

void ProgressTimer::setMidpoint(const Vec2& m) { midpoint_ = {std::clamp(m.x, 0.f, 1.f), std::clamp(m.y, 0.f, 1.f)}; }

void ProgressTimer::setBarChangeRate(const Vec2& r) { rate_ = {std::clamp(r.x, 0.f, 1.f), std::clamp(r.y, 0.f, 1.f)}; }

void ProgressTimer::setPercentage(float percent) {
  // NaN falls to 0 rather than poisoning the geometry.
  percentage_ = percent > 0 ? std::min(percent, 100.f) : 0.f;
}

void ProgressTimer::visibleFractions(float& x0, float& x1, float& y0, float& y1) const {
  const float alpha = percentage_ / 100.f;
  // Along an axis the visible length is 1 - rate * (1 - alpha); it grows out of the midpoint.
  const float fx = 1 - rate_.x * (1 - alpha), fy = 1 - rate_.y * (1 - alpha);
  x0 = midpoint_.x * (1 - fx);
  x1 = x0 + fx;
  y0 = midpoint_.y * (1 - fy);
  y1 = y0 + fy;
}

Rect ProgressTimer::visibleRect() const {
  float x0, x1, y0, y1;
  visibleFractions(x0, x1, y0, y1);
  const Size& s = getContentSize();
  return Rect(x0 * s.width, y0 * s.height, (x1 - x0) * s.width, (y1 - y0) * s.height);
}

void ProgressTimer::draw(Renderer& renderer, const DrawContext& ctx) {
  if (!sprite_ || !sprite_->getTexture()) return;
  const Rect& tr = sprite_->getTextureRect();
  float x0, x1, y0, y1;
  visibleFractions(x0, x1, y0, y1);
  if (x1 <= x0 || y1 <= y0 || tr.size.empty()) return;

  // The picture part that shows: texture x runs with node x, texture y against it; a flipped
  // sprite takes the mirrored part of its picture.
  float ux0 = x0, ux1 = x1, vy0 = 1 - y1, vy1 = 1 - y0;
  if (sprite_->isFlipX()) ux0 = 1 - x1, ux1 = 1 - x0;
  if (sprite_->isFlipY()) vy0 = y0, vy1 = y1;
  const Rect src(tr.minX() + ux0 * tr.size.width, tr.minY() + vy0 * tr.size.height, (ux1 - ux0) * tr.size.width,
                 (vy1 - vy0) * tr.size.height);

  const Rect vis = visibleRect();
  Vec2 c[4] = {ctx.world.apply({vis.minX(), vis.minY()}), ctx.world.apply({vis.maxX(), vis.minY()}),
               ctx.world.apply({vis.maxX(), vis.maxY()}), ctx.world.apply({vis.minX(), vis.maxY()})};
  if (sprite_->isFlipX()) {
    std::swap(c[0], c[1]);
    std::swap(c[2], c[3]);
  }
  if (sprite_->isFlipY()) {
    std::swap(c[0], c[3]);
    std::swap(c[1], c[2]);
  }
  // The bar shows in its own colour and opacity times the sprite's.
  const Color3B& sc = sprite_->getColor();
  const Color4B tint{static_cast<uint8_t>(ctx.color.r * sc.r / 255), static_cast<uint8_t>(ctx.color.g * sc.g / 255),
                     static_cast<uint8_t>(ctx.color.b * sc.b / 255),
                     static_cast<uint8_t>(ctx.opacity * sprite_->getOpacity() / 255)};
  renderer.drawTexture(*sprite_->getTexture(), src, c, tint);
}

}  // namespace eng
