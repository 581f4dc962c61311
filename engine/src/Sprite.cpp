/*
 * Draws a rectangle of a texture as a scene node. The create functions return a sprite even when
 * the picture or frame is not found; it then has no texture and draw skips it. Texture, rectangle
 * and content size change together through setTextureRect, while pictureName_ separately records
 * which picture was asked for.
 */
#include "eng/Sprite.h"

#include <utility>

#include "eng/Backend.h"
#include "eng/TextureCache.h"

namespace eng {

std::shared_ptr<Sprite> Sprite::create(const std::string& file) {
  auto s = std::make_shared<Sprite>();
  s->initWithFile(file);
  return s;
}

std::shared_ptr<Sprite> Sprite::create(const std::string& file, const Rect& rect) {
  auto s = std::make_shared<Sprite>();
  s->initWithFile(file, rect);
  return s;
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
  auto s = std::make_shared<Sprite>();
  s->init();
  s->pictureName_ = frameName;
  if (auto* cache = SpriteFrameCache::getInstance())
    if (auto frame = cache->spriteFrameByName(frameName)) s->initWithSpriteFrame(frame);
  // The name is set again because initWithSpriteFrame replaces it with the frame's own, which may
  // differ from the one requested.
  s->pictureName_ = frameName;
  return s;
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrame(const SpriteFramePtr& frame) {
  auto s = std::make_shared<Sprite>();
  s->initWithSpriteFrame(frame);
  return s;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(const TexturePtr& tex) {
  auto s = std::make_shared<Sprite>();
  s->initWithTexture(tex, tex ? Rect(Vec2(), tex->getContentSize()) : Rect());
  return s;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(const TexturePtr& tex, const Rect& rect) {
  auto s = std::make_shared<Sprite>();
  s->initWithTexture(tex, rect);
  return s;
}

bool Sprite::init() {
  setAnchorPoint({0.5f, 0.5f});
  return true;
}

bool Sprite::initWithFile(const std::string& file) {
  init();
  pictureName_ = file;
  // The cache logs a missing picture once; the sprite stays empty but usable.
  auto tex = TextureCache::getInstance()->addImage(file);
  if (tex) initWithTexture(tex, Rect(Vec2(), tex->getContentSize()));
  return true;
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
  init();
  pictureName_ = file;
  auto tex = TextureCache::getInstance()->addImage(file);
  if (tex) initWithTexture(tex, rect);
  return true;
}

bool Sprite::initWithSpriteFrame(const SpriteFramePtr& frame) {
  init();
  // Without a frame only the anchor is set; texture, rectangle and name stay as they were.
  if (!frame) return true;
  pictureName_ = frame->name;
  return initWithTexture(frame->texture, frame->rect);
}

bool Sprite::initWithTexture(const TexturePtr& tex, const Rect& rect) {
  setAnchorPoint({0.5f, 0.5f});
  texture_ = tex;
  setTextureRect(tex ? rect : Rect());
  return true;
}

void Sprite::setTexture(const TexturePtr& tex) {
  texture_ = tex;
  setTextureRect(tex ? Rect(Vec2(), tex->getContentSize()) : Rect());
}

// The node takes the size of the rectangle, so a content size set earlier is lost. One set
// afterwards stretches the picture, since draw places its corners by content size.
void Sprite::setTextureRect(const Rect& rect) {
  rect_ = rect;
  setContentSize(rect.size);
}

void Sprite::setDisplayFrame(const SpriteFramePtr& frame) {
  if (!frame) return;
  texture_ = frame->texture;
  // An unnamed frame leaves the former name in place.
  if (!frame->name.empty()) pictureName_ = frame->name;
  setTextureRect(texture_ ? frame->rect : Rect());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
  // A missing frame is logged by the cache; the sprite keeps what it shows.
  if (auto frame = SpriteFrameCache::getInstance()->spriteFrameByName(frameName)) {
    setDisplayFrame(frame);
    pictureName_ = frameName;
  }
}

// Compares texture and rectangle, not the frame object or its name, so two frames cut from the
// same place count as equal.
bool Sprite::isFrameDisplayed(const SpriteFramePtr& frame) const {
  return frame && frame->texture == texture_ && frame->rect == rect_;
}

// The frame is put together from the current state, so it also reflects a texture or rectangle set
// directly.
SpriteFramePtr Sprite::displayFrame() const { return SpriteFrame::create(texture_, rect_, pictureName_); }

void Sprite::draw(Renderer& renderer, const DrawContext& ctx) {
  if (!texture_ || rect_.size.empty()) return;
  const Size& s = getContentSize();
  Vec2 c[4] = {ctx.world.apply({0, 0}), ctx.world.apply({s.width, 0}), ctx.world.apply({s.width, s.height}),
               ctx.world.apply({0, s.height})};
  // The renderer maps the texture's corners to c[0..3] in order; a flip hands them over mirrored.
  if (flipX_) {
    std::swap(c[0], c[1]);
    std::swap(c[2], c[3]);
  }
  // Both flips together make a half turn: corners 0, 1, 2, 3 become 1, 0, 3, 2 after the first and
  // 2, 3, 0, 1 after the second.
  if (flipY_) {
    std::swap(c[0], c[3]);
    std::swap(c[1], c[2]);
  }
  renderer.drawTexture(*texture_, rect_, c, Color4B{ctx.color.r, ctx.color.g, ctx.color.b, ctx.opacity});
}

}  // namespace eng
