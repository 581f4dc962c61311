/*
 * Lays out the road of stages in one container node and moves that node to scroll. init stacks the
 * pictures and fills the table of places; setJieDian then puts a plate on each place and, by the
 * current scene, either centres the stage for browsing or starts the end-of-round show. Plates and
 * pictures are children of the container, so drags and the show only change its position. The back
 * button exists only when the map was made in the main menu.
 */
#include "round/MonsterMap.h"

#include <algorithm>
#include <cstdio>

#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/SceneTypes.h"
#include "Base/VisibleRect.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Menu.h"
#include "eng/MenuItemImage.h"
#include "eng/NotificationCenter.h"
#include "eng/Sprite.h"
#include "eng/TextureCache.h"
#include "round/MonsterBottom.h"

namespace {

// Where each stage stands on the road, as fractions of one map picture's width and of the
// whole road's height, before the pictures' 1.25 scale.
constexpr float kRoad[MonsterMap::kStages][2] = {
    {0.506f, 0.026f}, {0.58f, 0.074f},  {0.466f, 0.119f}, {0.225f, 0.159f}, {0.313f, 0.201f}, {0.554f, 0.235f},
    {0.477f, 0.273f}, {0.187f, 0.275f}, {0.479f, 0.304f}, {0.759f, 0.346f}, {0.848f, 0.392f}, {0.625f, 0.42f},
    {0.277f, 0.412f}, {0.233f, 0.453f}, {0.615f, 0.476f}, {0.472f, 0.513f}, {0.441f, 0.553f}, {0.547f, 0.598f},
    {0.277f, 0.634f}, {0.277f, 0.665f}, {0.625f, 0.662f}, {0.75f, 0.703f},  {0.666f, 0.745f}, {0.416f, 0.791f},
    {0.511f, 0.842f}, {0.832f, 0.859f}, {0.608f, 0.875f}, {0.263f, 0.882f}, {0.309f, 0.921f}, {0.416f, 0.965f}};

bool inMainMenu() { return SceneManager::sharedManager()->getCurrentScene() == SCENE_MAINMENU; }

}  // namespace

std::string MonsterMap::pictureName(int n) {
  char name[40];
  std::snprintf(name, sizeof name, "Background/z_map%d.png", n);
  return name;
}

// Stage 1 gives (0.6325, 0.0325), the table's 0.506 and 0.026 times 1.25. A stage outside the
// table gives zero.
eng::Vec2 MonsterMap::stageFraction(int stage) {
  if (stage < 1 || stage > kStages) return {};
  return {kRoad[stage - 1][0] * kPictureScale, kRoad[stage - 1][1] * kPictureScale};
}

// Stage 30 stays 30, while 31 gives 1 and 34 gives 4.
int MonsterMap::showStage(int stage) { return stage <= kStages ? stage : stage % kStages; }

// A drag past an end comes to rest 10 inside it: 5 becomes -10 and -5130 becomes -5110, while -300
// stays as it is.
float MonsterMap::dragTo(float y) {
  if (y < kLowest) return kLowestRest;
  if (y > kHighest) return kHighestRest;
  return y;
}

bool MonsterMap::init() {
  if (!eng::Layer::init()) return false;
  const eng::Rect vis = VisibleRect::getVisibleRect();
  const eng::Vec2 centre = VisibleRect::center();

  auto container = eng::Node::create();
  container->setPosition(0, 0);
  addChild(container, 0, kTagContainer);
  container_ = container.get();

  // Picture 5 is the bottom of the road, picture 1 its top.
  for (int n = kPictures; n >= 1; --n) {
    auto picture = eng::Sprite::create(pictureName(n));
    picture->setScale(kPictureScale);
    // Picture 5 is centred on the screen and each lower number sits one visible height further up,
    // so picture 1 is four heights above it.
    picture->setPosition(centre.x, centre.y + static_cast<float>(kPictures - n) * vis.size.height);
    container_->addChild(picture, 0, n);
    // The size before scaling, used for all five pictures. stageFraction already contains the
    // 1.25, so basePosition must not apply it again.
    if (n == 1) mapSize_ = picture->getContentSize();
  }
  for (int i = 1; i <= kStages; ++i) positions_[static_cast<size_t>(i - 1)] = stageFraction(i);

  if (inMainMenu()) {
    auto back = eng::MenuItemImage::create("x_selectProBackDown.png", "x_selectProBackDown.png",
                                           [this](eng::MenuItem*) { backMainMenu(); });
    back->setPosition(vis.origin.x + 0.1f * vis.size.width, vis.origin.y + 0.05f * vis.size.height);
    back->setTag(kTagBackButton);
    auto menu = eng::Menu::create({back});
    menu->setPosition(0, 0);
    addChild(menu, 2, kTagBackMenu);
  }
  setTouchMode(true, true);
  setTouchPriority(kTouchPriority);
  return true;
}

