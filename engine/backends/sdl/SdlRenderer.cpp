#include "sdl/SdlRenderer.h"

#include <algorithm>
#include <cmath>

#include "sdl/SdlTexture.h"

namespace eng {

namespace {
constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
}

void SdlRenderer::begin(const SdlViewMapping& view) {
  view_ = view;
  draws_ = 0;
  clips_.clear();
  // Nothing escapes into the letter-box bars: the design area is the outermost clip.
  base_ = toPixelRect(Rect(0, 0, view_.design.width, view_.design.height));
  applyClip();
  SDL_SetRenderDrawBlendMode(r_, SDL_BLENDMODE_BLEND);
}

SDL_Rect SdlRenderer::toPixelRect(const Rect& d) const {
  Vec2 tl = view_.toPixels({d.minX(), d.maxY()});
  Vec2 br = view_.toPixels({d.maxX(), d.minY()});
  int x0 = static_cast<int>(std::lround(tl.x)), y0 = static_cast<int>(std::lround(tl.y));
  int x1 = static_cast<int>(std::lround(br.x)), y1 = static_cast<int>(std::lround(br.y));
  return {x0, y0, x1 - x0, y1 - y0};
}

void SdlRenderer::applyClip() {
  // SDL treats an empty clip rectangle as "no clipping", so a clip that shows nothing is kept
  // on our side and the draws are skipped instead.
  const SDL_Rect& c = clips_.empty() ? base_ : clips_.back();
  if (c.w > 0 && c.h > 0) SDL_RenderSetClipRect(r_, &c);
}

void SdlRenderer::pushClip(const Rect& designRect) {
  SDL_Rect want = toPixelRect(designRect);
  const SDL_Rect& outer = clips_.empty() ? base_ : clips_.back();
  SDL_Rect both{0, 0, 0, 0};
  if (want.w <= 0 || want.h <= 0 || outer.w <= 0 || !SDL_IntersectRect(&outer, &want, &both)) {
    both = {0, 0, 0, 0};
  }
  clips_.push_back(both);
  applyClip();
}

void SdlRenderer::popClip() {
  if (clips_.empty()) return;  // unbalanced pop: keep the design-area clip
  clips_.pop_back();
  applyClip();
}

SDL_Vertex SdlRenderer::vertex(Vec2 design, Color4B c, float u, float v) const {
  Vec2 p = view_.toPixels(design);
  SDL_Vertex out;
  out.position = {p.x, p.y};
  out.color = {c.r, c.g, c.b, c.a};
  out.tex_coord = {u, v};
  return out;
}

void SdlRenderer::drawTexture(const Texture& tex, const Rect& src, const Vec2 corners[4], Color4B tint) {
  if (clippedAway() || tint.a == 0) return;
  auto* st = dynamic_cast<const SdlTexture*>(&tex);
  SDL_Texture* handle = st ? st->handle() : nullptr;
  const int tw = tex.getPixelsWide(), th = tex.getPixelsHigh();
  if (!handle || tw <= 0 || th <= 0) return;
  SDL_SetTextureBlendMode(handle, SDL_BLENDMODE_BLEND);
  // A piece of a picture that is drawn larger than it is (a nine-slice middle, a stretched
  // frame) would blend in the texels outside it at its edges under linear filtering; pulling
  // those edges in by half a texel keeps the neighbours out. Edges on the picture's own border
  // need nothing: the texture clamps there.
  SDL_Vertex v[4] = {vertex(corners[0], tint, 0, 0), vertex(corners[1], tint, 0, 0), vertex(corners[2], tint, 0, 0),
                     vertex(corners[3], tint, 0, 0)};
  auto len = [](const SDL_FPoint& a, const SDL_FPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); };
  const bool filtered = !software_;
  const bool growsX = filtered && src.size.width > 1 && len(v[0].position, v[1].position) > src.size.width + 0.5f;
  const bool growsY = filtered && src.size.height > 1 && len(v[0].position, v[3].position) > src.size.height + 0.5f;
  float x0 = src.minX(), x1 = src.maxX(), y0 = src.minY(), y1 = src.maxY();
  if (growsX && x0 > 0) x0 += 0.5f;
  if (growsX && x1 < tw) x1 -= 0.5f;
  if (growsY && y0 > 0) y0 += 0.5f;
  if (growsY && y1 < th) y1 -= 0.5f;
  const float u0 = x0 / tw, u1 = x1 / tw;
  const float v0 = y0 / th, v1 = y1 / th;  // v0 is the picture's top row
  v[0].tex_coord = {u0, v1};
  v[1].tex_coord = {u1, v1};
  v[2].tex_coord = {u1, v0};
  v[3].tex_coord = {u0, v0};
  if (software_ && copyAxisAligned(handle, v, x0, y0, x1, y1, tint)) return;
  if (software_ && turnedOnItsSide(v)) {
    // SDL's software renderer redraws an axis-aligned quad as a rectangle copy and gets the
    // picture wrong when the quad is turned by 90 or 270 degrees; one triangle at a time goes
    // through its real triangle filler instead.
    const bool ok = SDL_RenderGeometry(r_, handle, v, 4, kQuadIndices, 3) == 0 &&
                    SDL_RenderGeometry(r_, handle, v, 4, kQuadIndices + 3, 3) == 0;
    if (ok) ++draws_;
    return;
  }
  if (SDL_RenderGeometry(r_, handle, v, 4, kQuadIndices, 6) == 0) ++draws_;
}

