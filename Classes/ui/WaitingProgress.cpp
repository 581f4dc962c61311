/*
 * Dims the visible area, takes the touches that reach it and shows that something is under way.
 * After init has built the cover, either showWaitProgress adds a loading picture with a jumping
 * monster, or showTextDot adds a line of text. Both keep their animated dots in dotNode_ and run
 * them as endless action sequences. Their content is placed relative to the layer's position,
 * while the cover is kept fixed on the screen.
 */
#include "ui/WaitingProgress.h"

#include <cstdio>

#include "Base/GameUtils.h"
#include "Base/VisibleRect.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/LayerColor.h"
#include "eng/Sprite.h"

namespace {
constexpr uint8_t kCoverOpacity = 200;
constexpr float kDotInterval = 0.2f;
constexpr float kTextInterval = 0.3f;
constexpr float kTextSize = 35;
constexpr eng::Color3B kTextColor{51, 23, 0};
constexpr int kMonsterPictures = 30;

}  // namespace

bool WaitingProgress::init() {
  if (!eng::Layer::init()) return false;
  cover_ = eng::LayerColor::create({0, 0, 0, kCoverOpacity}, VisibleRect::getVisibleRect().size.width,
                                   VisibleRect::getVisibleRect().size.height);
  addChild(cover_, 0, kCoverTag);
  // Runs the override again now that the cover exists, which lines it up with the visible area.
  setPosition(getPosition());
  setTouchMode(true, true);
  setTouchPriority(kTouchPriority);
  setTouchEnabled(true);
  return true;
}

// Moves the cover the opposite way, so it stays put on the screen. With the visible origin at 0,0
// and p at 300,200, the cover goes to -300,-200. The check lets the call come before init has made
// the cover.
void WaitingProgress::setPosition(const eng::Vec2& p) {
  eng::Layer::setPosition(p);
  if (cover_) cover_->setPosition(VisibleRect::getVisibleRect().origin - p);
}

// Clamped before the cast, as 300 would otherwise wrap round to 44.
void WaitingProgress::setOpc(int opacity) {
  if (opacity < 0) opacity = 0;
  if (opacity > 255) opacity = 255;
  cover_->setOpacity(static_cast<uint8_t>(opacity));
}

bool WaitingProgress::onTouchBegan(eng::Touch*) {
  // Everything below waits with the player.
  return isRunning() && isVisibleInTree();
}

// Indexes up to 30 pass unchanged. Above that they repeat: 31 gives 30 % 30 + 1 = 1, and 60 gives
// 59 % 30 + 1 = 30.
int WaitingProgress::monsterPicNumber(int index) {
  if (index <= kMonsterPictures) return index;
  // A multiple of 30 above 30 would read picture 0, which does not exist: it has come round to
  // the last boss again.
  return (index - 1) % kMonsterPictures + 1;
}

void WaitingProgress::showWaitProgress() {
  const eng::Size vis = VisibleRect::getVisibleRect().size;
  text_.clear();

  auto load = eng::Sprite::createWithSpriteFrameName("load-1.png");
  load->setPosition(-0.10f * vis.width, -0.05f * vis.height);
  addChild(load, 1);

  char name[32];
  std::snprintf(name, sizeof name, "z_monster%d.png",
                monsterPicNumber(UserManager::shareManager()->getBestLevelPicIndex()));
  auto monster = eng::Sprite::createWithSpriteFrameName(name);
  monster->setPosition(0, 0.05f * vis.height);
  addChild(monster, 1);
  // A jump with no displacement lands where it began, so the monster hops twice on the spot and
  // rests for a second, a cycle of 2 s.
  auto jump = eng::JumpBy::create(0.5f, {0, 0}, 0.05f * vis.height, 1);
  monster->runAction(
      eng::RepeatForever::create(eng::Sequence::create({jump, jump->reverseFinite(), eng::DelayTime::create(1.0f)})));

  dotNode_ = eng::Node::create();
  dotNode_->setAnchorPoint({0, 0.5f});
  // Read after the loading picture has been placed, so that the dots start at its right edge.
  const eng::Rect box = load->boundingBox();
  dotNode_->setPosition(box.maxX(), box.midY());
  addChild(dotNode_, 1);
  auto step = [this](int count) { return eng::CallFunc::create([this, count] { drawDots(count); }); };
  // The first dot appears after 0.2 s. The wait that opens the sequence also holds the third dot
  // before the count returns to one.
  dotNode_->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::DelayTime::create(kDotInterval), step(1), eng::DelayTime::create(kDotInterval),
                             step(2), eng::DelayTime::create(kDotInterval), step(3)})));
}

// Redraws from nothing, which lets the count drop from three to one. Dots are two widths apart: at
// width 10 they start at 0, 20 and 40.
void WaitingProgress::drawDots(int count) {
  dotNode_->removeAllChildren();
  for (int i = 0; i < count; ++i) {
    auto dot = eng::Sprite::createWithSpriteFrameName("load-2.png");
    const float w = dot->getContentSize().width;
    dot->setAnchorPoint({0, 0.5f});
    dot->setPosition(i * 2 * w, 0);
    dotNode_->addChild(dot);
  }
}

void WaitingProgress::showTextDot(const std::string& text) {
  const eng::Size vis = VisibleRect::getVisibleRect().size;
  text_ = a2u(text);
  dotNode_ = createDottedText(text_);
  dotNode_->setPosition(-0.20f * vis.width, 0);
  addChild(dotNode_, 1);
}

// Returns a node that animates by itself once it is in a running scene. The left anchor keeps the
// text still while dots are added on its right.
std::shared_ptr<eng::Node> WaitingProgress::createDottedText(const std::string& utf8) {
  auto holder = eng::Node::create();
  holder->setAnchorPoint({0, 0.5f});
  auto label = eng::Label::create(utf8 + ".", heitiFont(), kTextSize);
  label->setAnchorPoint({0, 0.5f});
  label->setColor(kTextColor);
  holder->addChild(label);
  // The repeating steps hold the label weakly, so they do not keep it alive and do nothing once it
  // is gone.
  std::weak_ptr<eng::Label> shown = label;
  auto step = [shown, utf8](int dots) {
    return eng::CallFunc::create([shown, utf8, dots] {
      if (auto l = shown.lock()) l->setString(utf8 + std::string(dots, '.'));
    });
  };
  holder->runAction(eng::RepeatForever::create(
      eng::Sequence::create({step(1), eng::DelayTime::create(kTextInterval), step(2),
                             eng::DelayTime::create(kTextInterval), step(3), eng::DelayTime::create(kTextInterval)})));
  return holder;
}
