#include "social/AchieveSuccess.h"

#include <cstdio>

#include "Base/GameUtils.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"

namespace {

constexpr int kPopupTag = 1000;

const char* const kAnnounceNames[] = {" 七天乐 ",   " 不离不弃 ",   " 积少成多 ", " 聚沙成塔 ", " 百战天王 ",
                                      " 成千累万 ", " 满满一箩筐 ", " 坚持不懈 ", " 敬请期待 "};

// The pop-up can come up on any screen, with or without the achievement sheet loaded; every
// frame of the sheet is also shipped as a picture of its own.
eng::SpritePtr picture(const std::string& name) {
  auto* frames = eng::SpriteFrameCache::getInstance();
  if (frames && frames->spriteFrameByName(name)) return eng::Sprite::createWithSpriteFrameName(name);
  return eng::Sprite::create(name);
}

}  // namespace

bool AchieveSuccess::init() {
  if (!eng::Node::init()) return false;
  setPosition(0, 0);
  // The plate's pieces fade with it.
  setCascadeOpacityEnabled(true);
  runAction(eng::Sequence::create({eng::FadeOut::create(kLifeSeconds), eng::CallFunc::create([this] { CallBack(); })}));
  return true;
}

const char* AchieveSuccess::announceName(int index) {
  if (index < 0 || index >= static_cast<int>(sizeof kAnnounceNames / sizeof kAnnounceNames[0])) return nullptr;
  return kAnnounceNames[index];
}

void AchieveSuccess::addBackGroud(int index) {
  if (index < 0 || index >= kAchieveCount) return;
  const eng::Rect vis = VisibleRect::getVisibleRect();
  const float y = vis.origin.y + vis.size.height * 0.1f;

  auto frame = picture("chengjiutishikuang.png");
  frame->setPosition(vis.origin.x + vis.size.width * 0.5f, y);
  addChild(frame, 0, kFrameTag);

  char iconName[32];
  std::snprintf(iconName, sizeof iconName, "w_achieveBei%d.png", index + 1);
  auto icon = picture(iconName);
  icon->setPosition(vis.origin.x + vis.size.width * 0.2f, y);
  addChild(icon, 1, kIconTag);

  char text[96];
  std::snprintf(text, sizeof text, "恭喜你获得%s成就", announceName(index));
  auto label = eng::Label::create(a2u(text), heitiFont(), kTextSize);
  label->setPosition(vis.origin.x + vis.size.width * 0.6f, y);
  addChild(label, 1, kTextTag);
}

void AchieveSuccess::CallBack() {
  // Taking the tag off the scene may be what frees this node.
  auto keep = sharedFromThis();
  if (eng::Scene* scene = SceneManager::sharedManager()->getCurrentRuningScene()) scene->removeChildByTag(kPopupTag);
  GameDataManager::sharedManager()->checkAchieve();
}
