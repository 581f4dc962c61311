/*
 * Builds one stage's plate by comparing that stage with the one reached: a stage ahead gets a
 * silhouette, the others get shadow, picture and name, and a stage already passed also gets the
 * win mark. init hangs the parts on the plate as tagged children, and the getters look them up
 * again by tag. monsterBackDown tips over the figure that init stored.
 */
#include "round/MonsterBottom.h"

#include <cstdio>

#include "Base/GameUtils.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/SpriteFrameCache.h"
#include "round/MonsterBase.h"
#include "round/MonsterPictures.h"

namespace {

constexpr float kFigureScale = 0.6f;
constexpr float kBossScale = 1.0f;
constexpr float kNameSize = 30;
constexpr eng::Color3B kNameColour{110, 62, 28};

// The pattern must hold exactly one int placeholder: stage 7 turns "z_monster%d.png" into
// "z_monster7.png". Names over 47 characters are cut, as the buffer also holds the terminator.
std::string numbered(const char* pattern, int n) {
  char name[48];
  std::snprintf(name, sizeof name, pattern, n);
  return name;
}

// The plate comes from a loaded sheet when one holds it, else from its loose file.
bool initPicture(eng::Sprite& sprite, const std::string& name) {
  // The plate is this sprite itself and has to be initialised in place; monsterpic::picture would
  // make a separate sprite.
  if (auto* frames = eng::SpriteFrameCache::getInstance())
    if (auto frame = frames->spriteFrameByName(name)) return sprite.initWithSpriteFrame(frame);
  return sprite.initWithFile(name);
}

}  // namespace

std::shared_ptr<MonsterBottom> MonsterBottom::createMonsterBottom(int stage, int reachedStage) {
  return eng::create<MonsterBottom>(stage, reachedStage);
}

bool MonsterBottom::init(int stage, int reachedStage) {
  if (!initPicture(*this, "h_pass_num.png")) return false;
  stage_ = stage;
  const eng::Size size = getContentSize();
  const bool boss = isBossStage(stage);
  // Fractions of the plate's size; a y above 1 puts the piece's position over the plate's top
  // edge.
  auto at = [size](float fx, float fy) { return eng::Vec2(size.width * fx, size.height * fy); };

  auto number = eng::LabelAtlas::create(std::to_string(stage), "GameFont/sz_up.png", 21, 30, '/');
  number->setAnchorPoint({0.5f, 0.5f});
  number->setPosition(at(0.15f, 0.15f));
  addChild(number, 4, kTagNumber);

  eng::SpritePtr figure;
  if (stage > reachedStage) {
    figure = monsterpic::picture(numbered("zy_monster%d.png", stage));
    figure->setPosition(boss ? at(0.5f, 1.35f) : at(0.5f, 1.2f));
    figure->setScale(boss ? kBossScale : kFigureScale);
  } else {
    auto shadow = monsterpic::picture("z_shadow.png");
    shadow->setPosition(at(0.5f, 0.75f));
    addChild(shadow, 1, kTagShadow);
    figure = monsterpic::picture(numbered("z_monster%d.png", stage));
    figure->setPosition(boss ? at(0.5f, 1.3f) : at(0.5f, 1.15f));
    figure->setScale(boss ? kBossScale : kFigureScale);
    auto name = eng::Label::create(a2u(MonsterBase::monsterName(stage)), heitiFont(), kNameSize);
    name->setAnchorPoint({0.5f, 0.5f});
    name->setPosition(at(0.65f, 0.15f));
    // Dark on the pale plate, and over the win mark, so the name stays legible.
    name->setColor(kNameColour);
    addChild(name, 4, kTagName);
  }
  addChild(figure, 3, kTagFigure);
  // Not an owner: the child list keeps the figure alive.
  monster_ = figure.get();

  // With stage 5 reached, plates 1 to 4 get the mark, plate 5 shows its monster without one and
  // plate 6 a silhouette.
  if (stage < reachedStage) {
    auto win = monsterpic::picture("h_win.png");
    win->setPosition(at(0.5f, 0.6f));
    // Stamped on the plate under the monster, which stays in sight as it falls over.
    addChild(win, 2, kTagWin);
  }
  return true;
}

void MonsterBottom::monsterBackDown(float delay) {
  if (!monster_) return;
  // The jump moves the figure in the plate's space, so its scale counts: a picture 200 high at 0.6
  // gives 120, a jump height of 60 and an end point 12 lower.
  const float height = monster_->getContentSize().height * monster_->getScaleY();
  monster_->runAction(eng::Sequence::create(
      {eng::DelayTime::create(delay),
       eng::Spawn::create({eng::RotateTo::create(kToppleTime, 90),
                           eng::JumpBy::create(kToppleTime, eng::Vec2(0, -0.1f * height), 0.5f * height, 1)})}));
}

eng::LabelAtlas* MonsterBottom::getNumber() const { return getChildByTag<eng::LabelAtlas>(kTagNumber); }
eng::Label* MonsterBottom::getNameLabel() const { return getChildByTag<eng::Label>(kTagName); }
eng::Sprite* MonsterBottom::getShadow() const { return getChildByTag<eng::Sprite>(kTagShadow); }
eng::Sprite* MonsterBottom::getWinMark() const { return getChildByTag<eng::Sprite>(kTagWin); }
