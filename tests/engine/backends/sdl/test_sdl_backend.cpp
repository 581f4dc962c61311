// The SDL backend on its own: letter-box, quads, clipping, pictures, input, sound, screenshots.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "SdlTestSupport.h"
#include "eng/Backend.h"
#include "sdl/SdlAudioDevice.h"
#include "sdl/SdlBackend.h"

using eng::Color4B;
using eng::Rect;
using eng::Vec2;
using sdltest::colorNear;
using sdltest::pixelAt;

namespace {

constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};
constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kGreen{0, 255, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};
constexpr Color4B kYellow{255, 255, 0, 255};

// Corners run bottom left, bottom right, top right, top left, in design space where y grows
// upward. The order matters for textures: the picture's bottom-left corner is pinned to out[0],
// its bottom-right to out[1] and so on, so other orders turn or mirror it.
void quad(const Rect& r, Vec2 out[4]) {
  out[0] = {r.minX(), r.minY()};
  out[1] = {r.maxX(), r.minY()};
  out[2] = {r.maxX(), r.maxY()};
  out[3] = {r.minX(), r.maxY()};
}

// Each test calls start() itself rather than relying on SetUp, because window size and audio
// differ between tests. The fixture owns the last captured surface and a temporary folder, and
// TearDown releases both.
class SdlBackendTest : public ::testing::Test {
 protected:
  // 360 x 640 pixels: half the design size, so a design point is two pixels.
  void start(int w = 360, int h = 640, bool audio = false) {
    // The driver variables have to be in place before init, since SDL reads them when its
    // subsystems start.
    sdltest::useOffscreenDrivers();
    dir_ = sdltest::makeTempDir("backend");
    eng::BackendConfig cfg;
    cfg.windowWidth = w;
    cfg.windowHeight = h;
    cfg.audio = audio;
    ASSERT_TRUE(backend_.init(cfg));
    SDL_PumpEvents();
    // Opening a window queues events of its own. They are pumped in and then dropped, because the
    // input tests compare the whole recorded log and a stray focus event would break the match.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    if (frame_) SDL_FreeSurface(frame_);
    // In the test that shuts the backend down by hand this is a second call, so shutdown has to
    // tolerate being repeated.
    backend_.shutdown();
    std::error_code ec;
    // The error_code overload keeps a failed clean-up from throwing out of TearDown.
    std::filesystem::remove_all(dir_, ec);
  }
  // Draws `body` into one frame and keeps the pixels of it.
  template <class F>
  void drawFrame(F body) {
    // The capture comes after endFrame, so px() reads the finished frame. ASSERT_NE returns
    // without a value, which is why this helper is void.
    backend_.beginFrame();
    body(backend_.renderer());
    backend_.endFrame();
    // A test may draw several frames; the surface kept from the previous one is freed before the
    // pointer is overwritten.
    if (frame_) SDL_FreeSurface(frame_);
    frame_ = backend_.captureLastFrame();
    ASSERT_NE(frame_, nullptr);
  }
  // Counts window pixels from the top left with y downward, the opposite of design space. At 360 x
  // 640 the design point (200, 600) is pixel (100, 340), because 640 - 600 / 2 = 340.
  Color4B px(int x, int y) const { return pixelAt(frame_, x, y); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  eng::SdlBackend backend_;
  SDL_Surface* frame_ = nullptr;
  std::string dir_;
};

TEST_F(SdlBackendTest, StartsHiddenWithTheConfiguredFrameAndNoMixerWhenAudioIsOff) {
  start(450, 800);
  // The offscreen helper does not override a driver already set in the environment, so the
  // software renderer is expected only when the dummy driver is really in use.
  if (std::strcmp(SDL_GetCurrentVideoDriver(), "dummy") == 0) {
    EXPECT_TRUE(backend_.isSoftwareRenderer());
  }
  EXPECT_EQ(backend_.frameSize(), eng::Size(450, 800));
  EXPECT_FALSE(backend_.isHeadless());
  EXPECT_FALSE(backend_.hasMixer());
  EXPECT_GT(backend_.audio().playEffect("anything.ogg", false), 0u);  // the silent device stands in
  EXPECT_FALSE(backend_.saveScreenshot(path("none.png")));            // no frame yet
}

TEST_F(SdlBackendTest, LetterBoxesTheDesignAreaWithBlackBars) {
  start(500, 640);  // wider than 9:16: bars left and right, 70 px each
  drawFrame([](eng::Renderer& r) {
    Vec2 c[4];
    quad(Rect(-100, -100, 920, 1480), c);  // bigger than the design area: the bars stay black
    r.drawColor(c, kWhite);
  });
  // The scale is min(500/720, 640/1280) = 0.5, so the design area is 360 px wide and covers x 70
  // to 430. The samples sit in the middle of the left bar, just inside each edge and just outside
  // the right one.
  EXPECT_TRUE(colorNear(px(35, 320), kBlack));
  EXPECT_TRUE(colorNear(px(72, 320), kWhite));
  EXPECT_TRUE(colorNear(px(427, 5), kWhite));
  EXPECT_TRUE(colorNear(px(432, 320), kBlack));
  // The bottom-left pixel of the design area is the design origin and its top-right pixel is the
  // far corner, so this checks the bar offset, the scale and the y flip together.
  EXPECT_EQ(backend_.pixelsToDesign({70, 640}), Vec2(0, 0));
  EXPECT_EQ(backend_.pixelsToDesign({430, 0}), Vec2(720, 1280));

  // Taller than 9:16 after a resize: bars above and below.
  SDL_SetWindowSize(backend_.window(), 360, 800);
  sdltest::IgnoreInput sink;
  // The new window size takes effect when events are polled, so this has to come before the next
  // frame is drawn.
  backend_.pollInput(sink);
  EXPECT_EQ(backend_.frameSize(), eng::Size(360, 800));
  drawFrame([](eng::Renderer& r) {
    Vec2 c[4];
    quad(Rect(0, 0, 720, 1280), c);
    r.drawColor(c, kWhite);
  });
  // The scale stays 0.5 as the width is now the limit: the area is 640 px high and (800 - 640) / 2
  // = 80 px remain above and below, so it covers y 80 to 720.
  EXPECT_TRUE(colorNear(px(180, 40), kBlack));
  EXPECT_TRUE(colorNear(px(180, 85), kWhite));
  EXPECT_TRUE(colorNear(px(180, 715), kWhite));
  EXPECT_TRUE(colorNear(px(180, 760), kBlack));
}

TEST_F(SdlBackendTest, TexturedQuadsKeepTheirOrientationTurnAndTint) {
  start();
  ASSERT_TRUE(sdltest::writeQuadrantsPng(path("q.png"), 40, 40));
  ASSERT_TRUE(sdltest::writeSolidPng(path("w.png"), 8, 8, kWhite));
  auto q = backend_.loadTexture(path("q.png"));
  auto w = backend_.loadTexture(path("w.png"));
  ASSERT_TRUE(q && w);
  EXPECT_EQ(q->getPixelsWide(), 40);

  drawFrame([&](eng::Renderer& r) {
    Vec2 c[4];
    // Upright at design (100,100)-(300,300): pixels x 50..150, y 490..590.
    quad(Rect(100, 100, 200, 200), c);
    r.drawTexture(*q, Rect(0, 0, 40, 40), c, kWhite);
    // Turned a quarter clockwise: the picture's bottom-left corner goes to the top left.
    Vec2 t[4] = {{400, 300}, {400, 100}, {600, 100}, {600, 300}};
    r.drawTexture(*q, Rect(0, 0, 40, 40), t, kWhite);
    // Only the top-right quadrant of the picture, stretched over a square.
    quad(Rect(100, 500, 200, 200), c);
    // The source rectangle is in picture pixels from the picture's top left with y downward,
    // unlike the corners, so (20, 0) starts the green quadrant.
    r.drawTexture(*q, Rect(20, 0, 20, 20), c, kWhite);
    // A white picture tinted blue, and one at half opacity over a red square.
    quad(Rect(400, 500, 200, 200), c);
    r.drawTexture(*w, Rect(0, 0, 8, 8), c, {0, 0, 255, 255});
    quad(Rect(100, 900, 200, 200), c);
    r.drawColor(c, kRed);
    // White at alpha 128 over red gives 255 in red and about 128 in green and blue, which is the
    // pink expected below.
    r.drawTexture(*w, Rect(0, 0, 8, 8), c, {255, 255, 255, 128});
  });
  EXPECT_TRUE(colorNear(px(75, 515), kRed));
  EXPECT_TRUE(colorNear(px(125, 515), kGreen));
  EXPECT_TRUE(colorNear(px(75, 565), kBlue));
  EXPECT_TRUE(colorNear(px(125, 565), kYellow));

  // The corners in t start at the top left and go down, so blue lands top left, yellow bottom
  // left, green bottom right and red top right.
  EXPECT_TRUE(colorNear(px(225, 515), kBlue));
  EXPECT_TRUE(colorNear(px(275, 515), kRed));
  EXPECT_TRUE(colorNear(px(275, 565), kGreen));
  EXPECT_TRUE(colorNear(px(225, 565), kYellow));

  EXPECT_TRUE(colorNear(px(100, 340), kGreen));
  EXPECT_TRUE(colorNear(px(250, 340), kBlue));
  EXPECT_TRUE(colorNear(px(100, 140), {255, 128, 128, 255}, 8));
  // Three draws of the quadrants, one tinted, one plain colour and one at half opacity.
  EXPECT_EQ(backend_.renderer().drawCount(), 6u);
}

// A small piece of a large sheet stretched twenty times (a nine-slice panel's middle) made SDL's
// software renderer read outside its buffers; a mirrored picture keeps its mirror.
TEST_F(SdlBackendTest, AStretchedPieceOfALargeSheetAndAMirroredPictureDrawRight) {
  // At this size a design point is exactly one pixel, and pixel y is 1280 minus design y.
  start(720, 1280);
  ASSERT_TRUE(sdltest::writeSolidPng(path("sheet.png"), 1024, 2048, kGreen));
  ASSERT_TRUE(sdltest::writeQuadrantsPng(path("q.png"), 40, 40));
  auto sheet = backend_.loadTexture(path("sheet.png"));
  auto q = backend_.loadTexture(path("q.png"));
  ASSERT_TRUE(sheet && q);
  drawFrame([&](eng::Renderer& r) {
    Vec2 c[4];
    quad(Rect(66.5f, 162.5f, 587, 895), c);
    // A 40 x 40 piece grows to 587 x 895, roughly 15 times across and 22 times down, with edges on
    // half pixels.
    r.drawTexture(*sheet, Rect(164, 1170, 40, 40), c, kWhite);
    // Corners given right to left: the picture seen in a mirror.
    Vec2 m[4] = {{300, 1100}, {100, 1100}, {100, 1200}, {300, 1200}};
    r.drawTexture(*q, Rect(0, 0, 40, 40), m, kWhite);
  });
  EXPECT_TRUE(colorNear(px(360, 640), kGreen));
  // The quad covers pixels x 66.5 to 653.5 and y 222.5 to 1117.5, so this sample lies a few pixels
  // inside its bottom-left corner and shows that the stretch reaches the edge.
  EXPECT_TRUE(colorNear(px(70, 1115), kGreen));
  // Mirrored: the picture's left quadrants (red over blue) now stand on the right.
  EXPECT_TRUE(colorNear(px(250, 105), kRed));
  EXPECT_TRUE(colorNear(px(150, 105), kGreen));
  EXPECT_TRUE(colorNear(px(250, 155), kBlue));
  EXPECT_TRUE(colorNear(px(150, 155), kYellow));
}

TEST_F(SdlBackendTest, ClipsNestAndAnEmptyClipShowsNothing) {
  start();
  drawFrame([](eng::Renderer& r) {
    Vec2 full[4];
    quad(Rect(0, 0, 720, 1280), full);
    r.pushClip(Rect(100, 100, 200, 200));  // pixels x 50..150, y 490..590
    r.pushClip(Rect(200, 0, 400, 250));    // with the outer one: x 100..150, y 515..590
    r.drawColor(full, kWhite);
    r.pushClip(Rect(500, 500, 10, 10));  // outside both: nothing at all
    r.drawColor(full, kRed);
    r.popClip();
    r.popClip();
    r.drawColor(full, {0, 0, 255, 255});  // only within the outer clip, under the white
    r.popClip();
    r.popClip();  // one pop too many: harmless
  });
  EXPECT_TRUE(colorNear(px(125, 550), {0, 0, 255, 255}));  // blue was drawn after the white
  EXPECT_TRUE(colorNear(px(75, 550), {0, 0, 255, 255}));
  // The first of these two samples is right of the outer clip (design x 400, past 300) and the
  // second is above it (design y 380, past 300).
  EXPECT_TRUE(colorNear(px(200, 550), kBlack));
  EXPECT_TRUE(colorNear(px(125, 450), kBlack));
  EXPECT_EQ(backend_.renderer().drawCount(), 2u);  // the red quad was never sent

  drawFrame([](eng::Renderer& r) {
    Vec2 full[4];
    quad(Rect(0, 0, 720, 1280), full);
    r.pushClip(Rect(100, 100, 200, 200));
    r.pushClip(Rect(200, 0, 400, 250));
    r.drawColor(full, kWhite);
  });
  // Without the blue quad the nested clip can be read alone. The first point lies in both clips;
  // the second is in the outer one only; the third is at design y 280, inside the outer clip but
  // above the inner one's limit of 250.
  EXPECT_TRUE(colorNear(px(125, 550), kWhite));
  EXPECT_TRUE(colorNear(px(75, 550), kBlack));
  EXPECT_TRUE(colorNear(px(125, 500), kBlack));
}

TEST_F(SdlBackendTest, TrianglesUseTheirOwnColours) {
  start();
  drawFrame([](eng::Renderer& r) {
    using V = eng::Renderer::Vertex;
    std::vector<V> v = {{{0, 0}, kGreen, {}},
                        {{720, 0}, kGreen, {}},
                        {{0, 1280}, kGreen, {}},
                        {{700, 1200}, kRed, {}}};  // the stray fourth vertex is dropped
    // No texture is passed, so the vertex colours are what shows. The three green vertices cover
    // the lower-left half of the design area; the black sample at design (680, 1240) is in the
    // other half, close to the dropped red vertex.
    r.drawTriangles(nullptr, v);
  });
  EXPECT_TRUE(colorNear(px(20, 620), kGreen));
  EXPECT_TRUE(colorNear(px(340, 20), kBlack));
}

TEST_F(SdlBackendTest, UnreadablePicturesGiveNoTextureAndTexturesMayOutliveTheBackend) {
  start();
  EXPECT_EQ(backend_.loadTexture(path("missing.png")), nullptr);
  // The signature is right but no valid chunk follows, so a check of the first bytes alone would
  // accept it. The temporary stream closes at the end of the statement, so the bytes are on disk
  // before the load.
  std::ofstream(path("bad.png"), std::ios::binary) << "\x89PNG\r\n\x1a\nnot really a picture";
  EXPECT_EQ(backend_.loadTexture(path("bad.png")), nullptr);
  // An intact header with the picture cut off after it.
  ASSERT_TRUE(sdltest::writeSolidPng(path("whole.png"), 64, 64, kRed));
  std::ifstream whole(path("whole.png"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(whole)), {});
  // The first 33 bytes are the signature (8) and the complete header chunk (4 + 4 + 13 + 4); the
  // cut falls 17 bytes later.
  std::ofstream(path("cut.png"), std::ios::binary) << bytes.substr(0, 50);
  EXPECT_EQ(backend_.loadTexture(path("cut.png")), nullptr);
  // A header asking for a picture of 60000 x 60000 pixels.
  std::string giant = bytes.substr(0, 33);
  // Width is at bytes 16 to 19 and height at 20 to 23, high byte first. The bytes 00 00 EA 60 make
  // 60000, which at four bytes a pixel would need over 14 GB.
  giant[16] = giant[20] = 0;
  giant[17] = giant[21] = 0;
  giant[18] = giant[22] = static_cast<char>(0xEA);
  giant[19] = giant[23] = 0x60;
  std::ofstream(path("giant.png"), std::ios::binary) << giant << bytes.substr(33);
  EXPECT_EQ(backend_.loadTexture(path("giant.png")), nullptr);
  ASSERT_TRUE(sdltest::writeSolidPng(path("ok.png"), 4, 4, kWhite));
  eng::TexturePtr kept = backend_.loadTexture(path("ok.png"));
  ASSERT_NE(kept, nullptr);
  backend_.shutdown();
  kept.reset();  // the renderer already freed it: this must not free it again
  SUCCEED();
}

TEST_F(SdlBackendTest, ScreenshotIsThePresentedFrame) {
  start();
  drawFrame([](eng::Renderer& r) {
    Vec2 c[4];
    quad(Rect(0, 0, 360, 1280), c);
    r.drawColor(c, kGreen);
  });
  // Nothing has created the shots folder, so saving has to make it.
  ASSERT_TRUE(backend_.saveScreenshot(path("shots/frame.png")));
  SDL_Surface* loaded = IMG_Load(path("shots/frame.png").c_str());
  ASSERT_NE(loaded, nullptr);
  // A loaded PNG may come in another pixel layout, while pixelAt assumes four bytes per pixel in
  // RGBA order.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  EXPECT_EQ(rgba->w, 360);
  EXPECT_EQ(rgba->h, 640);
  EXPECT_TRUE(colorNear(pixelAt(rgba, 50, 300), kGreen));
  EXPECT_TRUE(colorNear(pixelAt(rgba, 300, 300), kBlack));
  SDL_FreeSurface(rgba);
}

TEST_F(SdlBackendTest, WaitsOutTheFrameIntervalWithoutDrifting) {
  start();
  eng::Clock& clock = backend_.clock();
  // The first call gives later waits a moment to count from, so the timing starts after it. The 12
  // waits that follow should add up to 12/60 = 0.2 s.
  backend_.waitForNextFrame(1.0 / 60);  // sets the beat
  const double t0 = clock.monotonicSeconds();
  for (int i = 0; i < 12; ++i) backend_.waitForNextFrame(1.0 / 60);
  const double took = clock.monotonicSeconds() - t0;
  EXPECT_GE(took, 0.19);  // 12 frames of 1/60 s, less a millisecond of rounding
  EXPECT_LT(took, 0.6);   // loose: a busy machine may oversleep, but not by whole seconds
}

// ---- input ----------------------------------------------------------------------------------

struct RecordingSink : eng::InputSink {
  // One line per callback in order of arrival, so a test can compare the whole sequence and also
  // notice extra events.
  std::vector<std::string> log;
  void touchBegan(int id, Vec2 p) override { add("began", id, p); }
  void touchMoved(int id, Vec2 p) override { add("moved", id, p); }
  void touchEnded(int id, Vec2 p) override { add("ended", id, p); }
  void backKey() override { log.push_back("back"); }
  void textInput(const std::string& t) override { log.push_back("text " + t); }
  void keyEdit(int key) override { log.push_back("key " + std::to_string(key)); }
  void appEvent(eng::AppEvent e) override { log.push_back("app " + std::to_string(static_cast<int>(e))); }
  void add(const char* what, int id, Vec2 p) {
    // Coordinates are cut to whole numbers to keep the expected strings short; the inputs in these
    // tests map to whole design points.
    log.push_back(std::string(what) + " " + std::to_string(id) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                  std::to_string(static_cast<int>(p.y)));
  }
};

void pushMouse(Uint32 type, int x, int y, bool held) {
  SDL_Event e{};
  e.type = type;
  // SDL_Event is a union, so each kind fills its own member. Motion tells which buttons are down
  // in a mask, so `held` matters there alone; a press or release names its button instead.
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = held ? SDL_BUTTON_LMASK : 0;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

void pushKey(SDL_Keycode key) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

void pushWindow(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  SDL_PushEvent(&e);
}

void pushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  // SDL gives finger positions as fractions of the window, 0 to 1 from the top left, not as
  // pixels.
  e.tfinger.x = x;
  e.tfinger.y = y;
  SDL_PushEvent(&e);
}

TEST_F(SdlBackendTest, MouseAndFingersBecomeTouchesInDesignSpace) {
  start();
  RecordingSink sink;
  pushMouse(SDL_MOUSEMOTION, 10, 10, false);  // hovering is no touch
  pushMouse(SDL_MOUSEBUTTONDOWN, 180, 320, true);
  pushMouse(SDL_MOUSEMOTION, 190, 300, true);
  pushMouse(SDL_MOUSEBUTTONUP, 200, 280, false);
  pushFinger(SDL_FINGERDOWN, 77, 0.25f, 0.75f);
  pushFinger(SDL_FINGERDOWN, 78, 0.5f, 0.5f);
  pushFinger(SDL_FINGERMOTION, 77, 0.5f, 0.75f);
  pushFinger(SDL_FINGERUP, 77, 0.5f, 0.75f);
  pushFinger(SDL_FINGERMOTION, 99, 0.5f, 0.5f);  // a finger that never went down
  pushFinger(SDL_FINGERDOWN, 79, 0.0f, 0.0f);    // takes the id the first finger freed
  backend_.pollInput(sink);
  // The mouse is touch 0 and fingers take the lowest free id from 1: finger 77 gets 1, 78 gets 2,
  // and 79 gets 1 again after 77 lifts. Pixel (190, 300) becomes (380, 1280 - 600) = (380, 680),
  // and finger (0.25, 0.75) becomes (180, 320). Hovering and the unknown finger 99 leave no entry.
  std::vector<std::string> want = {"began 0 360,640", "moved 0 380,680", "ended 0 400,720", "began 1 180,320",
                                   "began 2 360,640", "moved 1 360,320", "ended 1 360,320", "began 1 0,1280"};
  EXPECT_EQ(sink.log, want);
}

TEST_F(SdlBackendTest, KeysGoToTheBackKeyOrToTextEntry) {
  start();
  RecordingSink sink;
  pushKey(SDLK_ESCAPE);
  pushKey(SDLK_BACKSPACE);
  pushKey(SDLK_RETURN);  // nothing without an edit box
  backend_.pollInput(sink);
  // With no text entry active, Backspace acts as the back key just as Escape does.
  EXPECT_EQ(sink.log, (std::vector<std::string>{"back", "back"}));

  sink.log.clear();
  backend_.setTextInputActive(true);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  // The event holds its text in a small fixed buffer; this string takes four UTF-8 bytes and a
  // terminator.
  std::strcpy(t.text.text, "猫a");
  SDL_PushEvent(&t);
  pushKey(SDLK_BACKSPACE);
  pushKey(SDLK_RETURN);
  pushKey(SDLK_ESCAPE);
  backend_.pollInput(sink);
  // During text entry Backspace and Return arrive as edit keys 1 and 2, while Escape still means
  // back.
  EXPECT_EQ(sink.log, (std::vector<std::string>{"text 猫a", "key 1", "key 2", "back"}));

  sink.log.clear();
  backend_.setTextInputActive(false);
  // SDL_PushEvent copies the event, so the same one can be sent again. With text entry off it must
  // be ignored.
  SDL_PushEvent(&t);
  backend_.pollInput(sink);
  EXPECT_TRUE(sink.log.empty());
}

TEST_F(SdlBackendTest, WindowEventsBecomeAppEventsOnceEach) {
  start();
  RecordingSink sink;
  pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
  pushWindow(SDL_WINDOWEVENT_MINIMIZED);  // already in the background
  pushWindow(SDL_WINDOWEVENT_RESTORED);
  pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);  // already in the foreground
  SDL_Event e{};
  e.type = SDL_APP_WILLENTERBACKGROUND;
  SDL_PushEvent(&e);
  // Closing the window and SDL_QUIT are two reports of one wish to leave, and together they must
  // give a single Quit.
  pushWindow(SDL_WINDOWEVENT_CLOSE);
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  backend_.pollInput(sink);
  const auto bg = std::to_string(static_cast<int>(eng::AppEvent::EnterBackground));
  const auto fg = std::to_string(static_cast<int>(eng::AppEvent::EnterForeground));
  const auto quit = std::to_string(static_cast<int>(eng::AppEvent::Quit));
  EXPECT_EQ(sink.log, (std::vector<std::string>{"app " + bg, "app " + fg, "app " + bg, "app " + quit}));
}

