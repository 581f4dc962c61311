#pragma once
// The seam between the engine and the platform: a surface to draw on, input, pictures, text
// and sound. The headless backend draws nothing and runs on a virtual clock; the SDL backend
// opens a real window.
#include <memory>
#include <string>
#include <vector>

#include "eng/Texture.h"
#include "eng/Types.h"

namespace eng {

class Clock;
class Director;
class AudioDevice;

// Drawing primitives in design space. Corners are bottom-left, bottom-right, top-right, top-left.
class Renderer {
 public:
  virtual ~Renderer() = default;
  // `src` is the texture rectangle in pixels, origin at the picture's top left.
  virtual void drawTexture(const Texture& tex, const Rect& src, const Vec2 corners[4], Color4B tint) = 0;
  virtual void drawColor(const Vec2 corners[4], Color4B color) = 0;
  // Triangles with per-vertex colour and texture coordinates (0..1), for particles and masks.
  struct Vertex {
    Vec2 pos;
    Color4B color;
    Vec2 uv;
  };
  virtual void drawTriangles(const Texture* tex, const std::vector<Vertex>& vertices) = 0;
  // Axis-aligned clip rectangles in design space; nested clips intersect.
  virtual void pushClip(const Rect& designRect) = 0;
  virtual void popClip() = 0;
  // Number of primitives drawn this frame (tests and benchmarks).
  virtual size_t drawCount() const { return 0; }
};

enum class AppEvent { None, Quit, EnterBackground, EnterForeground };

// Receives what the backend polled from the platform, in design coordinates.
class InputSink {
 public:
  virtual ~InputSink() = default;
  virtual void touchBegan(int id, Vec2 p) = 0;
  virtual void touchMoved(int id, Vec2 p) = 0;
  virtual void touchEnded(int id, Vec2 p) = 0;
  virtual void backKey() = 0;
  virtual void textInput(const std::string& utf8) = 0;
  virtual void keyEdit(int key) = 0;  // 1 backspace, 2 return
  virtual void appEvent(AppEvent e) = 0;
};

struct BackendConfig {
  int windowWidth = 450;
  int windowHeight = 800;
  std::string title = "Quillet";
  bool resizable = true;
  bool audio = true;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool init(const BackendConfig& config) = 0;
  virtual void shutdown() {}
  virtual bool isHeadless() const = 0;
  virtual Clock& clock() = 0;
  // The surface size in pixels (what show-all letter-boxes the design into).
  virtual Size frameSize() const = 0;
  virtual void pollInput(InputSink& sink) = 0;
  // False when nobody looks at the frames (a headless run with no draw counting): the director
  // then skips walking the scene to draw it.
  virtual bool drawsFrames() const { return true; }
  // Draws one frame of `root` (may be null: clears only).
  virtual void beginFrame() = 0;
  virtual Renderer& renderer() = 0;
  virtual void endFrame() = 0;
  // Loads a picture; nullptr (logged by the caller) when it is missing or malformed.
  virtual TexturePtr loadTexture(const std::string& fullPath) = 0;
  // Renders a text block; never null (an empty text gives a 0 x fontSize texture).
  virtual TexturePtr renderText(const TextSpec& block) = 0;
  virtual AudioDevice& audio() = 0;
  // Screenshot of the last frame as PNG (empty when the backend draws nothing).
  virtual bool saveScreenshot(const std::string& pngPath) { return false; }
  // Text entry (an edit box is focused): shows the platform keyboard where there is one.
  virtual void setTextInputActive(bool on) {}
  // Waits until the next frame is due (real backends sleep; headless returns at once).
  virtual void waitForNextFrame(double frameInterval) {}
};

}  // namespace eng
