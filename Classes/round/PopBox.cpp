/*
 * Builds the paid offer box and carries out the player's answer. init lays everything out once
 * from the current price and board colour, and afterwards only the bar changes, when
 * updateTimepProgress reads the director's clock. Both buttons arrive at allCallBack, which leads
 * to close or buy; each of them takes the box off through GameUI and resumes the round, except
 * when the player is short of diamonds and the box stays. GameUI, the director and the data
 * managers must be up before the box is created or used.
 */
#include "round/PopBox.h"
#include "Base/GameUtils.h"

#include <algorithm>
#include <cstdio>

#include "Base/MusicManager.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "eng/ProgressTimer.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "round/CubeBase.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "ui/STBButton.h"

namespace {
constexpr float kPanelWidth = 613, kPanelHeight = 616;
constexpr float kInnerWidth = 553, kInnerHeight = 415;
constexpr int kEffectButton = 32;
constexpr int kEffectClose = 48;
const eng::Color3B kPriceColour{179, 93, 34};

eng::SpritePtr picture(const std::string& name) { return eng::Sprite::createWithSpriteFrameName(name); }

// Turns fractions of the panel into panel points, counted from its lower left: at(0.5, 0.8) is
// (306.5, 492.8).
eng::Vec2 at(float fx, float fy) { return {kPanelWidth * fx, kPanelHeight * fy}; }
}  // namespace

// Looked up on each call: init prints the result on both the plate and the button, and buy asks
// again before charging.
int PopBox::getPrice() const { return GameDataManager::sharedManager()->getZuanShiByIndex(kPriceIndex); }

bool PopBox::init() {
  if (!eng::Layer::init()) return false;
  auto dim = eng::LayerColor::create({0, 0, 0, 140});
  dim->setScale(4);
  addChild(dim, 0, kTagDim);

  auto panel = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  panel->setPreferredSize({kPanelWidth, kPanelHeight});
  panel->setPosition(VisibleRect::center());
  addChild(panel, 1, kTagPanel);
  auto inner = eng::Scale9Sprite::createWithSpriteFrameName("jiugong2.png");
  inner->setPreferredSize({kInnerWidth, kInnerHeight});
  inner->setAnchorPoint({0, 0});
  // 30 is half of 613 - 553, which centres the inner plate across the panel. Its top ends at 145 +
  // 415 = 560, leaving 56 for the frame above.
  inner->setPosition(30, 145);
  panel->addChild(inner, 0);

  // Adds a picture to the panel and returns it so that the caller can tag, scale or animate it.
  // The default depth of 2 leaves 1 for the glow, which has to turn behind the ball.
  auto place = [&](const std::string& name, eng::Vec2 p, int z = 2) {
    auto s = picture(name);
    s->setPosition(p);
    panel->addChild(s, z);
    return s;
  };
  place("z_lasthitMainTtile.png", at(0.5f, 0.8f));
  auto glow = place("jiugong/guanman.png", at(0.65f, 0.6f), 1);
  glow->setScale(0.38f);
  glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(5, 360)));
  place("x_LastHit_red.png", at(0.5f, 0.6f));
  place("z_TigerBall.png", at(0.65f, 0.6f));
  GameUI* round = GameUI::sharedManager();
  // Without a board the colour falls back to 0. If that colour has no picture name, no child gets
  // kTagColour, so a lookup by that tag can find nothing.
  const int colour = round->getCubeUI() ? round->getCubeUI()->getChangeColor() : 0;
  const std::string colourPicture = CubeBase::colorPicture(colour);
  if (!colourPicture.empty()) place(colourPicture, at(0.35f, 0.6f))->setTag(kTagColour);

  const std::string priceText = std::to_string(getPrice());
  auto plate = place("z_lasthitintours.png", at(0.5f, 0.42f));
  plate->setTag(kTagPrice);
  const eng::Size plateSize = plate->getContentSize();
  auto plateLabel = eng::Label::create(priceText, heitiFont(), 40);
  plateLabel->setColor(kPriceColour);
  auto icon = picture("z_lasthitcryIcon.png");
  icon->setPosition(plateSize.width * 0.31f, plateSize.height * 0.5f);
  plate->addChild(icon);
  // Around 0.21 of the plate, but ending before the diamond however many digits the price has.
  plateLabel->setAnchorPoint({1, 0.5f});
  // The anchor is at the right edge, so this x is where the number ends. On a plate 300 wide with
  // an icon 40 wide the limit is 93 - 20 - 4 = 69: a label 10 wide ends at 68 as centred, while
  // one 40 wide would end at 83 and is pulled back to 69.
  plateLabel->setPosition(std::min(plateSize.width * 0.21f + plateLabel->getContentSize().width / 2,
                                   plateSize.width * 0.31f - icon->getContentSize().width / 2 - 4),
                          plateSize.height * 0.5f);
  plate->addChild(plateLabel);

  place("z_LastHitbar1.png", at(0.5f, 0.3f));
  auto bar = eng::ProgressTimer::create(picture("z_LastHitbar2.png"));
  bar->setMidpoint({0, 0.5f});
  bar->setBarChangeRate({1, 0});
  bar->setPercentage(100);
  bar->setPosition(at(0.5f, 0.3f));
  panel->addChild(bar, 3);
  // A plain pointer: the panel owns the bar, so this one is good only while the panel keeps it.
  // menu_ below works the same way.
  progress_ = bar.get();

  auto press = [this](STBButton* b) { allCallBack(b); };
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  auto buyButton = STBButton::create("h_zuanshi_menu.png", "h_zuanshi_menu.png", at(0.5f, 0.12f), press);
  const eng::Size buttonSize = buyButton->getContentSize();
  auto buyLabel = eng::Label::create(priceText, heitiFont(), 45);
  buyLabel->setColor(kPriceColour);
  buyLabel->setAnchorPoint({0, 0.5f});
  buyLabel->setPosition(buttonSize.width * 0.5f, buttonSize.height * 0.55f);
  buyButton->addChild(buyLabel, 5);
  menu->addChild(buyButton, 0, kTagBuy);
  menu->addChild(STBButton::create("h_lucky_gb.png", "h_lucky_gb.png", at(0.97f, 0.97f), press), 0, kTagClose);
  panel->addChild(menu, 4, kTagMenu);
  menu_ = menu.get();
  return true;
}

