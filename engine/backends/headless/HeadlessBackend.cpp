/*
 * Stands in for a window by counting draws, replaying queued input and handing out textures that
 * have a size but no pixels. A draw raises the count, and with recording on it is also kept as a
 * Call; clip changes are recorded without being counted, so the record can be longer than the
 * count. beginFrame() clears both, so tests must read them before the next frame starts.
 */
#include "headless/HeadlessBackend.h"

#include "common/TextRasterizer.h"
#include "eng/TextureCache.h"

namespace eng {

void CountingRenderer::drawTexture(const eng::Texture& tex, const Rect& src, const Vec2 corners[4], Color4B tint) {
  ++count_;
  if (!recording_) return;
  Call c{Call::Texture, tex.getPath(), src, {corners[0], corners[1], corners[2], corners[3]}, tint, {}, 0};
  calls_.push_back(std::move(c));
}

void CountingRenderer::drawColor(const Vec2 corners[4], Color4B color) {
  ++count_;
  if (!recording_) return;
  calls_.push_back(Call{Call::Color, {}, {}, {corners[0], corners[1], corners[2], corners[3]}, color, {}, 0});
}

// Untextured triangles arrive with a null tex and are recorded with an empty path. The record
// keeps the number of vertices, not the vertices themselves.
void CountingRenderer::drawTriangles(const eng::Texture* tex, const std::vector<Vertex>& vertices) {
  ++count_;
  if (!recording_) return;
  Call c{Call::Triangles, tex ? tex->getPath() : std::string(), {}, {}, {}, {}, vertices.size()};
  calls_.push_back(std::move(c));
}

void CountingRenderer::pushClip(const Rect& r) {
  if (recording_) calls_.push_back(Call{Call::PushClip, {}, {}, {}, {}, r, 0});
}

void CountingRenderer::popClip() {
  if (recording_) calls_.push_back(Call{Call::PopClip, {}, {}, {}, {}, {}, 0});
}

HeadlessBackend::HeadlessBackend(Size frame) : frame_(frame) {}

bool HeadlessBackend::init(const BackendConfig&) { return true; }

void HeadlessBackend::pollInput(InputSink& sink) {
  // Deliver what was queued before this frame; input queued by handlers waits for the next.
  std::deque<ScriptedInput> now;
  now.swap(input_);
  for (auto& in : now) {
    switch (in.kind) {
      case ScriptedInput::Began: sink.touchBegan(in.id, in.point); break;
      case ScriptedInput::Moved: sink.touchMoved(in.id, in.point); break;
      case ScriptedInput::Ended: sink.touchEnded(in.id, in.point); break;
      case ScriptedInput::Back: sink.backKey(); break;
      case ScriptedInput::Text: sink.textInput(in.text); break;
      case ScriptedInput::Key: sink.keyEdit(in.key); break;
      case ScriptedInput::App: sink.appEvent(in.event); break;
    }
  }
}

TexturePtr HeadlessBackend::loadTexture(const std::string& fullPath) {
  int w = 0, h = 0;
  // An unreadable size means no texture at all, so callers must handle null here too.
  if (!readPngSize(fullPath, w, h)) return nullptr;
  return std::make_shared<Texture>(fullPath, w, h);
}

TexturePtr HeadlessBackend::renderText(const TextSpec& block) {
  Size s = measureText(block);
  // Adding 0.5 before the cast rounds to the nearest pixel: 20.4 gives 20 and 20.5 gives 21.
  return std::make_shared<Texture>(std::string(), static_cast<int>(s.width + 0.5f), static_cast<int>(s.height + 0.5f));
}

}  // namespace eng
