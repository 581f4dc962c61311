#pragma once
// A layer filled with one colour: dimming backdrops, panels, fades.
#include "eng/Layer.h"

namespace eng {

class LayerColor : public Layer {
 public:
  // Without a size the layer covers the whole design area.
  static std::shared_ptr<LayerColor> create() { return eng::create<LayerColor>(); }
  static std::shared_ptr<LayerColor> create(const Color4B& color);
  static std::shared_ptr<LayerColor> create(const Color4B& color, float width, float height);
  bool init() override;
  bool initWithColor(const Color4B& color);
  bool initWithColor(const Color4B& color, float width, float height);

  void changeWidth(float w);
  void changeHeight(float h);
  void changeWidthAndHeight(float w, float h);

  void draw(Renderer& renderer, const DrawContext& ctx) override;
};
using LayerColorPtr = std::shared_ptr<LayerColor>;

}  // namespace eng
