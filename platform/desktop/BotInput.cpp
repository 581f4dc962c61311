/*
 * Turns abstract presses, releases and the back key into input for whichever backend the engine
 * runs on. makeTouchInput tests the backend's concrete type and wraps it in the matching adapter,
 * which keeps only a reference, so the backend must outlive the returned object. The headless
 * adapter queues touches in design points as they come, while the window adapter first maps them
 * back to window points and then pushes SDL events.
 */
#include "BotInput.h"

#include "headless/HeadlessBackend.h"
#ifdef QUILLET_HAVE_SDL
#include <SDL.h>

#include "sdl/SdlBackend.h"
#endif

namespace {

class HeadlessInput : public TouchInput {
 public:
  explicit HeadlessInput(eng::HeadlessBackend& b) : b_(b) {}
  void press(eng::Vec2 p) override { b_.queue(eng::ScriptedInput::touch(eng::ScriptedInput::Began, 0, p)); }
  void release(eng::Vec2 p) override { b_.queue(eng::ScriptedInput::touch(eng::ScriptedInput::Ended, 0, p)); }
  void back() override { b_.queue(eng::ScriptedInput::back()); }

 private:
  eng::HeadlessBackend& b_;
};

#ifdef QUILLET_HAVE_SDL
// The left mouse button, in window points: the backend turns it into design space with the same
// letter-box as a real click, so a watcher sees the bot press exactly where a hand would.
class SdlInput : public TouchInput {
 public:
  explicit SdlInput(eng::SdlBackend& b) : b_(b) {}
  void press(eng::Vec2 p) override { button(SDL_MOUSEBUTTONDOWN, p); }
  void release(eng::Vec2 p) override { button(SDL_MOUSEBUTTONUP, p); }
  void back() override {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    e.key.state = SDL_PRESSED;
    SDL_PushEvent(&e);
  }

 private:
  // The backend's pixel-to-design mapping is affine: two points give its inverse.
  eng::Vec2 toWindowPoints(eng::Vec2 design) const {
    // Two samples give the offset and scale of each axis. If pixel (0, 0) maps to (0, 1280) and
    // (1000, 1000) to (500, 780), sx is 0.5 and sy is -0.5, so design point (100, 1180) comes back
    // as pixel (200, 200). The sign of sy carries the flip of the y axis.
    const eng::Vec2 o = b_.pixelsToDesign({0, 0});
    const eng::Vec2 u = b_.pixelsToDesign({1000, 1000});
    const float sx = (u.x - o.x) / 1000, sy = (u.y - o.y) / 1000;
    eng::Vec2 px{sx != 0 ? (design.x - o.x) / sx : design.x, sy != 0 ? (design.y - o.y) / sy : design.y};
    int ww = 0, wh = 0;
    if (SDL_Window* w = b_.window()) SDL_GetWindowSize(w, &ww, &wh);
    const eng::Size f = b_.frameSize();
    // SDL mouse events count window points, not frame pixels. With a window 720 wide and a frame
    // 1440 wide, pixel 200 becomes point 100.
    if (ww > 0 && wh > 0 && f.width > 0 && f.height > 0) {
      px.x = px.x * ww / f.width;
      px.y = px.y * wh / f.height;
    }
    return px;
  }
  void button(Uint32 type, eng::Vec2 design) {
    const eng::Vec2 w = toWindowPoints(design);
    SDL_Event e{};
    e.type = type;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(w.x + 0.5f);
    e.button.y = static_cast<Sint32>(w.y + 0.5f);
    if (SDL_Window* win = b_.window()) e.button.windowID = SDL_GetWindowID(win);
    SDL_PushEvent(&e);
  }

  eng::SdlBackend& b_;
};
#endif

}  // namespace

std::unique_ptr<TouchInput> makeTouchInput(eng::Backend& backend) {
  if (auto* h = dynamic_cast<eng::HeadlessBackend*>(&backend)) return std::make_unique<HeadlessInput>(*h);
#ifdef QUILLET_HAVE_SDL
  if (auto* s = dynamic_cast<eng::SdlBackend*>(&backend)) return std::make_unique<SdlInput>(*s);
#endif
  return nullptr;
}