// ---- sound ----------------------------------------------------------------------------------

// `seconds` of a quiet 440 Hz tone as a 16-bit stereo WAV.
void writeWav(const std::string& path, double seconds) {
  // A frame is two channels of two bytes, hence four bytes. Three seconds make 132300 frames and
  // 529200 bytes.
  const uint32_t rate = 44100, frames = static_cast<uint32_t>(rate * seconds), bytes = frames * 4;
  std::string b = "RIFF";
  auto le32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto le16 = [&b](uint16_t v) {
    b.push_back(static_cast<char>(v & 0xff));
    b.push_back(static_cast<char>(v >> 8));
  };
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data chunk's header make 36, plus the samples.
  le32(36 + bytes);
  b += "WAVEfmt ";
  le32(16);
  le16(1);
  le16(2);
  le32(rate);
  le32(rate * 4);
  le16(4);
  le16(16);
  b += "data";
  le32(bytes);
  for (uint32_t i = 0; i < frames; ++i) {
    auto s = static_cast<int16_t>(2000 * std::sin(i * 2 * M_PI * 440 / rate));
    // The same sample is written for the left and then the right channel.
    le16(static_cast<uint16_t>(s));
    le16(static_cast<uint16_t>(s));
  }
  std::ofstream(path, std::ios::binary) << b;
}

