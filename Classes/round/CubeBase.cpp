/*
 * Holds one cube of the board: its kind and picture, its fall down the column, its taps and its
 * removal. Each frame the cube looks in the board's array for support below and starts a fall when
 * there is none. Taps are handed to the board, which is reached through the parent's parent, so a
 * detached cube neither falls nor reacts. Removal pays score, fires a bullet and, after a short
 * delay, takes the cube out of the array and then off the screen. alive_ marks the start of that
 * exit and keeps it from happening twice.
 */
#include "round/CubeBase.h"

#include <cmath>

#include "Base/GameUtils.h"
#include "eng/Actions.h"
#include "eng/SpriteFrameCache.h"
#include "pets_shops/PETSKILLTYPE.h"
#include "round/AnimotePack.h"
#include "round/BulletBase.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"

namespace {

constexpr int kBaseScore = 120;
constexpr int kBoostedScore = 240;
constexpr int kRushSpecialScore = 500;
constexpr int kBulletZ = 2;

// The flickers of the conversions run as one tagged action, so a second conversion replaces it.
constexpr int kTagFlicker = 7001;

GameDirector* round() { return GameDirector::sharedManager(); }

}  // namespace

std::shared_ptr<CubeBase> CubeBase::createCubeBase(int x, int y, int color) {
  auto cube = std::make_shared<CubeBase>();
  if (!cube->init() || !cube->initAt(x, y)) return nullptr;
  cube->normal_ = true;
  cube->initCubeColor(color);
  return cube;
}

std::shared_ptr<CubeBase> CubeBase::createCubeSpecial(int x, int y) {
  auto cube = std::make_shared<CubeBase>();
  if (!cube->init() || !cube->initAt(x, y)) return nullptr;
  cube->special_ = true;
  cube->showPicture(specialPicture());
  return cube;
}

std::shared_ptr<CubeBase> CubeBase::createCubePet(int x, int y, int petId) {
  auto cube = std::make_shared<CubeBase>();
  if (!cube->init() || !cube->initAt(x, y)) return nullptr;
  cube->pet_ = true;
  cube->petId_ = petId;
  cube->showPicture(petPicture());
  eng::Size size = cube->getContentSize();

  auto head = picture("z_pethead" + std::to_string(petId) + ".png");
  head->setPosition(size.width / 2, size.height / 2);
  // The turns of 10, -20 and 10 degrees add up to zero, so the head swings for 1.2 s and starts
  // over without drifting.
  head->runAction(eng::RepeatForever::create(eng::Sequence::create(
      {eng::RotateBy::create(0.3f, 10), eng::RotateBy::create(0.6f, -20), eng::RotateBy::create(0.3f, 10)})));
  cube->addChild(head);

  auto arrow = picture("z_petJianTou.png");
  arrow->setPosition(0.5f * size.width, 0.05f * size.height);
  // Down 8 and up 8 cancel out; unequal steps would make the arrow wander a little with each
  // repeat.
  arrow->runAction(eng::RepeatForever::create(eng::Sequence::create(
      {eng::MoveBy::create(0.5f, eng::Vec2(0, -8)), eng::MoveBy::create(0.5f, eng::Vec2(0, 8))})));
  cube->addChild(arrow);
  return cube;
}

bool CubeBase::init() {
  if (!eng::Sprite::init()) return false;
  return true;
}

CubeBase::~CubeBase() {
  // Covers a cube destroyed while still registered, since the dispatcher would otherwise keep a
  // pointer to it. onExit clears the flag when it has already done this.
  if (touchRegistered_)
    if (auto* disp = eng::TouchDispatcher::current()) disp->removeDelegate(this);
}

bool CubeBase::initAt(int x, int y) {
  locateX_ = x;
  locateY_ = y;
  setPosition(CubeMatrixUI::cellCentre(x, y));
  // The update drives the fall check, so a cube made above a gap drops by itself.
  scheduleUpdate();
  return true;
}

CubeMatrixUI* CubeBase::board() const {
  Node* main = getParent();
  // The cubes' parent is a layer inside the matrix, hence the step up two levels. A cube without a
  // parent gets null, and so does one whose grandparent is not a CubeMatrixUI.
  return main ? dynamic_cast<CubeMatrixUI*>(main->getParent()) : nullptr;
}

std::string CubeBase::colorPicture(int color) {
  switch (color) {
    case CUBE_BLUE: return "z_blue.png";
    case CUBE_GREEN: return "z_green.png";
    case CUBE_PINK: return "z_pink.png";
    case CUBE_RED: return "z_red.png";
    case CUBE_YELLOW: return "z_yellow.png";
    default: return {};
  }
}

std::string CubeBase::toolPicture(int toolType) {
  switch (toolType) {
    case 21: return "z_TcolorBall.png";
    case 23: return "z_TBomoboBall.png";
    case 24: return "z_TsuperBall.png";
    default: return {};
  }
}

