#pragma once
// The desktop backend: a resizable window with the 720 x 1280 design space letter-boxed into
// it, the mouse (and touch screens) as touches, Escape/Backspace as the back key, SDL_image
// pictures, SDL_ttf text and SDL_mixer sound. Under SDL_VIDEODRIVER=dummy it draws off-screen
// with the software renderer, which is how the screenshot tests run without a display.
#include <SDL.h>

#include <map>
#include <memory>

#include "eng/AudioDevice.h"
#include "eng/Backend.h"
#include "eng/Clock.h"
#include "sdl/SdlRenderer.h"

namespace eng {

class SdlAudioDevice;

class SdlBackend : public Backend {
 public:
  SdlBackend();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  bool init(const BackendConfig& config) override;
  void shutdown() override;
  bool isHeadless() const override { return false; }
  Clock& clock() override { return clock_; }
  Size frameSize() const override { return frame_; }
  void pollInput(InputSink& sink) override;
  void beginFrame() override;
  Renderer& renderer() override;
  void endFrame() override;
  TexturePtr loadTexture(const std::string& fullPath) override;
  TexturePtr renderText(const TextSpec& block) override;
  AudioDevice& audio() override;
  bool saveScreenshot(const std::string& pngPath) override;
  void setTextInputActive(bool on) override;
  void waitForNextFrame(double frameInterval) override;

  // The last presented frame as an RGBA32 surface (caller frees), or null before the first.
  SDL_Surface* captureLastFrame();
  // Whether sound goes to a real mixer (false: the silent device stands in).
  bool hasMixer() const { return mixer_ != nullptr; }
  bool isSoftwareRenderer() const { return software_; }
  SDL_Window* window() const { return window_; }

  // Pixels of the window (y down, top left) to design space, with this frame's letter-box.
  Vec2 pixelsToDesign(Vec2 px) const;

 private:
  void handleEvent(const SDL_Event& e, InputSink& sink);
  void updateFrameSize();
  bool ensureCanvas();
  void sendAppEvent(InputSink& sink, AppEvent e);
  int touchIdFor(SDL_FingerID finger, bool create);

  RealClock clock_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  // Every frame is drawn into this texture and then copied to the window, so the last frame
  // can still be read back after it was presented (a presented back buffer is undefined).
  SDL_Texture* canvas_ = nullptr;
  int canvasW_ = 0, canvasH_ = 0;
  bool framePresented_ = false;
  std::shared_ptr<int> alive_;  // textures watch this to know the renderer still exists
  std::unique_ptr<SdlRenderer> renderer_;
  std::unique_ptr<SdlAudioDevice> mixer_;
  SilentAudioDevice silent_;
  Size frame_;
  bool software_ = false;
  bool initialised_ = false;
  bool imgReady_ = false;
  bool textInput_ = false;
  bool mouseDown_ = false;
  bool background_ = false;
  bool quitSent_ = false;
  std::map<SDL_FingerID, int> fingers_;
  double nextFrameDue_ = 0;
};

}  // namespace eng
