/*
 * Runs the game in an SDL window: it draws frames, turns SDL events into touches, keys and app
 * events, and makes textures from picture files and label text. init() sets everything up and
 * shutdown() takes it down again. What is drawn between beginFrame() and endFrame() goes to an
 * off-screen canvas where possible, which is then copied to the window and stays readable for
 * captureLastFrame(). Input and drawing share frame_, the output size in pixels, so a touch is
 * mapped to design coordinates the same way as the picture.
 */
#include "sdl/SdlBackend.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/TextRasterizer.h"
#include "eng/Log.h"
#include "eng/TextureCache.h"
#include "sdl/SdlAudioDevice.h"
#include "sdl/SdlTexture.h"

namespace eng {

namespace {
// Start and quit use the same mask, so SDL's per-subsystem reference counts stay balanced.
constexpr Uint32 kVideoSystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

// Far beyond any picture or sheet the game draws, and within what GPUs take as one texture.
constexpr int kMaxPictureSide = 8192;

// A file that cannot be opened or is shorter than eight bytes counts as not a PNG.
bool looksLikePng(const std::string& path) {
  static const char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  char head[8] = {};
  std::ifstream in(path, std::ios::binary);
  return in.read(head, sizeof head) && std::memcmp(head, kSignature, sizeof head) == 0;
}

// The dummy driver has no GPU at all; the offscreen (EGL) driver may have one and is tried first.
bool isDummyDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "dummy") == 0;
}
bool isOffscreenDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}
}  // namespace

SdlBackend::SdlBackend() = default;

SdlBackend::~SdlBackend() { shutdown(); }

bool SdlBackend::init(const BackendConfig& config) {
  if (initialised_) return true;
  if (SDL_InitSubSystem(kVideoSystems) != 0) {
    log("sdl: cannot start video: %s", SDL_GetError());
    return false;
  }
  // The driver name exists only once video has started, so this cannot move above
  // SDL_InitSubSystem.
  const bool offscreen = isOffscreenDriver();
  // Pictures are scaled down to fit the window: filter them rather than drop pixels.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // Touches and the mouse are handled separately; SDL's copies of one as the other would
  // arrive as a second touch.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(1, config.windowWidth), std::max(1, config.windowHeight), flags);
  if (!window_) {
    log("sdl: cannot open a window: %s", SDL_GetError());
    SDL_QuitSubSystem(kVideoSystems);
    return false;
  }
  // The dummy driver skips this attempt; a null sdl_ then leads to the software renderer, as does
  // a failed accelerated one.
  if (!isDummyDriver()) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!sdl_) {
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    software_ = true;
  }
  if (!sdl_) {
    log("sdl: cannot create a renderer: %s", SDL_GetError());
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    SDL_QuitSubSystem(kVideoSystems);
    return false;
  }
  // Missing PNG support is logged but does not stop the start.
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) log("sdl: PNG support is missing: %s", IMG_GetError());
  imgReady_ = true;
  // Text entry is switched on by edit boxes only; SDL starts with it on.
  if (textInput_) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }

  // A token handed to the textures made here. shutdown() drops it before the SDL renderer goes, so
  // it must exist before the first texture is created.
  alive_ = std::make_shared<int>(0);
  renderer_ = std::make_unique<SdlRenderer>(sdl_, software_);
  // Gives frame_ a real size before the first beginFrame(), so early input and layout can use it.
  updateFrameSize();

  if (config.audio) {
    mixer_ = std::make_unique<SdlAudioDevice>();
    // Sound is optional: without a device mixer_ is emptied and audio() falls back to silent_.
    if (!mixer_->open()) {
      log("sdl: no sound device (%s); playing silently", Mix_GetError());
      mixer_.reset();
    }
  }
  // Set last, because shutdown() returns at once while this is false. The failure exits above
  // therefore have to release the window and the subsystems themselves.
  initialised_ = true;
  return true;
}