TEST(SdlAudioDeviceTest, AStaleHandleNeverStopsANewerSound) {
  // This test does not use the fixture, so it has to choose the silent drivers itself before
  // opening the device.
  sdltest::useOffscreenDrivers();
  const std::string dir = sdltest::makeTempDir("audio");
  eng::SdlAudioDevice dev;
  if (!dev.open()) GTEST_SKIP() << "no audio device, not even the dummy one";
  // Three seconds is long enough that the sound does not end by itself between playEffect and the
  // isEffectPlaying check.
  writeWav(dir + "/beep.wav", 3.0);
  std::ofstream(dir + "/bad.ogg", std::ios::binary) << "OggS but nothing after";

  dev.preloadEffect(dir + "/beep.wav");
  EXPECT_EQ(dev.cachedEffects(), 1u);
  const unsigned first = dev.playEffect(dir + "/beep.wav", false);
  ASSERT_GT(first, 0u);
  EXPECT_TRUE(dev.isEffectPlaying(first));
  dev.stopEffect(first);
  EXPECT_FALSE(dev.isEffectPlaying(first));

  const unsigned second = dev.playEffect(dir + "/beep.wav", true);  // likely on the freed channel
  ASSERT_GT(second, 0u);
  EXPECT_NE(second, first);
  // The first handle is out of date. If handles were bare channel numbers, this would cut off the
  // second sound when it reuses that channel.
  dev.stopEffect(first);
  EXPECT_TRUE(dev.isEffectPlaying(second));
  EXPECT_EQ(dev.cachedEffects(), 1u);  // played from the preloaded chunk

  // 0 means that nothing was started, both for a file that cannot be decoded and for one that does
  // not exist.
  EXPECT_EQ(dev.playEffect(dir + "/bad.ogg", false), 0u);
  EXPECT_EQ(dev.playEffect(dir + "/missing.ogg", false), 0u);
  dev.setEffectsVolume(0.5f);
  dev.pauseAllEffects();
  dev.resumeAllEffects();
  dev.stopAllEffects();
  EXPECT_FALSE(dev.isEffectPlaying(second));

  EXPECT_TRUE(dev.playMusic(dir + "/beep.wav", true));
  // These checks ask SDL_mixer directly instead of the device's own record. Mix_PlayingMusic stays
  // true while music is paused, so the pause has its own check.
  EXPECT_TRUE(Mix_PlayingMusic());
  dev.pauseMusic();
  EXPECT_TRUE(Mix_PausedMusic());
  dev.resumeMusic();
  dev.stopMusic();
  EXPECT_FALSE(Mix_PlayingMusic());
  EXPECT_FALSE(dev.playMusic(dir + "/missing.ogg", true));
  dev.unloadEffect(dir + "/beep.wav");
  // Zero also shows that the two failed loads above left nothing in the cache.
  EXPECT_EQ(dev.cachedEffects(), 0u);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

TEST_F(SdlBackendTest, FallsBackToSilenceWithoutASoundCard) {
  const char* before = getenv("SDL_AUDIODRIVER");
  // The value is copied because setenv may invalidate the pointer getenv returned; afterwards
  // `before` serves only to tell set from unset.
  const std::string saved = before ? before : "";
  // Overwriting is needed here, and the name survives start() because the offscreen helper leaves
  // a variable that is already set alone.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  start(360, 640, true);
  EXPECT_FALSE(backend_.hasMixer());
  // The silent device still hands out a handle above 0, even for a file that does not exist, so
  // callers see a sound that started.
  EXPECT_GT(backend_.audio().playEffect("x.ogg", false), 0u);
  // The environment belongs to the whole process, so it is put back for the tests that run later;
  // a variable that was not set is removed, not left empty.
  if (before) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
}

}  // namespace