eng::SpritePtr CubeBase::picture(const std::string& name) {
  auto* cache = eng::SpriteFrameCache::getInstance();
  // Sheets come first; a name they do not hold is loaded as a picture file.
  if (cache && cache->hasFrame(name)) return eng::Sprite::createWithSpriteFrameName(name);
  return eng::Sprite::create(name);
}

void CubeBase::showPicture(const std::string& name) {
  auto* cache = eng::SpriteFrameCache::getInstance();
  if (cache && cache->hasFrame(name)) {
    setSpriteFrame(name);
    return;
  }
  // A picture file: take its texture through a throwaway sprite, which also names it.
  auto file = eng::Sprite::create(name);
  setTexture(file->getTexture());
  // The rectangle has to change with the texture, or the cube would show a cut-out measured for
  // its previous picture.
  setTextureRect(file->getTextureRect());
  pictureName_ = name;
}

// --- conversions --------------------------------------------------------------------------

void CubeBase::initCubeColor(int c) {
  color_ = c;
  std::string name = colorPicture(c);
  // A colour without a picture is still stored, but the cube keeps showing what it showed before.
  if (!name.empty()) showPicture(name);
}

void CubeBase::changeCubeColor() {
  std::string name = colorPicture(color_);
  if (!name.empty()) showPicture(name);
}

void CubeBase::cubeBackToNormalColor() { initCubeColor(color_); }

void CubeBase::changeToCubeSpecial() {
  // The flags change at once, so a tap during the flicker already counts as a tap on a special
  // cube. color_ is kept: the flicker shows it in turn, and addCubeScore still pays its colour
  // bonus.
  normal_ = false;
  special_ = true;
  // Ten flickers between the two pictures, then the special picture stays.
  std::vector<eng::FiniteActionPtr> steps;
  // Each round takes 0.2 s, so the flicker runs for 2 s before the closing step settles the
  // picture.
  for (int i = 0; i < 10; ++i) {
    steps.push_back(eng::CallFunc::create([this] { showPicture(specialPicture()); }));
    steps.push_back(eng::DelayTime::create(0.1f));
    steps.push_back(eng::CallFunc::create([this] { changeCubeColor(); }));
    steps.push_back(eng::DelayTime::create(0.1f));
  }
  steps.push_back(eng::CallFunc::create([this] { showPicture(specialPicture()); }));
  stopActionByTag(kTagFlicker);
  auto seq = eng::Sequence::create(std::move(steps));
  seq->setTag(kTagFlicker);
  runAction(seq);
}

void CubeBase::specialToNormal() {
  special_ = false;
  normal_ = true;
  // The colour is drawn before the flicker is started, because its steps read color_ through
  // changeCubeColor.
  color_ = getRandNums(5) + 2;
  std::vector<eng::FiniteActionPtr> steps;
  // Five rounds last 1 s and each ends on the colour picture, so no closing step is needed here.
  for (int i = 0; i < 5; ++i) {
    steps.push_back(eng::CallFunc::create([this] { showPicture(specialPicture()); }));
    steps.push_back(eng::DelayTime::create(0.1f));
    steps.push_back(eng::CallFunc::create([this] { changeCubeColor(); }));
    steps.push_back(eng::DelayTime::create(0.1f));
  }
  stopActionByTag(kTagFlicker);
  auto seq = eng::Sequence::create(std::move(steps));
  seq->setTag(kTagFlicker);
  runAction(seq);
}

void CubeBase::changeToCubeToolType(int t) {
  normal_ = false;
  tool_ = true;
  toolType_ = t;
  // Without a colour the cube earns the plain cube score but no colour bonus.
  color_ = CUBE_NONE;
  std::string name = toolPicture(t);
  if (!name.empty()) showPicture(name);
}

void CubeBase::tianjiaBoHe() {
  hasBoHe_ = true;
  // The mark is set either way, but a second call does not stack another cover on the first.
  if (getChildByTag(kTagMintCover)) return;
  eng::Size size = getContentSize();
  auto cover = picture("z_bolizhao.png");
  cover->setPosition(0.73f * size.width, 0.24f * size.height);
  auto leaf = picture("x_mintLittle.png");
  eng::Size coverSize = cover->getContentSize();
  // The leaf is a child of the cover and is centred in the cover's own coordinates, not the
  // cube's.
  leaf->setPosition(coverSize.width / 2, coverSize.height / 2);
  cover->addChild(leaf);
  addChild(cover, 1, kTagMintCover);
}

void CubeBase::cubeClickError() {
  showPicture(greyPicture());
  // The cube stays grey for a quarter of a second. normal_ is read when the wait is over, so a
  // cube converted in between does not get its colour picture back from here.
  runAction(eng::Sequence::create({eng::DelayTime::create(0.25f), eng::CallFunc::create([this] {
                                     if (normal_) changeCubeColor();
                                   })}));
}