// Can be called more than once: the destructor calls it again, and the cleared flag makes that
// second call return at once.
void SdlBackend::shutdown() {
  if (!initialised_) return;
  initialised_ = false;
  mixer_.reset();
  // Destroying the renderer frees every texture it made; textures still held elsewhere must
  // know not to free theirs again.
  alive_.reset();
  renderer_.reset();
  // The canvas belongs to sdl_, so it has to go before SDL_DestroyRenderer, which would free it as
  // well and leave canvas_ dangling.
  if (canvas_) SDL_DestroyTexture(canvas_);
  canvas_ = nullptr;
  canvasW_ = canvasH_ = 0;
  SDL_DestroyRenderer(sdl_);
  sdl_ = nullptr;
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (imgReady_) IMG_Quit();
  imgReady_ = false;
  framePresented_ = false;
  fingers_.clear();
  mouseDown_ = false;
  SDL_QuitSubSystem(kVideoSystems);
}

void SdlBackend::updateFrameSize() {
  if (!sdl_) return;
  int w = 0, h = 0;
  // Asked outside a frame only: while the canvas is the target SDL would report its size.
  if (SDL_GetRendererOutputSize(sdl_, &w, &h) == 0) frame_ = Size(static_cast<float>(w), static_cast<float>(h));
}

// Keeps a canvas of exactly the frame's size. Going from 720x1280 to 800x1280 destroys the old one
// and creates another, while an unchanged size returns at once. On failure canvas_ stays null,
// frames are drawn straight to the window, and the next beginFrame() tries again.
bool SdlBackend::ensureCanvas() {
  const int w = static_cast<int>(frame_.width), h = static_cast<int>(frame_.height);
  if (canvas_ && canvasW_ == w && canvasH_ == h) return true;
  if (canvas_) SDL_DestroyTexture(canvas_);
  canvas_ = nullptr;
  canvasW_ = canvasH_ = 0;
  if (w <= 0 || h <= 0 || !SDL_RenderTargetSupported(sdl_)) return false;
  canvas_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!canvas_) {
    logOnce("sdl-canvas", "sdl: no off-screen canvas (%s); screenshots may be blank", SDL_GetError());
    return false;
  }
  // The canvas normally matches the output pixel for pixel, so the copy should replace what is
  // there, with no blending and no filtering.
  SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);
  canvasW_ = w;
  canvasH_ = h;
  return true;
}

Renderer& SdlBackend::renderer() { return *renderer_; }

void SdlBackend::beginFrame() {
  if (!sdl_) return;
  // The size has to be read before the canvas becomes the target, and the canvas is then made to
  // that size.
  updateFrameSize();
  ensureCanvas();
  if (canvas_) SDL_SetRenderTarget(sdl_, canvas_);
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
  SDL_RenderClear(sdl_);
  // The mapping is rebuilt for each frame from the size just read, so a resized window takes
  // effect here.
  renderer_->begin(SdlViewMapping::forFrame(frame_, this));
}

void SdlBackend::endFrame() {
  if (!sdl_) return;
  SDL_RenderSetClipRect(sdl_, nullptr);
  // Going back to the window matters beyond the copy: updateFrameSize() relies on no canvas being
  // the target between frames. The clip is cleared a second time because the window has its own,
  // which could cut off the copy.
  if (canvas_) {
    SDL_SetRenderTarget(sdl_, nullptr);
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_RenderCopy(sdl_, canvas_, nullptr, nullptr);
  }
  SDL_RenderPresent(sdl_);
  framePresented_ = true;
}

