// The edit box drawn by the real SDL backend: a message longer than the box is on screen whole,
// and the cursor is drawn after the typed text and blinks. Saved as screenshots/editbox_*.png in
// the build tree for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "SdlTestSupport.h"
#include "eng/Director.h"
#include "eng/EditBox.h"
#include "eng/Engine.h"
#include "eng/LayerColor.h"
#include "sdl/SdlBackend.h"

using eng::Color4B;

namespace {

constexpr Color4B kPaper{250, 240, 220, 255};
constexpr Color4B kBoard{255, 255, 255, 255};
constexpr eng::Color3B kInk{51, 23, 0};

std::string cjkFontFile() {
  std::string out;
  if (FILE* p = popen("fc-match -f '%{file}' 'WenQuanYi Zen Hei' 2>/dev/null", "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

bool isInk(Color4B c) { return c.r < 150 && c.g < 120 && c.b < 100; }

class SdlEditBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sdltest::useOffscreenDrivers();
    dir_ = sdltest::makeTempDir("editbox");
    eng::EngineConfig cfg = sdltest::offscreenConfig(dir_, 720, 1280);
    ASSERT_TRUE(sdltest::writeSolidPng(dir_ + "/board.png", 60, 60, kBoard));
    const std::string font = cjkFontFile();
    ASSERT_FALSE(font.empty()) << "the CJK font is not installed (scripts/setup installs it)";
    std::ofstream(dir_ + "/fonts.txt") << "黑体=" << font << "\n";
    ASSERT_TRUE(eng::Engine::init(std::make_unique<eng::SdlBackend>(), cfg));
    backend_ = dynamic_cast<eng::SdlBackend*>(eng::Engine::backend());
    ASSERT_NE(backend_, nullptr);

    auto scene = eng::Scene::create();
    scene->addChild(eng::LayerColor::create(kPaper));
    box_ = eng::EditBox::create({300, 83}, "board.png");
    box_->setFont("黑体", 30);
    box_->setFontColor(kInk);
    box_->setPosition(360, 640);  // x 210..510, y 598.5..681.5
    scene->addChild(box_);
    eng::Director::getInstance()->runWithScene(scene);
  }
  void TearDown() override {
    if (frame_) SDL_FreeSurface(frame_);
    box_.reset();
    eng::Engine::shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void draw(float dt, const std::string& shotName) {
    eng::Director::getInstance()->mainLoop(dt);
    if (frame_) SDL_FreeSurface(frame_);
    frame_ = backend_->captureLastFrame();
    ASSERT_NE(frame_, nullptr);
    if (!shotName.empty()) {
      const std::string driver = SDL_GetCurrentVideoDriver();
      std::string shot = QUILLET_SCREENSHOT_DIR;
      shot.append("/").append(shotName);
      if (driver != "dummy") shot += "_" + driver;
      shot += ".png";
      EXPECT_TRUE(backend_->saveScreenshot(shot)) << shot;
    }
  }
  // Pixels of ink in a design rectangle (y up).
  int inkIn(float x0, float y0, float x1, float y1) const {
    int n = 0;
    for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
      for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x)
        n += isInk(sdltest::pixelAt(frame_, x, 1280 - y - 1));
    return n;
  }

  std::string dir_;
  eng::SdlBackend* backend_ = nullptr;
  eng::EditBoxPtr box_;
  SDL_Surface* frame_ = nullptr;
};

}  // namespace

TEST_F(SdlEditBoxTest, AMessageLongerThanTheBoxIsOnScreenWhole) {
  box_->setText("这个昵称已经有人用了，换一个吧");
  draw(1.0f / 60, "editbox_refusal");
  // Its first characters are there, at the left of the box, on an upper and a lower line.
  EXPECT_GT(inkIn(215, 641, 300, 680), 40);
  EXPECT_GT(inkIn(215, 600, 300, 640), 40);
  // Nothing spills out of the box.
  EXPECT_EQ(inkIn(100, 560, 209, 720) + inkIn(511, 560, 620, 720), 0);
}

TEST_F(SdlEditBoxTest, TheCursorStandsAfterTheTypedTextAndBlinks) {
  draw(1.0f / 60, "");
  box_->beginEditing();
  box_->typeText("abc");
  draw(1.0f / 60, "editbox_cursor");
  eng::Node* cursor = box_->getCursor();
  const float x = 210 + cursor->getPositionX();
  const int on = inkIn(x, 620, x + eng::EditBox::kCursorWidth, 660);
  EXPECT_GT(on, 20);
  // Half a second later it is off, then on again.
  draw(0.5f, "");
  EXPECT_EQ(inkIn(x, 620, x + eng::EditBox::kCursorWidth, 660), 0);
  draw(0.5f, "");
  EXPECT_EQ(inkIn(x, 620, x + eng::EditBox::kCursorWidth, 660), on);
  box_->endEditing();
  draw(1.0f / 60, "");
  EXPECT_EQ(inkIn(x, 620, x + eng::EditBox::kCursorWidth, 660), 0);
}