void PopBox::updateTimepProgress() {
  const int clock = GameDirector::sharedManager()->getDelayTime();
  // The clock counts up, so the bar shrinks: 0 gives 100, 2500 gives 75 and 10000 gives 0. The
  // factor 100.0f makes the division a float one, so the bar moves smoothly instead of in whole
  // percents.
  if (progress_) progress_->setPercentage((kOfferMs - clock) * 100.0f / kOfferMs);
}

void PopBox::setBlock(bool enable) {
  if (menu_) menu_->setEnabled(enable);
}

void PopBox::allCallBack(STBButton* button) {
  // Both buttons take the box off the screen while their press is still running.
  auto keep = sharedFromThis();
  if (button->getTag() == kTagClose) {
    MusicManager::sharedManager()->playOneEffect(kEffectClose);
    close();
  } else if (button->getTag() == kTagBuy) {
    MusicManager::sharedManager()->playOneEffect(kEffectButton);
    buy();
  }
}

void PopBox::close() {
  GameUI::sharedManager()->removePopBox();
  GameDirector::sharedManager()->resureGame();
}

void PopBox::buy() {
  GameDirector* round = GameDirector::sharedManager();
  const int price = getPrice();
  UserManager* user = UserManager::shareManager();
  // Having exactly the price is enough: with a price of 20, a balance of 20 buys and 19 doesn't.
  // The short branch returns with the box still up, so the offer can be taken after a top-up.
  if (user->getTotalCrytal() < price) {
    // The countdown waits while the player looks at the shortage; the frame's Cancel (or the
    // shop opened from it) starts the round's tick again.
    round->pauseRuning();
    SceneManager::sharedManager()->showTk(FRAME_NOCRYTAL, REWARD_BUY);
    return;
  }
  // The price goes in negated, as a change to the balance and not as a new total.
  user->setCrytalNums(-price);
  // The flag is set and the cubes are turned before the round resumes, so that the running round
  // finds both already done.
  round->setIsUseLast(true);
  if (CubeMatrixUI* board = GameUI::sharedManager()->getCubeUI()) board->changeNormalToSpecialCube();
  round->resureGame();
  GameUI::sharedManager()->removePopBox();
}
