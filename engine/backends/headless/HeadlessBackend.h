#pragma once
// Tests, bots and CI: a virtual clock, no window, no pixels. Picture sizes come from the PNG
// headers of the real files and text sizes from the real fonts, so layout matches the window.
#include <deque>
#include <memory>
#include <vector>

#include "eng/AudioDevice.h"
#include "eng/Backend.h"
#include "eng/Clock.h"

namespace eng {

// Counts what would be drawn; can keep a record of every call for tests.
class CountingRenderer : public Renderer {
 public:
  struct Call {
    enum Kind { Texture, Color, Triangles, PushClip, PopClip } kind;
    std::string texturePath;
    Rect src;
    Vec2 corners[4];
    Color4B color;
    Rect clip;
    size_t vertices = 0;
  };
  void drawTexture(const eng::Texture& tex, const Rect& src, const Vec2 corners[4], Color4B tint) override;
  void drawColor(const Vec2 corners[4], Color4B color) override;
  void drawTriangles(const eng::Texture* tex, const std::vector<Vertex>& vertices) override;
  void pushClip(const Rect& designRect) override;
  void popClip() override;
  size_t drawCount() const override { return count_; }
  void beginFrame() {
    count_ = 0;
    calls_.clear();
  }
  void setRecording(bool on) { recording_ = on; }
  const std::vector<Call>& calls() const { return calls_; }

 private:
  size_t count_ = 0;
  bool recording_ = false;
  std::vector<Call> calls_;
};

// Input that a test queues; delivered by pollInput at the start of the next frame.
struct ScriptedInput {
  enum Kind { Began, Moved, Ended, Back, Text, Key, App } kind = Began;
  int id = 0;
  Vec2 point;
  std::string text;
  int key = 0;
  AppEvent event = AppEvent::None;

  static ScriptedInput touch(Kind k, int id, Vec2 p) {
    ScriptedInput in;
    in.kind = k;
    in.id = id;
    in.point = p;
    return in;
  }
  static ScriptedInput back() {
    ScriptedInput in;
    in.kind = Back;
    return in;
  }
  static ScriptedInput app(AppEvent e) {
    ScriptedInput in;
    in.kind = App;
    in.event = e;
    return in;
  }
};

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(Size frame = Size(720, 1280));
  bool init(const BackendConfig& config) override;
  bool isHeadless() const override { return true; }
  Clock& clock() override { return clock_; }
  VirtualClock& virtualClock() { return clock_; }
  Size frameSize() const override { return frame_; }
  void setFrameSize(Size s) { frame_ = s; }
  void pollInput(InputSink& sink) override;
  // Counting on by default, for the tests that read what was drawn; a bot or a headless run of
  // the game turns it off and saves the walk over the scene every frame.
  void setDrawing(bool on) { drawing_ = on; }
  bool drawsFrames() const override { return drawing_; }
  void beginFrame() override { renderer_.beginFrame(); }
  Renderer& renderer() override { return renderer_; }
  CountingRenderer& countingRenderer() { return renderer_; }
  void endFrame() override {}
  TexturePtr loadTexture(const std::string& fullPath) override;
  TexturePtr renderText(const TextSpec& block) override;
  AudioDevice& audio() override { return audio_; }
  void setTextInputActive(bool on) override { textInput_ = on; }
  bool isTextInputActive() const { return textInput_; }

  void queue(ScriptedInput in) { input_.push_back(std::move(in)); }

 private:
  VirtualClock clock_;
  Size frame_;
  CountingRenderer renderer_;
  bool drawing_ = true;
  SilentAudioDevice audio_;
  std::deque<ScriptedInput> input_;
  bool textInput_ = false;
};

}  // namespace eng
