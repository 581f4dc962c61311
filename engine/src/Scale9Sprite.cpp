#include "eng/Scale9Sprite.h"

#include <algorithm>

#include "eng/Backend.h"
#include "eng/Log.h"

namespace eng {

std::shared_ptr<Scale9Sprite> Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
  // A plain file is found through the frame cache's fallback, which also logs a missing picture.
  return createWithSpriteFrameName(file, capInsets);
}

std::shared_ptr<Scale9Sprite> Scale9Sprite::createWithSpriteFrameName(const std::string& frameName,
                                                                      const Rect& capInsets) {
  return createWithSpriteFrame(SpriteFrameCache::getInstance()->spriteFrameByName(frameName), capInsets);
}

std::shared_ptr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(const SpriteFramePtr& frame, const Rect& capInsets) {
  auto s = std::make_shared<Scale9Sprite>();
  s->initWithSpriteFrame(frame, capInsets);
  return s;
}

bool Scale9Sprite::init() {
  setAnchorPoint({0.5f, 0.5f});
  return true;
}

bool Scale9Sprite::initWithSpriteFrame(const SpriteFramePtr& frame, const Rect& capInsets) {
  init();
  frame_ = frame && frame->texture ? frame : nullptr;
  capInsets_ = capInsets;
  setContentSize(getOriginalSize());
  return true;
}

void Scale9Sprite::setCapInsets(const Rect& capInsets) { capInsets_ = capInsets; }

Rect Scale9Sprite::getCapInsets() const {
  const Size o = getOriginalSize();
  if (capInsets_.size.empty()) return Rect(o.width / 3, o.height / 3, o.width / 3, o.height / 3);
  // Insets reaching outside the picture are cut to it.
  float x0 = std::clamp(capInsets_.minX(), 0.f, o.width), x1 = std::clamp(capInsets_.maxX(), x0, o.width);
  float y0 = std::clamp(capInsets_.minY(), 0.f, o.height), y1 = std::clamp(capInsets_.maxY(), y0, o.height);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

namespace {
// Splits a target length into (first border, middle, last border). Borders keep their size when
// they fit; a target smaller than both borders shrinks them in proportion and drops the middle.
void splitAxis(float target, float first, float last, float out[4]) {
  float borders = first + last;
  if (target < borders && borders > 0) {
    float k = std::max(target, 0.f) / borders;
    first *= k;
    last *= k;
  }
  out[0] = 0;
  out[1] = first;
  out[2] = std::max(first, target - last);
  out[3] = std::max(out[2], target);
}
}  // namespace

void Scale9Sprite::draw(Renderer& renderer, const DrawContext& ctx) {
  if (!frame_) return;
  const Size o = getOriginalSize();
  const Size& target = getContentSize();
  if (o.empty() || target.empty()) return;
  const Rect cap = getCapInsets();
  const Rect& fr = frame_->rect;

  // Source edges: x left to right; y top down (texture space). Node rows run bottom up, so node
  // row 0 (bottom) takes the picture's last source row.
  const float sx[4] = {fr.minX(), fr.minX() + cap.minX(), fr.minX() + cap.maxX(), fr.maxX()};
  const float sy[4] = {fr.minY(), fr.minY() + cap.minY(), fr.minY() + cap.maxY(), fr.maxY()};
  float nx[4], ny[4];
  splitAxis(target.width, cap.minX(), o.width - cap.maxX(), nx);
  splitAxis(target.height, o.height - cap.maxY(), cap.minY(), ny);

  const Color4B tint{ctx.color.r, ctx.color.g, ctx.color.b, ctx.opacity};
  for (int row = 0; row < 3; ++row) {
    const float srcTop = sy[2 - row], srcBottom = sy[3 - row];
    for (int col = 0; col < 3; ++col) {
      const Rect src(sx[col], srcTop, sx[col + 1] - sx[col], srcBottom - srcTop);
      const float x0 = nx[col], x1 = nx[col + 1], y0 = ny[row], y1 = ny[row + 1];
      if (src.size.empty() || x1 <= x0 || y1 <= y0) continue;
      Vec2 c[4] = {ctx.world.apply({x0, y0}), ctx.world.apply({x1, y0}), ctx.world.apply({x1, y1}),
                   ctx.world.apply({x0, y1})};
      renderer.drawTexture(*frame_->texture, src, c, tint);
    }
  }
}

}  // namespace eng
