// One fixed scene drawn by the real SDL backend off-screen, checked pixel by pixel and saved as
// screenshots/engine_scene.png in the build tree for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "SdlTestSupport.h"
#include "eng/ClippingNode.h"
#include "eng/Director.h"
#include "eng/Engine.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/LayerColor.h"
#include "eng/ProgressTimer.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "sdl/SdlBackend.h"

using eng::Color4B;
using eng::Vec2;
using sdltest::colorNear;

namespace {

constexpr Color4B kBackground{40, 40, 60, 255};
constexpr Color4B kRed{230, 40, 40, 255};
constexpr Color4B kGreen{40, 200, 60, 255};
constexpr Color4B kBlue{50, 80, 230, 255};
constexpr Color4B kWhite{255, 255, 255, 255};
constexpr Color4B kYellow{250, 220, 30, 255};
constexpr Color4B kMagenta{220, 40, 200, 255};
constexpr Color4B kCyan{40, 210, 220, 255};
constexpr Color4B kTeal{20, 140, 120, 255};
constexpr Color4B kOrange{240, 140, 20, 255};
constexpr Color4B kPurple{110, 50, 160, 255};
constexpr Color4B kBar{90, 230, 90, 255};

// Glyph i of the digit atlas is one flat colour, so a wrong glyph shows as a wrong colour.
Color4B digitColor(int i) { return {static_cast<uint8_t>(20 + i * 23), static_cast<uint8_t>(235 - i * 21), 150, 255}; }

std::string cjkFontFile() {
  std::string out;
  if (FILE* p = popen("fc-match -f '%{file}' 'WenQuanYi Zen Hei' 2>/dev/null", "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

class SdlSceneTest : public ::testing::Test {
 protected:
  // 800 x 1280: the design area at scale 1 with a 40-pixel bar on either side.
  static constexpr int kBarWidth = 40;

  void SetUp() override {
    sdltest::useOffscreenDrivers();
    dir_ = sdltest::makeTempDir("scene");
    eng::EngineConfig cfg = sdltest::offscreenConfig(dir_, 800, 1280);
    ASSERT_TRUE(eng::Engine::init(std::make_unique<eng::SdlBackend>(), cfg));
    backend_ = dynamic_cast<eng::SdlBackend*>(eng::Engine::backend());
    ASSERT_NE(backend_, nullptr);
  }
  void TearDown() override {
    if (frame_) SDL_FreeSurface(frame_);
    eng::Engine::shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string asset(const std::string& name) const { return dir_ + "/" + name; }
  // The colour on screen at a design point.
  Color4B at(float x, float y) const {
    return sdltest::pixelAt(frame_, kBarWidth + static_cast<int>(x), 1280 - static_cast<int>(y) - 1);
  }
  Color4B atWorld(const eng::Node& n, Vec2 local) const {
    Vec2 w = n.convertToWorldSpace(local);
    return at(w.x, w.y);
  }

  eng::SdlBackend* backend_ = nullptr;
  SDL_Surface* frame_ = nullptr;
  std::string dir_;
};

// Over a background colour `bg`, `c` at opacity `a` (0..255).
Color4B over(Color4B c, Color4B bg, int a) {
  auto mix = [a](int s, int d) { return static_cast<uint8_t>((s * a + d * (255 - a)) / 255); };
  return {mix(c.r, bg.r), mix(c.g, bg.g), mix(c.b, bg.b), 255};
}

TEST_F(SdlSceneTest, DrawsTheFixedSceneRight) {
  struct Square {
    const char* name;
    Color4B color;
  };
  for (auto [name, c] :
       {Square{"red.png", kRed}, Square{"green.png", kGreen}, Square{"blue.png", kBlue}, Square{"white.png", kWhite},
        Square{"yellow.png", kYellow}, Square{"magenta.png", kMagenta}, Square{"cyan.png", kCyan}}) {
    ASSERT_TRUE(sdltest::writeSolidPng(asset(name), 100, 100, c));
  }
  ASSERT_TRUE(sdltest::writeSolidPng(asset("teal.png"), 400, 400, kTeal));
  ASSERT_TRUE(sdltest::writeSolidPng(asset("bar.png"), 300, 40, kBar));
  {  // A 30 x 30 frame: a 10-pixel orange border round a purple middle.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, 30, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, kOrange.r, kOrange.g, kOrange.b, 255));
    SDL_Rect mid{10, 10, 10, 10};
    SDL_FillRect(s, &mid, SDL_MapRGBA(s->format, kPurple.r, kPurple.g, kPurple.b, 255));
    ASSERT_EQ(IMG_SavePNG(s, asset("panel.png").c_str()), 0);
    SDL_FreeSurface(s);
  }
  {  // Digits 0-9, 20 x 30 each, in one row.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 200, 30, 32, SDL_PIXELFORMAT_RGBA32);
    for (int i = 0; i < 10; ++i) {
      SDL_Rect g{i * 20, 0, 20, 30};
      Color4B c = digitColor(i);
      SDL_FillRect(s, &g, SDL_MapRGBA(s->format, c.r, c.g, c.b, 255));
    }
    ASSERT_EQ(IMG_SavePNG(s, asset("digits.png").c_str()), 0);
    SDL_FreeSurface(s);
  }
  const std::string font = cjkFontFile();
  ASSERT_FALSE(font.empty()) << "the CJK font is not installed (scripts/setup installs it)";
  std::ofstream(asset("fonts.txt")) << "黑体=" << font << "\n";

  auto scene = eng::Scene::create();
  scene->addChild(eng::LayerColor::create(kBackground), -10);

  auto sprite = [&](const char* file, Vec2 pos, Vec2 anchor, int z = 0) {
    auto s = eng::Sprite::create(file);
    s->setAnchorPoint(anchor);
    s->setPosition(pos);
    scene->addChild(s, z);
    return s;
  };
  // Anchors and scales: centred; lower-left and one and a half times as big.
  auto red = sprite("red.png", {120, 1100}, {0.5f, 0.5f});
  auto green = sprite("green.png", {250, 1050}, {0, 0});
  green->setScale(1.5f);
  // Turned 45 degrees clockwise about its top-right corner, inside a parent that moves it.
  auto holder = eng::Node::create();
  holder->setPosition(100, 0);
  scene->addChild(holder);
  auto blue = eng::Sprite::create("blue.png");
  blue->setAnchorPoint({1, 1});
  blue->setPosition(500, 1200);
  blue->setRotation(45);
  holder->addChild(blue);
  // Z-order beats insertion: magenta goes in first but sits above cyan.
  sprite("magenta.png", {450, 800}, {0, 0}, 5);
  sprite("cyan.png", {510, 860}, {0, 0}, 1);
  // Half opacity over white and over the background.
  auto white = sprite("white.png", {80, 800}, {0, 0});
  white->setScale(2.0f, 1.2f);
  auto yellow = sprite("yellow.png", {180, 800}, {0, 0}, 1);
  yellow->setScale(2.0f, 1.2f);
  yellow->setOpacity(128);
  // Colour: a white picture tinted orange.
  auto tinted = sprite("white.png", {650, 650}, {0.5f, 0.5f});
  tinted->setScale(0.6f);
  tinted->setColor({kOrange.r, kOrange.g, kOrange.b});
  // Nine-slice: a 30-pixel frame stretched to 300 x 100 keeps 10-pixel borders.
  auto panel = eng::Scale9Sprite::create("panel.png", eng::Rect(10, 10, 10, 10));
  panel->setContentSize({300, 100});
  panel->setPosition(360, 650);
  scene->addChild(panel);
  // A 200 x 150 window onto a 400 x 400 picture.
  auto clip = eng::ClippingNode::create(eng::Rect(0, 0, 200, 150));
  clip->setPosition(60, 380);
  auto big = eng::Sprite::create("teal.png");
  big->setAnchorPoint({0, 0});
  big->setPosition(-100, -100);
  clip->addChild(big);
  scene->addChild(clip);
  // A bar filled halfway from the left.
  auto bar = eng::ProgressTimer::create(eng::Sprite::create("bar.png"));
  bar->setPercentage(50);
  bar->setPosition(360, 250);
  scene->addChild(bar);
  // Text: a TrueType label in the CJK font and a glyph-atlas number.
  auto label = eng::Label::create("开始游戏", "黑体", 48);
  label->setPosition(250, 120);
  scene->addChild(label);
  auto number = eng::LabelAtlas::create("407", "digits.png", 20, 30, '0');
  number->setAnchorPoint({0, 0});
  number->setPosition(560, 100);
  scene->addChild(number);

  auto* director = eng::Director::getInstance();
  director->runWithScene(scene);
  director->mainLoop(1.0f / 60);
  frame_ = backend_->captureLastFrame();
  ASSERT_NE(frame_, nullptr);
  ASSERT_EQ(frame_->w, 800);
  // The suite also runs on the EGL offscreen driver (a GPU renderer): its picture goes beside.
  const std::string driver = SDL_GetCurrentVideoDriver();
  const std::string shot = std::string(QUILLET_SCREENSHOT_DIR) +
                           (driver == "dummy" ? "/engine_scene.png" : "/engine_scene_" + driver + ".png");
  EXPECT_TRUE(backend_->saveScreenshot(shot)) << shot;

  // The letter-box bars stay black; the design area starts with the background.
  EXPECT_TRUE(colorNear(sdltest::pixelAt(frame_, 20, 640), {0, 0, 0, 255}));
  EXPECT_TRUE(colorNear(sdltest::pixelAt(frame_, 780, 640), {0, 0, 0, 255}));
  EXPECT_TRUE(colorNear(at(5, 640), kBackground));

  // Centred anchor: 70..170 x 1050..1150.
  EXPECT_TRUE(colorNear(at(75, 1055), kRed));
  EXPECT_TRUE(colorNear(at(165, 1145), kRed));
  EXPECT_TRUE(colorNear(at(60, 1100), kBackground));
  // Lower-left anchor at 1.5x: 250..400 x 1050..1200.
  EXPECT_TRUE(colorNear(at(395, 1195), kGreen));
  EXPECT_TRUE(colorNear(at(405, 1100), kBackground));
  // The turned square: its centre lands 70.7 left of the corner at (600, 1200); a point inside
  // the upright square but outside the diamond shows the background.
  EXPECT_TRUE(colorNear(at(529, 1200), kBlue));
  EXPECT_TRUE(colorNear(at(529, 1255), kBlue));
  EXPECT_TRUE(colorNear(at(590, 1110), kBackground));
  EXPECT_TRUE(colorNear(atWorld(*blue, {50, 50}), kBlue));
  EXPECT_TRUE(colorNear(atWorld(*blue, {95, 5}), kBlue));
  // Z-order: the overlap of magenta (z 5) and cyan (z 1) is magenta.
  EXPECT_TRUE(colorNear(at(540, 890), kMagenta));
  EXPECT_TRUE(colorNear(at(600, 950), kCyan));
  // Half-opacity yellow over white, and over the background.
  EXPECT_TRUE(colorNear(at(230, 860), over(kYellow, kWhite, 128), 8));
  EXPECT_TRUE(colorNear(at(340, 860), over(kYellow, kBackground, 128), 8));
  EXPECT_TRUE(colorNear(at(120, 860), kWhite));
  EXPECT_TRUE(colorNear(at(625, 625), kOrange));
  EXPECT_TRUE(colorNear(at(675, 675), kOrange));
  EXPECT_TRUE(colorNear(at(615, 650), kBackground));
  // Nine-slice over 210..510 x 600..700: 10-pixel borders, corners included, purple inside.
  EXPECT_TRUE(colorNear(at(214, 604), kOrange));
  EXPECT_TRUE(colorNear(at(360, 695), kOrange));
  EXPECT_TRUE(colorNear(at(505, 650), kOrange));
  EXPECT_TRUE(colorNear(at(360, 685), kPurple));
  EXPECT_TRUE(colorNear(at(225, 650), kPurple));
  EXPECT_TRUE(colorNear(at(360, 650), kPurple));
  // The clip shows 60..260 x 380..530 of a picture that reaches from -40 to 360 and 280 to 680.
  EXPECT_TRUE(colorNear(at(65, 385), kTeal));
  EXPECT_TRUE(colorNear(at(255, 525), kTeal));
  EXPECT_TRUE(colorNear(at(300, 450), kBackground));
  EXPECT_TRUE(colorNear(at(150, 560), kBackground));
  EXPECT_TRUE(colorNear(at(150, 350), kBackground));
  // The bar spans 210..510 x 230..270 and is filled up to 360.
  EXPECT_TRUE(colorNear(at(215, 250), kBar));
  EXPECT_TRUE(colorNear(at(355, 250), kBar));
  EXPECT_TRUE(colorNear(at(365, 250), kBackground));
  EXPECT_TRUE(colorNear(at(500, 250), kBackground));
  // "407" from the atlas: 560..620 x 100..130, one glyph colour per digit.
  EXPECT_TRUE(colorNear(at(570, 115), digitColor(4)));
  EXPECT_TRUE(colorNear(at(590, 115), digitColor(0)));
  EXPECT_TRUE(colorNear(at(610, 115), digitColor(7)));
  EXPECT_TRUE(colorNear(at(625, 115), kBackground));

  // The label: four glyphs of a 48-point font, white ink inside its box and nowhere else.
  const eng::Rect box = label->worldBoundingBox();
  EXPECT_GT(box.size.width, 150);
  EXPECT_LT(box.size.width, 260);
  int ink = 0, strayInk = 0;
  for (int y = 60; y < 180; ++y) {
    for (int x = 100; x < 400; ++x) {
      Color4B c = at(static_cast<float>(x), static_cast<float>(y));
      if (c.r > 200 && c.g > 200 && c.b > 200) {
        (box.containsPoint({static_cast<float>(x), static_cast<float>(y)}) ? ink : strayInk)++;
      }
    }
  }
  EXPECT_GT(ink, 800);
  EXPECT_EQ(strayInk, 0);
  EXPECT_GT(backend_->renderer().drawCount(), 12u);
}

TEST_F(SdlSceneTest, AFadeDarkensTheOldSceneThenRevealsTheNewOne) {
  auto scene = [](Color4B c) {
    auto s = eng::Scene::create();
    s->addChild(eng::LayerColor::create(c));
    return s;
  };
  auto* director = eng::Director::getInstance();
  director->runWithScene(scene(kWhite));
  director->mainLoop(1.0f / 60);
  director->replaceSceneWithFade(scene(kBlue), 0.5f);
  auto shot = [&] {
    director->mainLoop(0.125f);
    if (frame_) SDL_FreeSurface(frame_);
    frame_ = backend_->captureLastFrame();
    return at(360, 640);
  };
  EXPECT_TRUE(colorNear(shot(), {128, 128, 128, 255}, 10));  // half way to black
  EXPECT_TRUE(colorNear(shot(), {0, 0, 0, 255}, 10));
  EXPECT_TRUE(colorNear(shot(), {25, 40, 115, 255}, 10));  // half way back, now the new scene
  EXPECT_TRUE(colorNear(shot(), kBlue));
  EXPECT_FALSE(director->isInTransition());
}

TEST_F(SdlSceneTest, TouchesAndDrawingShareTheDirectorsLetterBox) {
  SDL_SetWindowSize(backend_->window(), 500, 1000);  // taller than 9:16
  sdltest::IgnoreInput sink;
  backend_->pollInput(sink);
  auto* director = eng::Director::getInstance();
  ASSERT_EQ(backend_->frameSize(), eng::Size(500, 1000));
  EXPECT_FLOAT_EQ(director->getViewScale(), 500.0f / 720);
  for (Vec2 p : {Vec2(0, 0), Vec2(250, 500), Vec2(499, 999), Vec2(17, 300)}) {
    Vec2 a = backend_->pixelsToDesign(p), b = director->frameToDesign(p);
    EXPECT_NEAR(a.x, b.x, 1e-3);
    EXPECT_NEAR(a.y, b.y, 1e-3);
  }
  // A corner sprite at the design area's top left lands right under the upper bar.
  ASSERT_TRUE(sdltest::writeSolidPng(asset("red.png"), 72, 72, kRed));
  auto s = eng::Scene::create();
  auto red = eng::Sprite::create("red.png");
  red->setAnchorPoint({0, 1});
  red->setPosition(0, 1280);
  s->addChild(red);
  director->runWithScene(s);
  director->mainLoop(1.0f / 60);
  frame_ = backend_->captureLastFrame();
  const int barHeight = static_cast<int>((1000 - 1280 * 500.0f / 720) / 2);  // 55
  EXPECT_TRUE(colorNear(sdltest::pixelAt(frame_, 10, barHeight - 3), {0, 0, 0, 255}));
  EXPECT_TRUE(colorNear(sdltest::pixelAt(frame_, 10, barHeight + 3), kRed));
  EXPECT_TRUE(colorNear(sdltest::pixelAt(frame_, 45, barHeight + 45), kRed));
  EXPECT_TRUE(colorNear(sdltest::pixelAt(frame_, 55, barHeight + 55), {0, 0, 0, 255}));
}

}  // namespace
