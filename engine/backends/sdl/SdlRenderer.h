#pragma once
// Draws the engine's primitives with SDL_RenderGeometry: design space in, window pixels out.
#include <SDL.h>

#include <vector>

#include "eng/Backend.h"
#include "sdl/SdlViewMapping.h"

namespace eng {

class SdlRenderer : public Renderer {
 public:
  SdlRenderer(SDL_Renderer* r, bool software) : r_(r), software_(software) {}

  // Starts a frame: the mapping of this frame, no clips but the design area, count reset.
  void begin(const SdlViewMapping& view);
  const SdlViewMapping& view() const { return view_; }

  void drawTexture(const Texture& tex, const Rect& src, const Vec2 corners[4], Color4B tint) override;
  void drawColor(const Vec2 corners[4], Color4B color) override;
  void drawTriangles(const Texture* tex, const std::vector<Vertex>& vertices) override;
  void pushClip(const Rect& designRect) override;
  void popClip() override;
  size_t drawCount() const override { return draws_; }
  size_t clipDepth() const { return clips_.size(); }

 private:
  // The pixel rectangle a design rectangle covers (edges rounded to the nearest pixel).
  SDL_Rect toPixelRect(const Rect& designRect) const;
  void applyClip();
  bool clippedAway() const { return !clips_.empty() && clips_.back().w <= 0; }
  SDL_Vertex vertex(Vec2 design, Color4B c, float u, float v) const;
  static bool turnedOnItsSide(const SDL_Vertex v[4]);
  // The software renderer's way for an upright (or mirrored) picture; false when it is turned.
  bool copyAxisAligned(SDL_Texture* handle, const SDL_Vertex v[4], float x0, float y0, float x1, float y1,
                       Color4B tint);

  SDL_Renderer* r_;
  bool software_;
  SdlViewMapping view_;
  SDL_Rect base_{0, 0, 0, 0};
  std::vector<SDL_Rect> clips_;  // w <= 0 marks a clip that shows nothing
  std::vector<SDL_Vertex> scratch_;
  size_t draws_ = 0;
};

}  // namespace eng