// Reads the last presented frame into a new surface that the caller must free; null before the
// first endFrame(). Call it between frames, since it leaves the window as the render target and
// later draws of an open frame would miss the canvas.
SDL_Surface* SdlBackend::captureLastFrame() {
  if (!sdl_ || !framePresented_) return nullptr;
  // The canvas keeps the size it was drawn at, while frame_ may already have changed through a
  // resize event.
  int w = canvas_ ? canvasW_ : static_cast<int>(frame_.width);
  int h = canvas_ ? canvasH_ : static_cast<int>(frame_.height);
  if (w <= 0 || h <= 0) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  // The window's contents are not defined after SDL_RenderPresent, so the pixels come from the
  // canvas when there is one.
  if (canvas_) SDL_SetRenderTarget(sdl_, canvas_);
  const int rc = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch);
  if (canvas_) SDL_SetRenderTarget(sdl_, nullptr);
  if (rc != 0) {
    log("sdl: cannot read the frame back: %s", SDL_GetError());
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

bool SdlBackend::saveScreenshot(const std::string& pngPath) {
  SDL_Surface* s = captureLastFrame();
  if (!s) return false;
  std::error_code ec;
  const auto dir = std::filesystem::path(pngPath).parent_path();
  // An error here is not reported by itself; if the folder is missing, the save below fails and
  // logs it.
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  const bool ok = IMG_SavePNG(s, pngPath.c_str()) == 0;
  if (!ok) log("sdl: cannot write %s: %s", pngPath.c_str(), IMG_GetError());
  SDL_FreeSurface(s);
  return ok;
}

// Returns null when there is no renderer, when a PNG's size is unreadable or too large, or when
// decoding or uploading fails. Files of other formats skip the size check and go straight to
// IMG_Load.
TexturePtr SdlBackend::loadTexture(const std::string& fullPath) {
  if (!sdl_) return nullptr;
  // A PNG is looked at before it is decoded: libpng takes seconds over a damaged chunk length,
  // and a header asking for a giant picture would make SDL try to allocate it.
  if (looksLikePng(fullPath)) {
    int w = 0, h = 0;
    // The limit is inclusive: a side of 8192 passes and 8193 is refused.
    if (!readPngSize(fullPath, w, h) || w > kMaxPictureSide || h > kMaxPictureSide) return nullptr;
  }
  SDL_Surface* s = IMG_Load(fullPath.c_str());
  if (!s) return nullptr;
  SDL_Texture* t = SDL_CreateTextureFromSurface(sdl_, s);
  const int w = s->w, h = s->h;
  SDL_FreeSurface(s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return std::make_shared<SdlTexture>(fullPath, w, h, t, alive_);
}

// Does not report failure with null: the result has a size even when no SDL texture stands behind
// it, so code that draws it has to allow for that.
TexturePtr SdlBackend::renderText(const TextSpec& block) {
  SDL_Surface* s = sdl_ ? renderTextSurface(block) : nullptr;
  if (!s) {
    // Nothing to show (an empty text, a font that would not open): keep the measured size so
    // layout still works.
    Size m = measureText(block);
    // Rounded up so the block is not smaller than its text: a width of 120.2 becomes 121.
    return std::make_shared<SdlTexture>("", static_cast<int>(std::ceil(m.width)), static_cast<int>(std::ceil(m.height)),
                                        nullptr, alive_);
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(sdl_, s);
  const int w = s->w, h = s->h;
  SDL_FreeSurface(s);
  if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return std::make_shared<SdlTexture>("", w, h, t, alive_);
}

// The answer changes when init() or shutdown() creates or drops mixer_, so do not hold the
// reference across either.
AudioDevice& SdlBackend::audio() {
  if (mixer_) return *mixer_;
  return silent_;
}

void SdlBackend::setTextInputActive(bool on) {
  if (on == textInput_) return;
  textInput_ = on;
  // Before init() the wish is only stored; init() applies it when it starts or stops text entry.
  if (!initialised_) return;
  if (on) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

// Sleeps until the next beat, which is counted from the previous beat and not from now, so small
// delays do not add up. With an interval of 1/60 s, a beat at 10.000 and now at 10.010, the next
// beat is 10.0167 and the sleep is 6 ms, cut down from 6.67.
void SdlBackend::waitForNextFrame(double frameInterval) {
  const double now = clock_.monotonicSeconds();
  // After a stall (a long load, a dragged window) start the beat again instead of racing to
  // catch up with frames that are long gone.
  if (nextFrameDue_ <= 0 || now - nextFrameDue_ > frameInterval) nextFrameDue_ = now;
  nextFrameDue_ += frameInterval;
  const double wait = nextFrameDue_ - now;
  if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000));
}

// ---- input --------------------------------------------------------------------------------

Vec2 SdlBackend::pixelsToDesign(Vec2 px) const { return SdlViewMapping::forFrame(frame_, this).toDesign(px); }

// Maps SDL's finger to a small id that stays the same while the finger is down. With 1 and 2 held,
// lifting 1 lets the next finger take 1 again. Without create an unknown finger gives -1, which
// the caller drops.
int SdlBackend::touchIdFor(SDL_FingerID finger, bool create) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!create) return -1;
  // The mouse is touch 0; fingers take the smallest free id above it.
  int id = 1;
  while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& kv) { return kv.second == id; })) ++id;
  fingers_[finger] = id;
  return id;
}

