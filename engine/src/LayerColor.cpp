/*
 * A layer filled with one colour. The colour and alpha are stored as the node's own colour and
 * opacity, so draw() receives them through the context, already combined with what the parent
 * passes down.
 */
#include "eng/LayerColor.h"

#include "eng/Backend.h"

namespace eng {

std::shared_ptr<LayerColor> LayerColor::create(const Color4B& color) {
  // Calls initWithColor() directly; a failed init yields null instead of a half-built layer.
  auto layer = std::make_shared<LayerColor>();
  if (!layer->initWithColor(color)) return nullptr;
  return layer;
}

std::shared_ptr<LayerColor> LayerColor::create(const Color4B& color, float width, float height) {
  auto layer = std::make_shared<LayerColor>();
  if (!layer->initWithColor(color, width, height)) return nullptr;
  return layer;
}

bool LayerColor::init() { return initWithColor(Color4B{0, 0, 0, 0}); }

bool LayerColor::initWithColor(const Color4B& color) {
  if (!Layer::init()) return false;  // the whole design area
  setColor({color.r, color.g, color.b});
  setOpacity(color.a);
  return true;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  if (!initWithColor(color)) return false;
  // Replaces the window size that Layer::init() has just set, so this must come after it.
  setContentSize(Size(width, height));
  return true;
}

void LayerColor::changeWidth(float w) { setContentSize(Size(w, getContentSize().height)); }
void LayerColor::changeHeight(float h) { setContentSize(Size(getContentSize().width, h)); }
void LayerColor::changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }

void LayerColor::draw(Renderer& renderer, const DrawContext& ctx) {
  const Size& s = getContentSize();
  // The default init() gives alpha 0, so such a layer draws nothing until its opacity is raised.
  if (s.empty() || ctx.opacity == 0) return;
  Vec2 c[4] = {ctx.world.apply({0, 0}), ctx.world.apply({s.width, 0}), ctx.world.apply({s.width, s.height}),
               ctx.world.apply({0, s.height})};
  renderer.drawColor(c, Color4B{ctx.color.r, ctx.color.g, ctx.color.b, ctx.opacity});
}

}  // namespace eng