bool SdlRenderer::copyAxisAligned(SDL_Texture* handle, const SDL_Vertex v[4], float x0, float y0, float x1, float y1,
                                  Color4B tint) {
  // SDL's software renderer reads outside its buffers when it turns some stretched geometry into
  // a copy itself (a nine-slice panel's middle, twenty times its size, was enough); an upright
  // picture goes through its plain copy, which does the same drawing.
  auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
  if (!same(v[0].position.y, v[1].position.y) || !same(v[1].position.x, v[2].position.x) ||
      !same(v[2].position.y, v[3].position.y) || !same(v[3].position.x, v[0].position.x))
    return false;
  const float left = std::min(v[0].position.x, v[1].position.x), top = std::min(v[0].position.y, v[3].position.y);
  const SDL_FRect dst{left, top, std::fabs(v[1].position.x - v[0].position.x),
                      std::fabs(v[3].position.y - v[0].position.y)};
  const SDL_Rect src{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)),
                     static_cast<int>(std::lround(x1 - x0)), static_cast<int>(std::lround(y1 - y0))};
  if (dst.w <= 0 || dst.h <= 0 || src.w <= 0 || src.h <= 0) return true;
  // Corner 0 is the picture's bottom left: on screen it stands left of corner 1 and below corner 3
  // unless the picture is mirrored.
  int flip = SDL_FLIP_NONE;
  if (v[1].position.x < v[0].position.x) flip |= SDL_FLIP_HORIZONTAL;
  if (v[3].position.y > v[0].position.y) flip |= SDL_FLIP_VERTICAL;
  SDL_SetTextureColorMod(handle, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(handle, tint.a);
  if (SDL_RenderCopyExF(r_, handle, &src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip)) == 0) ++draws_;
  SDL_SetTextureColorMod(handle, 255, 255, 255);
  SDL_SetTextureAlphaMod(handle, 255);
  return true;
}

bool SdlRenderer::turnedOnItsSide(const SDL_Vertex v[4]) {
  // The picture's x axis (corner 0 to 1) runs straight up or down the screen.
  const float dx = v[1].position.x - v[0].position.x, dy = v[1].position.y - v[0].position.y;
  return std::fabs(dx) < 1e-3f && std::fabs(dy) >= 1e-3f;
}

void SdlRenderer::drawColor(const Vec2 corners[4], Color4B color) {
  if (clippedAway() || color.a == 0) return;
  SDL_Vertex v[4] = {vertex(corners[0], color, 0, 0), vertex(corners[1], color, 0, 0), vertex(corners[2], color, 0, 0),
                     vertex(corners[3], color, 0, 0)};
  if (SDL_RenderGeometry(r_, nullptr, v, 4, kQuadIndices, 6) == 0) ++draws_;
}

void SdlRenderer::drawTriangles(const Texture* tex, const std::vector<Vertex>& vertices) {
  if (clippedAway()) return;
  const size_t n = vertices.size() - vertices.size() % 3;
  if (n == 0) return;
  SDL_Texture* handle = nullptr;
  if (tex) {
    auto* st = dynamic_cast<const SdlTexture*>(tex);
    handle = st ? st->handle() : nullptr;
    if (!handle) return;  // a picture we cannot show: draw nothing rather than flat colour
    SDL_SetTextureBlendMode(handle, SDL_BLENDMODE_BLEND);
  }
  scratch_.clear();
  scratch_.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const Vertex& in = vertices[i];
    scratch_.push_back(vertex(in.pos, in.color, in.uv.x, in.uv.y));
  }
  if (SDL_RenderGeometry(r_, handle, scratch_.data(), static_cast<int>(n), nullptr, 0) == 0) ++draws_;
}

}  // namespace eng