// Reduces SDL's overlapping notices to single changes. Minimising can bring both a focus loss and
// a minimise event, but background_ lets only the first through, and a foreground event counts
// only after a background one.
void SdlBackend::sendAppEvent(InputSink& sink, AppEvent e) {
  switch (e) {
    case AppEvent::Quit:
      if (quitSent_) return;
      quitSent_ = true;
      break;
    case AppEvent::EnterBackground:
      if (background_) return;
      background_ = true;
      break;
    case AppEvent::EnterForeground:
      if (!background_) return;
      background_ = false;
      break;
    case AppEvent::None: return;
  }
  sink.appEvent(e);
}

// Call this outside beginFrame() and endFrame(), because a resize event asks for the output size.
// Clearing quitSent_ merges a window close and the SDL_QUIT that follows it within one poll, yet
// lets a later poll ask to quit again.
void SdlBackend::pollInput(InputSink& sink) {
  if (!initialised_) return;
  quitSent_ = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) handleEvent(e, sink);
}

void SdlBackend::handleEvent(const SDL_Event& e, InputSink& sink) {
  auto mousePixels = [this](int x, int y) {
    // Mouse positions are in window points; the frame may have more pixels (high-DPI).
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // A window 360 points wide with a 720-pixel frame has a scale of 2, so x = 100 becomes 200. A
    // window size of zero falls back to 1 to avoid dividing by it.
    float sx = ww > 0 ? frame_.width / ww : 1, sy = wh > 0 ? frame_.height / wh : 1;
    return Vec2(x * sx, y * sy);
  };
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING: sendAppEvent(sink, AppEvent::Quit); break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: sendAppEvent(sink, AppEvent::EnterBackground); break;
    case SDL_APP_WILLENTERFOREGROUND:
    case SDL_APP_DIDENTERFOREGROUND: sendAppEvent(sink, AppEvent::EnterForeground); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: sendAppEvent(sink, AppEvent::Quit); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: sendAppEvent(sink, AppEvent::EnterBackground); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED: sendAppEvent(sink, AppEvent::EnterForeground); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: updateFrameSize(); break;
        default: break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // mouseDown_ pairs the calls: a second press is ignored while one is held, moves count only
      // during a press, and a release without a press is dropped.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
      mouseDown_ = true;
      sink.touchBegan(0, pixelsToDesign(mousePixels(e.button.x, e.button.y)));
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      sink.touchMoved(0, pixelsToDesign(mousePixels(e.motion.x, e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      sink.touchEnded(0, pixelsToDesign(mousePixels(e.button.x, e.button.y)));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only a finger-down may create an id, so a move or lift whose start was not seen is
      // skipped.
      const int id = touchIdFor(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
      if (id < 0) break;
      // Finger positions are 0..1 across the window.
      Vec2 p = pixelsToDesign({e.tfinger.x * frame_.width, e.tfinger.y * frame_.height});
      if (e.type == SDL_FINGERDOWN) {
        sink.touchBegan(id, p);
      } else if (e.type == SDL_FINGERMOTION) {
        sink.touchMoved(id, p);
      } else {
        // Frees the id for the next finger; without this the map would grow and ids would climb
        // with each touch.
        fingers_.erase(e.tfinger.fingerId);
        sink.touchEnded(id, p);
      }
      break;
    }
    case SDL_KEYDOWN: {
      const SDL_Keycode key = e.key.keysym.sym;
      const bool repeat = e.key.repeat != 0;
      if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        if (!repeat) sink.backKey();
      } else if (key == SDLK_BACKSPACE) {
        // While text is being entered a held Backspace keeps deleting through its repeats.
        // Otherwise it acts as the back key, once per press.
        if (textInput_) {
          sink.keyEdit(1);
        } else if (!repeat) {
          sink.backKey();
        }
      } else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && textInput_) {
        sink.keyEdit(2);
      }
      break;
    }
    case SDL_TEXTINPUT:
      // Text that arrives while no entry is active is discarded.
      if (textInput_) sink.textInput(e.text.text);
      break;
    default: break;
  }
}

}  // namespace eng