MonsterMap::~MonsterMap() = default;

eng::Vec2 MonsterMap::basePosition(int stage) const {
  if (stage < 1 || stage > kStages) return {};
  const eng::Vec2 f = positions_[static_cast<size_t>(stage - 1)];
  // The y fraction counts over the whole road: stage 1 stands at 5 × 0.0325, or 0.1625 of one
  // picture's height.
  return {mapSize_.width * f.x, static_cast<float>(kPictures) * mapSize_.height * f.y};
}

// Aims at the last stage that topples. Unlike viewY, the result is not held within the drag's
// range.
float MonsterMap::showScrollY(int b) const {
  const eng::Vec2 centre = VisibleRect::center();
  float target = basePosition(b - 1).y;
  if (b == kStages) target -= kLastBossBelow;
  return centre.y - target;
}

float MonsterMap::viewY(int stage) const {
  // With the centre at 480, a base at 2000 needs the container at -1520. A base at 166 would need
  // 314 and gets 0, so the view stops at the road's lower end.
  const float y = VisibleRect::center().y - basePosition(std::clamp(stage, 1, kStages)).y;
  return std::clamp(y, kLowest, kHighest);
}

MonsterBottom* MonsterMap::getBase(int stage) const {
  if (stage < 1 || stage > kStages) return nullptr;
  return bases_[static_cast<size_t>(stage - 1)];
}

eng::Menu* MonsterMap::getBackMenu() const { return getChildByTag<eng::Menu>(kTagBackMenu); }

void MonsterMap::setJieDian(int stage) {
  reached_ = stage;
  // The container owns the plates and bases_ only points at them. Both are cleared before
  // rebuilding, or a second call would leave the old plates under the new ones.
  for (auto*& base : bases_) {
    if (base) container_->removeChild(base, true);
    base = nullptr;
  }
  for (int i = 1; i <= kStages; ++i) {
    auto base = MonsterBottom::createMonsterBottom(i, stage);
    if (!base) continue;
    base->setPosition(basePosition(i));
    // Stages further up the road stand behind the nearer ones.
    container_->addChild(base, 1 + kStages - i);
    bases_[static_cast<size_t>(i - 1)] = base.get();
  }
  const int scene = SceneManager::sharedManager()->getCurrentScene();
  if (scene == SCENE_MAINMENU) {
    container_->setPositionY(viewY(stage));
    setBlock(true);
  } else if (scene == SCENE_GAME) {
    // Needs the new plates and reached_, so it comes last.
    showChuangGuan();
  }
}

void MonsterMap::showBestStage() {
  setTouchIsEnable();
  setJieDian(UserManager::shareManager()->getUserInfo().bestLevel);
}

void MonsterMap::showChuangGuan() {
  const int b = showStage(reached_);
  // For b = 5, stages 1 to 4 start falling at 0, 0.1, 0.2 and 0.3 seconds, while the scroll below
  // takes one second. Below 4 the map stays where it is.
  for (int s = 1; s < b; ++s)
    if (MonsterBottom* base = getBase(s)) base->monsterBackDown(kToppleStep * static_cast<float>(s - 1));
  if (b >= 4)
    container_->runAction(eng::MoveTo::create(kScrollPerStage * static_cast<float>(b),
                                              eng::Vec2(container_->getPositionX(), showScrollY(b))));
}

// True enables, false disables. A round's map has no back menu, hence the null check.
void MonsterMap::setBlock(bool on) {
  if (eng::Menu* menu = getBackMenu()) menu->setEnabled(on);
  setTouchEnabled(on);
}

void MonsterMap::backMainMenu() {
  MusicManager::sharedManager()->playOneEffect(kBackEffect);
  // Removing the map lets it go: keep it alive until this call is over.
  auto self = sharedFromThis();
  removeFromParentAndCleanup(true);
  eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, "1");
  auto* textures = eng::TextureCache::getInstance();
  // Uses the same names init loaded the pictures by, so the keys match.
  for (int n = 1; n <= kPictures; ++n) textures->removeTextureForKey(pictureName(n));
}

bool MonsterMap::onTouchBegan(eng::Touch* touch) {
  if (!isRunning() || !isVisibleInTree()) return false;
  // The start point for the first move; without it the map would jump by the distance from an
  // older touch.
  lastTouch_ = touch->getLocation();
  return true;
}

void MonsterMap::onTouchMoved(eng::Touch* touch) {
  const eng::Vec2 at = touch->getLocation();
  // Moves by the change since the last event, and only vertically.
  container_->setPositionY(dragTo(container_->getPositionY() + at.y - lastTouch_.y));
  lastTouch_ = at;
}