// --- removal ------------------------------------------------------------------------------

void CubeBase::removeCubeBase() {
  // A cube already on its way out (reached again through a later group) is not paid twice.
  if (!alive_) return;
  // Cleared before anything else, so that scoring, bullets and effects below run once. It also
  // makes onTouchBegan refuse the cube and stops a pet cube from attacking after it was removed.
  alive_ = false;
  setVisible(false);

  addCubeScore();
  round()->addCubeClearNum(1);
  // The position is taken while the cube still has its parent, because worldCentre converts
  // through it.
  eng::Vec2 at = worldCentre();
  if (hasBoHe_) {
    round()->addBoHeCubeNum(1);
    eng::Size size = getContentSize();
    if (auto* ui = GameUI::sharedManager())
      ui->displayBoHeAction(eng::Vec2(at.x + 0.23f * size.width, at.y - 0.26f * size.height), 0);
  }
  // The shot does not depend on how the cube was removed; group, beam and other removals all fire
  // one.
  shootBullet();

  // The cube is already hidden but stays in the array for this time, so its cell counts as filled
  // and cubes above do not drop yet. A group waits 0.04 s, or 0.1 s in a frenzy, and a beam 0.25
  // s.
  float delay = 0;
  switch (removeType_) {
    case CUBE_REMOVE_GROUP: {
      bool frenzy = round()->getIsCrazyIng();
      if (auto* pack = AnimotePack::getInstance())
        pack->playAnimation(frenzy ? ANIMOTE_CLEAR_FRENZY : ANIMOTE_CLEAR, at);
      delay = frenzy ? 0.1f : 0.04f;
      break;
    }
    case CUBE_REMOVE_BEAM: delay = 0.25f; break;
    default: delay = 0; break;
  }
  if (delay <= 0) {
    // The array entry must go first: starClearFromeArr finds the board through the parent, which
    // starClearUI takes away.
    starClearFromeArr();
    starClearUI();
    return;
  }
  runAction(eng::Sequence::create({eng::DelayTime::create(delay), eng::CallFunc::create([this] {
                                     starClearFromeArr();
                                     starClearUI();
                                   })}));
}

void CubeBase::addCubeScore() {
  GameDirector* d = round();
  int points = 0;
  // In the bonus rush a special cube pays a flat 500 without skill bonuses. Elsewhere the bonus is
  // added on top of the base: a pink cube in a boosted frenzy with a skill value of 30 pays 240 +
  // 30 = 270.
  if (special_ && d->getGameState() == ROUND_BONUSRUSH) {
    points = kRushSpecialScore;
  } else {
    points = d->getIsSuperChongFen() && d->getIsCrazyIng() ? kBoostedScore : kBaseScore;
    if (color_ == CUBE_PINK) {
      if (d->IsHaveThisSkill(PETSKILL_PINK_SCORE)) points += d->getThisSkillNum(PETSKILL_PINK_SCORE);
    } else if (color_ == CUBE_RED || color_ == CUBE_YELLOW) {
      // Red and yellow share one skill, so both colours get the same bonus.
      if (d->IsHaveThisSkill(PETSKILL_ORANGE_YELLOW_SCORE)) points += d->getThisSkillNum(PETSKILL_ORANGE_YELLOW_SCORE);
    }
  }
  d->addScore(points, SCORE_CUBE);
}

void CubeBase::shootBullet() {
  auto* ui = GameUI::sharedManager();
  if (!ui) return;
  auto bullet = BulletBase::createBullet(worldCentre());
  if (!bullet) return;
  // The bullet of a selected cube is the main one, which plays the hit sound and effect; the
  // others only deal damage.
  bullet->setIsMainBullet(selected_);
  // The bullet hangs on the round screen rather than on the cube, so it flies on after the cube is
  // gone.
  ui->addChild(bullet, kBulletZ);
  bullet->shootAction();
}

void CubeBase::starClearFromeArr() {
  if (auto* b = board()) b->removeCubeFromArray(this);
}

void CubeBase::starClearUI() {
  auto self = sharedFromThis();  // the last owner may be the parent we leave
  removeAllChildren();
  stopAllActions();
  unscheduleAllCallbacks();
  removeFromParent();
}

eng::Vec2 CubeBase::worldCentre() const {
  Node* parent = getParent();
  // The position is relative to the parent, so the parent does the conversion; without one the
  // plain position is returned.
  return parent ? parent->convertToWorldSpace(getPosition()) : getPosition();
}

// --- falling ------------------------------------------------------------------------------

void CubeBase::update(float dt) { updateCheckMove(dt); }

