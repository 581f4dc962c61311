// Two-state buttons: the pressed picture's wobble about the button's middle, presses reaching the
// owner with the button, and the on/off switch.
#include <gtest/gtest.h>

#include "AppHarness.h"
#include "GameTestSupport.h"
#include "eng/Director.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "headless/HeadlessBackend.h"
#include "ui/STBButton.h"

namespace {

// Each case gets a bare scene with one menu, and the buttons hang on that menu so that touches can
// reach them.
class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nothing is launched, so a scene has to be running before app.scene() can take the menu.
    app.director().runWithScene(eng::Scene::create());
    app.frame();
    menu = eng::Menu::create();
    app.scene()->addChild(menu);
  }
  // The menu shares ownership of the button, so the raw pointer returned stays valid after the
  // caller's temporary is gone.
  STBButton* add(const STBButtonPtr& b, int tag) {
    menu->addChild(b, 0, tag);
    return b.get();
  }
  // The cast is unchecked: the node must be a sprite. The reference is only good while that sprite
  // lives.
  static const std::string& pictureOf(eng::Node* n) { return static_cast<eng::Sprite*>(n)->getPictureName(); }

  // Declared before the menu, so it is destroyed after it.
  AppHarness app{AppHarness::Options{.launch = false}};
  eng::MenuPtr menu;
};

TEST_F(Buttons, PressedPictureWobblesAboutTheMiddleEvenWithOneFrameForBoth) {
  auto* b = add(STBButton::create("h_sure_off.png", "h_sure_off.png", {360, 640}, nullptr), 10);
  eng::Node* normal = b->getNormalImage();
  eng::Node* pressed = b->getSelectedImage();
  // One file for both states must still give two nodes, or the wobble would move the normal
  // picture too.
  ASSERT_NE(normal, pressed);
  EXPECT_EQ(pictureOf(normal), "h_sure_off.png");
  EXPECT_EQ(pictureOf(pressed), "h_sure_off.png");
  ASSERT_GT(b->getContentSize().width, 0);
  // Scaling works about the anchor, so a middle anchor placed at half the button's size keeps the
  // wobble centred.
  EXPECT_EQ(pressed->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
  EXPECT_EQ(pressed->getPosition(), eng::Vec2(b->getContentSize().width / 2, b->getContentSize().height / 2));
  EXPECT_EQ(normal->getAnchorPoint(), eng::Vec2(0, 0));

  // 1.1 x 0.9 at 0.3 s, 0.9 x 1.1 at 0.6 s, and round again.
  struct Step {
    // The time since the step before, not since the start: four steps of 0.3 s make 1.2 s, two
    // full rounds.
    double seconds;
    float sx, sy;
  };
  for (Step s : {Step{0.3, 1.1f, 0.9f}, Step{0.3, 0.9f, 1.1f}, Step{0.3, 1.1f, 0.9f}, Step{0.3, 0.9f, 1.1f}}) {
    app.advance(s.seconds);
    EXPECT_NEAR(pressed->getScaleX(), s.sx, 1e-3);
    EXPECT_NEAR(pressed->getScaleY(), s.sy, 1e-3);
  }
  // The picture that is not pressed stays still.
  EXPECT_EQ(normal->getScaleX(), 1);
  EXPECT_EQ(normal->getScaleY(), 1);
}

TEST_F(Buttons, HoldingShowsThePressedPictureAndReleaseCallsTheOwnerWithTheButton) {
  STBButton* pressedWith = nullptr;
  int presses = 0;
  auto* b = add(STBButton::create("h_sure_off.png", "x_CancelDown.png", {200, 300},
                                  [&](STBButton* which) {
                                    pressedWith = which;
                                    ++presses;
                                  }),
                42);
  EXPECT_EQ(b->getPosition(), eng::Vec2(200, 300));
  const eng::Rect r = b->worldBoundingBox();
  const eng::Vec2 mid{r.midX(), r.midY()};
  // The finger goes down and up in separate frames, so the held state can be seen in between.
  app.backend().queue(finger(eng::ScriptedInput::Began, mid));
  app.frame();
  EXPECT_TRUE(b->getSelectedImage()->isVisible());
  EXPECT_FALSE(b->getNormalImage()->isVisible());
  // Touching down alone must not call the owner.
  EXPECT_EQ(presses, 0);
  app.backend().queue(finger(eng::ScriptedInput::Ended, mid));
  app.frame();
  EXPECT_EQ(presses, 1);
  // Fatal, because the next line reads the tag through this pointer.
  ASSERT_EQ(pressedWith, b);
  EXPECT_EQ(pressedWith->getTag(), 42);
  EXPECT_TRUE(b->getNormalImage()->isVisible());
}

TEST_F(Buttons, SwitchStartsOnAndFlipsOnlyWhenTold) {
  int presses = 0;
  auto* s =
      add(STBButton::createChangeButton("w_yyon.png", "w_yyoff.png", {360, 640}, [&](STBButton*) { ++presses; }), 5);
  // Fetches both pictures anew on each call, since changeImage may put other nodes in their place.
  auto showing = [&] { return std::make_pair(pictureOf(s->getNormalImage()), pictureOf(s->getSelectedImage())); };
  EXPECT_TRUE(s->isOn());
  // Both states show the same file, so holding the switch does not look like flipping it.
  EXPECT_EQ(showing(), std::make_pair(std::string("w_yyon.png"), std::string("w_yyon.png")));

  app.tap(s);
  EXPECT_EQ(presses, 1);
  // The press only reports to the owner, and the state moves when changeImage is called.
  EXPECT_TRUE(s->isOn()) << "the owner flips the switch, not the press";

  s->changeImage();
  EXPECT_FALSE(s->isOn());
  EXPECT_EQ(showing(), std::make_pair(std::string("w_yyoff.png"), std::string("w_yyoff.png")));
  s->changeImage();
  EXPECT_TRUE(s->isOn());
  EXPECT_EQ(showing(), std::make_pair(std::string("w_yyon.png"), std::string("w_yyon.png")));
  // Only the current pictures hang on the button.
  EXPECT_EQ(s->getChildrenCount(), 2u);
  // After two flips the switch must still take touches and call the same owner.
  app.tap(s);
  EXPECT_EQ(presses, 2);
}

}  // namespace
