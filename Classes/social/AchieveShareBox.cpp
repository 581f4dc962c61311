/*
 * Offers three share targets and passes the chosen one to Java. init builds and slides in the box,
 * and setChooseId must follow before a press, since share picks the Java method and its arguments
 * from the stored choice. A target press shares and closes at once, and a touch outside the
 * backing only closes. While it shows, the layer claims every touch that reaches it.
 */
#include "social/AchieveShareBox.h"

#include <string>

#include "Base/MusicManager.h"
#include "Base/VisibleRect.h"
#include "eng/Actions.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Touch.h"
#include "net/JavaBridge.h"
#include "ui/STBButton.h"

namespace {
constexpr uint8_t kDimOpacity = 140;
constexpr int kSoundButton = 32;
// A chosen index above this is a round's result rather than an achievement.
constexpr int kLastAchieveChoice = 9;
}  // namespace

bool AchieveShareBox::init() {
  if (!eng::Layer::init()) return false;
  eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plistR_2.plist");
  const eng::Rect vis = VisibleRect::getVisibleRect();
  auto dim = eng::LayerColor::create({0, 0, 0, kDimOpacity}, vis.size.width, vis.size.height);
  dim->setPosition(vis.origin);
  addChild(dim, 0, kTagDim);

  // Below the centre, where a thumb reaches the targets.
  const eng::Vec2 place(VisibleRect::center().x, VisibleRect::center().y - 0.2f * vis.size.height);
  auto back = eng::Sprite::createWithSpriteFrameName("z_fenxiangdiban.png");
  back->setPosition(place);
  addChild(back, 1, kTagBackground);

  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  // One lower than the layer's own priority, so the buttons are asked first; otherwise the layer
  // would claim their touches.
  menu->setTouchPriority(kMenuTouchPriority);
  const float w = back->getContentSize().width, h = back->getContentSize().height;
  const char* pictures[] = {"share_qqWbDown.png", "share_WbDown.png", "share_WxDown.png"};
  for (int i = 0; i < 3; ++i) {
    // The buttons stand at a quarter, a half and three quarters of the backing, so a width of 400
    // puts them at 100, 200 and 300.
    auto button = STBButton::create(pictures[i], pictures[i], {w * (i + 1) / 4.0f, h / 2},
                                    [this](STBButton* b) { buttonOver(b); });
    menu->addChild(button, 0, kTagQQWeibo + i);
  }
  back->addChild(menu, 1, kTagMenu);

  back->setPositionY(kSlideFromY);
  back->runAction(eng::MoveTo::create(kSlideTime, place));

  setTouchEnabled(true);
  setTouchPriority(kTouchPriority);
  setTouchMode(true, true);
  return true;
}

void AchieveShareBox::setChooseId(int index, int value) {
  chooseId_ = index;
  chooseValue_ = value;
}

bool AchieveShareBox::share(int target) {
  // Choice 3 on the third button sends 3 and 4. Choice 10 with value 5000 sends 5000, 4 and 10,
  // with the value first.
  if (chooseId_ <= kLastAchieveChoice)
    return JavaBridge::call("Achieve", {std::to_string(chooseId_), std::to_string(target)});
  return JavaBridge::call("finalAchieve",
                          {std::to_string(chooseValue_), std::to_string(target), std::to_string(chooseId_)});
}

void AchieveShareBox::buttonOver(STBButton* button) {
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  if (button) share(button->getTag() - 10);
  // Comes last because it can free this box. The box closes even if the share call fails or there
  // is no button.
  removeFromParent();
}

bool AchieveShareBox::onTouchBegan(eng::Touch* touch) {
  if (!isRunning() || !isVisibleInTree()) return false;
  eng::Node* back = getChildByTag(kTagBackground);
  // The box is measured where it is now, so during the slide a touch on its final place can still
  // count as outside.
  if (back && !back->worldBoundingBox().containsPoint(touch->getLocation())) {
    MusicManager::sharedManager()->playOneEffect(kSoundButton);
    // Closed after the dispatcher is done with this touch.
    scheduleOnce([this](float) { removeFromParent(); }, 0, "close");
  }
  return true;
}