void CubeBase::updateCheckMove(float) {
  // Row 0 is the floor. A cube in motion is left alone until setMove clears moving_, so two falls
  // do not run at once.
  if (locateY_ == 0 || moving_) return;
  CubeMatrixUI* b = board();
  if (!b) return;
  fallingBelow_ = 0;
  int highestBelow = -1;
  // Only cubes lower in the same column matter. One directly beneath ends the check; otherwise the
  // cube lands on top of the last match, which relies on the array listing a column from bottom to
  // top. With rows 0 and 1 filled, a cube in row 4 goes to row 2, and in an empty column it goes
  // to row 0.
  for (const CubePtr& other : b->getCubeArray()) {
    if (other.get() == this || other->locateX_ != locateX_ || other->locateY_ >= locateY_) continue;
    if (other->locateY_ == locateY_ - 1) return;  // resting on it
    // Counts the cubes still falling below, which moveDown turns into a short wait.
    if (other->moving_) ++fallingBelow_;
    highestBelow = other->locateY_;
  }
  moveDown(locateX_, highestBelow + 1);
}

float CubeBase::fallDuration(int rows, bool frenzy) {
  // This is the free-fall time, the root of height over 4.9, with 0.05 of height per row. Four
  // rows give about 0.2 s, shortened to 0.1 s, or 0.07 s in a frenzy; one row takes half as long
  // as four.
  float t = std::sqrt(static_cast<float>(rows) * 0.05f / 4.9f);
  return t * (frenzy ? 0.35f : 0.5f);
}

void CubeBase::moveDown(int x, int target) {
  moving_ = true;
  preLocateY_ = locateY_;
  // The cube takes its target row before it gets there, so cubes above already plan their own fall
  // onto the right row. The old row is saved first because the duration needs the difference.
  locateY_ = target;
  float duration = fallDuration(preLocateY_ - target, round()->getIsCrazyIng());
  // Each falling cube below adds 0.01 s of wait, so a column starts moving from the bottom up:
  // with three below, the cube waits 0.03 s.
  runAction(eng::Sequence::create({eng::DelayTime::create(static_cast<float>(fallingBelow_) * 0.01f),
                                   eng::MoveTo::create(duration, CubeMatrixUI::cellCentre(x, target)),
                                   eng::CallFunc::create([this] { setMove(); })}));
}

void CubeBase::setMove() {
  moving_ = false;
  // A pet cube attacks on landing in the bottom row and leaves the board without score or bullet.
  // alive_ is cleared first so that a later removal does not pay for it as well.
  if (pet_ && locateY_ == 0 && alive_) {
    alive_ = false;
    round()->petAtteckMonster(worldCentre());
    starClearFromeArr();
    starClearUI();
  }
}

// --- touch --------------------------------------------------------------------------------

eng::Rect CubeBase::rect() const {
  eng::Size size = getContentSize();
  eng::Vec2 anchor = getAnchorPointInPoints();
  // The rectangle is in the cube's own coordinates and centred on its anchor, to match the touch
  // that onTouchBegan converts to node space. A cube 80 wide with its anchor in the middle spans x
  // from 0 to 80.
  return eng::Rect(anchor.x - size.width / 2, anchor.y - size.height / 2, size.width, size.height);
}

bool CubeBase::onTouchBegan(eng::Touch* touch) {
  if (!isVisibleInTree()) return false;
  if (!rect().containsPoint(convertToNodeSpace(touch->getLocation()))) return false;
  // Falling, blocked, grouped or leaving cubes refuse the touch, which keeps a tap from acting on
  // a cell that is about to change.
  if (moving_ || blocked_ || inGroup_ || !alive_) return false;
  GameDirector* d = round();
  // The round must be in play with time left, so taps in the bonus rush or after the clock ran out
  // have no effect.
  if (d->getGameState() != ROUND_PLAYING || d->getCurrentCutTime() <= 0) return false;
  CubeMatrixUI* b = board();
  if (!b) return false;
  auto self = sharedFromThis();  // a tap may take this cube off the board
  // One kind is handled per tap, the normal one first. A cube with none of these three marks, such
  // as a pet cube, takes the touch but does nothing with it.
  if (normal_)
    b->clickNormalCube(this);
  else if (special_)
    b->clickSpecialCube(this);
  else if (tool_)
    b->clickToolCube(this);
  return true;
}

void CubeBase::onEnter() {
  eng::Sprite::onEnter();
  if (auto* disp = eng::TouchDispatcher::current()) {
    // Registration follows the time on screen: onExit undoes it, and touchRegistered_ records
    // whether there is anything to undo.
    disp->addTargetedDelegate(this, kTouchPriority, true);
    touchRegistered_ = true;
  }
}

void CubeBase::onExit() {
  if (touchRegistered_) {
    if (auto* disp = eng::TouchDispatcher::current()) disp->removeDelegate(this);
    touchRegistered_ = false;
  }
  eng::Sprite::onExit();
}
