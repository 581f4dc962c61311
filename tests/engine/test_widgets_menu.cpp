// Menus as touch handlers: priorities against layers, what makes a menu deaf, and when a press
// fires.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "WidgetTestSupport.h"
#include "eng/Layer.h"
#include "eng/Menu.h"
#include "eng/MenuItemImage.h"
#include "eng/MenuItemLabel.h"
#include "eng/MenuItemSprite.h"
#include "eng/Sprite.h"
#include "eng/Touch.h"

namespace {

using eng::Vec2;

using engtest::ProbeLayer;

// Both items report into one list: each callback appends its tag, so `fired` holds 1 for a press
// on a and 2 for a press on b, in the order they fired. The callbacks capture the fixture, not the
// items.
class MenuTest : public engtest::EngineFixture {
 protected:
  // A menu at the origin with two 100 x 60 items centred at (200, 300) and (400, 300).
  void SetUp() override {
    EngineFixture::SetUp();
    menu = eng::Menu::create();
    a = eng::MenuItem::create([this](eng::MenuItem* item) { fired.push_back(item->getTag()); });
    b = eng::MenuItem::create([this](eng::MenuItem* item) { fired.push_back(item->getTag()); });
    // The tuples copy the shared pointers, so the loop configures the same nodes that a and b
    // hold. Item a ends up covering x 150..250 and y 270..330, item b x 350..450 over the same
    // height; the touch points below rely on these ranges.
    for (auto& [item, x, tag] : {std::tuple{a, 200.f, 1}, std::tuple{b, 400.f, 2}}) {
      item->setContentSize({100, 60});
      item->setPosition(x, 300);
      menu->addChild(item, 0, tag);
    }
    scene()->addChild(menu);
  }
  // Returns the layer so that a test can read its touch counts and take it off the scene again.
  std::shared_ptr<ProbeLayer> addLayer(int priority, bool takes) {
    auto layer = eng::create<ProbeLayer>();
    layer->takes = takes;
    layer->setTouchPriority(priority);
    layer->setTouchEnabled(true);
    scene()->addChild(layer);
    return layer;
  }
  eng::MenuPtr menu;
  eng::MenuItemPtr a, b;
  std::vector<int> fired;
};

TEST_F(MenuTest, DefaultsPlaceTheMenuAtTheOriginOverTheDesignArea) {
  EXPECT_EQ(menu->getPosition(), Vec2(0, 0));
  EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
  EXPECT_EQ(menu->getContentSize(), eng::Size(720, 1280));
  EXPECT_EQ(menu->getTouchPriority(), -128);
  EXPECT_TRUE(menu->isCascadeOpacityEnabled());
  // Asks the dispatcher as well as the menu, because touch order follows the registration and not
  // the menu's own getter.
  EXPECT_EQ(director_->getTouchDispatcher().getPriority(menu.get()), -128);
}

TEST_F(MenuTest, PriorityDecidesBetweenTheMenuAndSwallowingLayers) {
  // Lower numbers run first. -129 and -127 sit one step either side of the menu's -128, so they
  // pin the exact boundary.
  struct Case {
    int layerPriority;
    bool expectFired;
    int expectLayerBegan;
  };
  // -130 runs first and swallows; 0 runs after the menu, which swallows touches on items.
  for (const Case& c : {Case{-130, false, 1}, Case{0, true, 0}, Case{-127, true, 0}, Case{-129, false, 1}}) {
    SCOPED_TRACE(c.layerPriority);
    // The menu lives through all four cases, so presses from an earlier case would otherwise still
    // be in the list.
    fired.clear();
    auto layer = addLayer(c.layerPriority, true);
    tap({200, 300});
    EXPECT_EQ(fired, c.expectFired ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_EQ(layer->began, c.expectLayerBegan);
    // A layer left behind would disturb the next case: the one at -130 would swallow the tap that
    // is expected to fire a with the layer at 0.
    layer->removeFromParent();
  }
}

TEST_F(MenuTest, TouchOnEmptySpaceIsLeftForHandlersBelow) {
  // At priority 0 the layer comes after the menu, so it counts a touch only if the menu declined
  // it.
  auto layer = addLayer(0, true);
  tap({600, 900});
  EXPECT_EQ(layer->began, 1);
  EXPECT_EQ(layer->ended, 1);
  EXPECT_TRUE(fired.empty());
}

TEST_F(MenuTest, DeafMenusLetTheTouchThrough) {
  struct Case {
    const char* name;
    std::function<void()> make;
  };
  // The lambdas read menu and a through the fixture when they run, so each acts on the nodes built
  // by the latest SetUp and not on those present when the table was made.
  const Case cases[] = {
      {"invisible menu", [this] { menu->setVisible(false); }},
      {"invisible parent",
       [this] {
         auto parent = eng::Node::create();
         menu->removeFromParentAndCleanup(false);
         parent->addChild(menu);
         scene()->addChild(parent);
         parent->setVisible(false);
       }},
      {"disabled menu", [this] { menu->setEnabled(false); }},
      {"disabled item", [this] { a->setEnabled(false); }},
      {"invisible item", [this] { a->setVisible(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case spoils the menu or an item in its own way, so the whole stage is rebuilt before
    // the next one.
    TearDown();
    SetUp();
    auto layer = addLayer(0, true);
    c.make();
    tap({200, 300});
    EXPECT_TRUE(fired.empty());
    // An empty `fired` is not enough: a menu that claimed the touch and then did nothing would
    // pass that check but leave this count at 0.
    EXPECT_EQ(layer->began, 1);
  }
}

TEST_F(MenuTest, FiresOnlyWhenReleasedOnTheItemItWentDownOn) {
  // Down on a, up on b: nothing, though the finger was over b at the end.
  touchDown({200, 300});
  touchMove({400, 300});
  EXPECT_FALSE(a->isSelected());
  EXPECT_TRUE(b->isSelected());
  // Selection follows the finger, while firing depends on where the press began. Here b is
  // highlighted and still must not fire on release.
  EXPECT_EQ(menu->getSelectedItem(), b.get());
  touchUp({400, 300});
  EXPECT_TRUE(fired.empty());
  EXPECT_FALSE(b->isSelected());

  // Down on a, off into empty space, back onto a: fires a once.
  touchDown({200, 300});
  EXPECT_TRUE(a->isSelected());
  touchMove({200, 600});
  EXPECT_FALSE(a->isSelected());
  EXPECT_EQ(menu->getSelectedItem(), nullptr);
  // Ten units off the centre is still inside a, so coming back need not hit the point first
  // pressed.
  touchMove({210, 310});
  EXPECT_TRUE(a->isSelected());
  touchUp({210, 310});
  EXPECT_EQ(fired, std::vector<int>{1});
  EXPECT_FALSE(a->isSelected());

  // Down on a, released off it: nothing.
  fired.clear();
  touchDown({200, 300});
  // No move precedes this release, so a is still selected when the finger lifts; the release point
  // itself has to be tested.
  touchUp({200, 700});
  EXPECT_TRUE(fired.empty());

  // Down on empty space, dragged onto a: the menu never took the touch.
  touchDown({200, 700});
  touchMove({200, 300});
  touchUp({200, 300});
  EXPECT_TRUE(fired.empty());
  EXPECT_FALSE(a->isSelected());
}

TEST_F(MenuTest, ItemDisabledOrMenuDisabledWhileHeldDoesNotFire) {
  touchDown({200, 300});
  a->setEnabled(false);
  touchUp({200, 300});
  EXPECT_TRUE(fired.empty());

  // Without this the second half would prove nothing, as a disabled item ignores the press anyway.
  a->setEnabled(true);
  touchDown({200, 300});
  menu->setEnabled(false);
  touchUp({200, 300});
  EXPECT_TRUE(fired.empty());
  EXPECT_FALSE(a->isSelected());
}

TEST_F(MenuTest, CancelledTouchUnselectsWithoutFiring) {
  touchDown({200, 300});
  director_->getTouchDispatcher().touchesCancelled(0, {200, 300});
  EXPECT_TRUE(fired.empty());
  EXPECT_FALSE(a->isSelected());
  EXPECT_FALSE(menu->isTracking());
}

// Touch points arrive in screen coordinates and have to be converted to the menu's space. With the
// menu at (100, 50), a tap at (200, 300) becomes (100, 250), which misses a, and (300, 350)
// becomes (200, 300), its centre.
TEST_F(MenuTest, HitTestUsesTheMenuSpaceAndTheTopmostItem) {
  // Moving and scaling the menu moves its items' touch areas with it.
  menu->setPosition(100, 50);
  tap({200, 300});  // now empty: a is at (300, 350) on screen
  EXPECT_TRUE(fired.empty());
  tap({300, 350});
  EXPECT_EQ(fired, std::vector<int>{1});

  // Two overlapping items: the one drawn on top takes the touch.
  fired.clear();
  menu->setPosition(0, 0);
  // b now covers x 170..270 and a still 150..250, so the tap at x = 240 lies inside both.
  b->setPosition(220, 300);
  menu->reorderChild(b.get(), 5);
  tap({240, 300});
  EXPECT_EQ(fired, std::vector<int>{2});
}

TEST_F(MenuTest, PriorityCanChangeWhileOnScreen) {
  // At -129 this layer would run before the menu and swallow the tap; the change to -130 has to
  // reorder a handler that is already registered.
  auto layer = addLayer(-129, true);
  menu->setHandlerPriority(-130);
  EXPECT_EQ(director_->getTouchDispatcher().getPriority(menu.get()), -130);
  tap({200, 300});
  EXPECT_EQ(fired, std::vector<int>{1});
  EXPECT_EQ(layer->began, 0);
}

TEST_F(MenuTest, RegistrationFollowsTheStage) {
  auto& dispatcher = director_->getTouchDispatcher();
  EXPECT_TRUE(dispatcher.isRegistered(menu.get()));
  // The fixture's pointer keeps the menu alive off the stage, so it can be added again below.
  menu->removeFromParentAndCleanup(false);
  EXPECT_FALSE(dispatcher.isRegistered(menu.get()));
  scene()->addChild(menu);
  EXPECT_TRUE(dispatcher.isRegistered(menu.get()));
  menu->removeFromParent();
  EXPECT_FALSE(dispatcher.isRegistered(menu.get()));
}

TEST_F(MenuTest, CallbackMayRemoveTheMenuItFiredFrom) {
  // Kept only as a key for the lookup at the end; the menu may be gone by then, so it must not be
  // dereferenced.
  eng::Menu* raw = menu.get();
  // The callback drops the scene's and the fixture's references to the menu and the fixture's own
  // to a, while a's callback is still running. Whatever keeps them alive until it returns has to
  // come from the engine. Nothing in the callback runs after a.reset().
  a->setCallback([this](eng::MenuItem*) {
    fired.push_back(1);
    menu->removeFromParent();
    menu.reset();
    a.reset();
  });
  tap({200, 300});
  EXPECT_EQ(fired, std::vector<int>{1});
  EXPECT_FALSE(director_->getTouchDispatcher().isRegistered(raw));
  // Runs one more frame so that anything still pointing at the removed menu would show up here.
  frame();
}

TEST_F(MenuTest, AlignmentStacksItemsAroundTheOrigin) {
  b->setContentSize({100, 40});
  menu->alignItemsVertically(10);
  // Heights 60 and 40 with 10 between: 110 in all, from +55 down to -55.
  EXPECT_FLOAT_EQ(a->getPositionY(), 25);
  // From the top edge at +55, a takes 60, so its centre is at 25; the gap of 10 and half of b's 40
  // put b at 55 - 60 - 10 - 20 = -35.
  EXPECT_FLOAT_EQ(b->getPositionY(), -35);
  EXPECT_FLOAT_EQ(a->getPositionX(), 0);
  menu->alignItemsHorizontally(20);
  // Two widths of 100 and a gap of 20 make 220, from -110 to 110, which puts the centres at -60
  // and 60. The other axis goes back to 0, undoing the vertical layout.
  EXPECT_FLOAT_EQ(a->getPositionX(), -60);
  EXPECT_FLOAT_EQ(b->getPositionX(), 60);
  EXPECT_FLOAT_EQ(b->getPositionY(), 0);
}

class MenuItemSpriteTest : public engtest::EngineFixture {};

TEST_F(MenuItemSpriteTest, ShowsThePictureOfItsState) {
  writePng("normal.png", 120, 80);
  writePng("pressed.png", 130, 90);
  writePng("off.png", 120, 80);
  int presses = 0;
  auto item = eng::MenuItemImage::create("normal.png", "pressed.png", "off.png", [&](eng::MenuItem*) { ++presses; });
  ASSERT_TRUE(item);
  // The size comes from the normal picture; the pressed one is 130 x 90 and does not count.
  EXPECT_EQ(item->getContentSize(), eng::Size(120, 80));
  EXPECT_EQ(item->getNormalImage()->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(item->getSelectedImage()->getPosition(), Vec2(0, 0));
  // Lists every visible picture, so comparing with a single letter also proves that the other two
  // are hidden.
  auto shown = [&] {
    std::string s;
    if (item->getNormalImage()->isVisible()) s += "n";
    if (item->getSelectedImage()->isVisible()) s += "s";
    if (item->getDisabledImage()->isVisible()) s += "d";
    return s;
  };
  EXPECT_EQ(shown(), "n");
  item->setPosition(300, 300);
  auto menu = eng::Menu::create({item});
  scene()->addChild(menu);
  touchDown({300, 300});
  EXPECT_EQ(shown(), "s");
  touchUp({300, 300});
  EXPECT_EQ(shown(), "n");
  EXPECT_EQ(presses, 1);
  item->setEnabled(false);
  EXPECT_EQ(shown(), "d");
  tap({300, 300});
  EXPECT_EQ(presses, 1);

  // Replacing the normal picture resizes the item; the old picture leaves it.
  item->setEnabled(true);
  // Uses the 130 x 90 file because its size differs from the current 120 x 80, which makes the
  // resize visible.
  auto bigger = eng::Sprite::create("pressed.png");
  item->setNormalImage(bigger);
  EXPECT_EQ(item->getContentSize(), eng::Size(130, 90));
  // The new normal picture, the pressed one and the disabled one; a fourth child would mean the
  // old picture had stayed.
  EXPECT_EQ(item->getChildrenCount(), 3u);
  EXPECT_EQ(shown(), "n");
}

TEST_F(MenuItemSpriteTest, MissingPicturesGiveAnEmptyItemAndNoDisabledPictureKeepsTheNormalOne) {
  writePng("normal.png", 50, 50);
  // A picture that fails to load does not make create fail: the item exists with whatever pictures
  // it could get.
  auto item = eng::MenuItemImage::create("normal.png", "absent.png");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->getDisabledImage(), nullptr);
  item->setEnabled(false);
  EXPECT_TRUE(item->getNormalImage()->isVisible());
  auto empty = eng::MenuItemImage::create("none.png", "none.png");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->getContentSize(), eng::Size(0, 0));
}

TEST_F(MenuItemSpriteTest, SamePictureForTwoStatesStaysOnTheItem) {
  writePng("one.png", 40, 40);
  auto pic = eng::Sprite::create("one.png");
  auto item = eng::MenuItemSprite::create(pic, pic);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->getChildrenCount(), 1u);
  // The shared picture gives up the selected role but still serves as the normal one, so replacing
  // it here must not detach it from the item.
  item->setSelectedImage(eng::Sprite::create("one.png"));
  EXPECT_EQ(item->getChildrenCount(), 2u);
  EXPECT_EQ(pic->getParent(), item.get());
}

TEST_F(MenuItemSpriteTest, LabelItemGrowsWhilePressedAndGreysWhenDisabled) {
  auto label = eng::Node::create();
  label->setContentSize({80, 30});
  label->setColor({10, 20, 30});
  auto item = eng::MenuItemLabel::create(label);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->getContentSize(), eng::Size(80, 30));
  // Starting from 2 shows that pressing multiplies the item's own scale and that letting go
  // restores it; with a start of 1, a fixed pressed scale would pass too.
  item->setScale(2);
  item->selected();
  EXPECT_FLOAT_EQ(item->getScale(), 2 * eng::MenuItemLabel::kPressedScale);
  item->unselected();
  EXPECT_FLOAT_EQ(item->getScale(), 2);
  item->setEnabled(false);
  EXPECT_EQ(label->getColor(), item->getDisabledColor());
  item->setEnabled(true);
  // Disabling overwrites the label's colour, so the item has to remember the earlier one to bring
  // it back.
  EXPECT_EQ(label->getColor(), eng::Color3B({10, 20, 30}));
}

}  // namespace
