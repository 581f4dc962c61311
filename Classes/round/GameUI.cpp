/*
 * Builds the round screen on a single shared layer and plays the round's feedback on it.
 * refreshGameUIWithMode clears the previous round's nodes and makes a new board, monster area and
 * status strip, so it has to run before the display and shot methods have anything to work with.
 * The child list owns the nodes; the members are plain pointers into it, set when a box opens and
 * nulled when it is taken down here. Opening a modal box posts a shielding notification that comes
 * back through setBlock, and applyShielding then works out from those pointers who takes touches.
 * Much of the feedback changes the round itself: leaves, score numbers and boss beams call
 * GameDirector from the end of their action sequence, so the value changes when the picture
 * arrives.
 */
#include "round/GameUI.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Base/Blockable.h"
#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/VisibleRect.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/LayerColor.h"
#include "eng/ProgressTimer.h"
#include "eng/Sprite.h"
#include "lobby/AccountUI.h"
#include "lobby/GoodsMenu.h"
#include "lobby/ReadyBoard.h"
#include "round/AnimotePack.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/LuckyWheel.h"
#include "round/MonsterBase.h"
#include "round/MonsterHomeUI.h"
#include "round/MonsterMap.h"
#include "round/PauseBox.h"
#include "round/PopBox.h"
#include "round/StataBox.h"

namespace {

// The owning reference to the screen; null until sharedPtr is first called and again after
// destroy.
std::shared_ptr<GameUI> g_ui;

// Z orders among the screen's direct children. The board lies at 0, the overlay at 1, the monster
// area and status strip at 2. The goods menu has to stay above kBoardZ, because it opens together
// with the ready board and the settlement.
constexpr int kBoxZ = 4;
constexpr int kPauseBoxZ = 5;
constexpr int kBoardZ = 6;  // ready board, stage map, settlement
constexpr int kGoodsMenuZ = 7;
constexpr int kBannerZ = 3;
constexpr int kLeafZ = 2;
constexpr int kBeamZ = 6;
constexpr int kTagComboNumber = 30;  // inside the top overlay
constexpr float kPi = 3.14159265358979f;

eng::SpritePtr picture(const std::string& name) { return eng::Sprite::createWithSpriteFrameName(name); }

eng::FiniteActionPtr call(std::function<void()> fn) { return eng::CallFunc::create(std::move(fn)); }

// Pauses or resumes a node and its children.
void pauseTwoLevels(eng::Node* node, bool pause) {
  auto apply = [pause](eng::Node* n) { pause ? n->pause() : n->resume(); };
  apply(node);
  // Grandchildren are not reached, which is why the callers below make a second pass over the
  // board's own children.
  for (const auto& child : node->getChildren()) apply(child.get());
}

}  // namespace

GameUI* GameUI::sharedManager() { return sharedPtr().get(); }

// Creates the screen on first use, so a call after destroy brings up a new, empty one rather than
// returning null.
std::shared_ptr<GameUI> GameUI::sharedPtr() {
  if (!g_ui) g_ui = eng::create<GameUI>();
  return g_ui;
}

// Observers go first, then the parent's reference, then g_ui. Without removeFromParent a scene
// still holding the screen would keep it alive after the reset.
void GameUI::destroy() {
  if (!g_ui) return;
  g_ui->removeCenterFun();
  g_ui->removeFromParent();
  g_ui.reset();
}

// Leaves the screen empty: the getters return null until refreshGameUIWithMode has built the
// parts.
bool GameUI::init() {
  if (!eng::Layer::init()) return false;
  initWithEveryUI();
  return true;
}

// The shielding observer captures `this`, so it must not outlive the screen.
GameUI::~GameUI() { eng::NotificationCenter::getInstance()->removeAllObservers(this); }

// Clears the pointers without touching the nodes. Called while they are still children, it would
// leave them on screen with no member to reach them, so refreshGameUIWithMode removes them first.
void GameUI::initWithEveryUI() {
  cubeUI_ = nullptr;
  stateBox_ = nullptr;
  monsterUI_ = nullptr;
  pauseBox_ = nullptr;
  readyBoard_ = nullptr;
  goodsMenu_ = nullptr;
  monsterMap_ = nullptr;
  gameBox_ = nullptr;
  popBox_ = nullptr;
  luckyWheel_ = nullptr;
}

// --- building -------------------------------------------------------------------------------

void GameUI::refreshGameUIWithMode(int) {
  // The hour is read once per refresh; a round that runs across the change from day to night keeps
  // the artwork it started with.
  int hour = getHourTime();
  bool day = isDayHour(hour);
  removeChildByTag(kTagBackground);
  removeChildByTag(kTagOverlay);

  auto background =
      eng::Sprite::create(day ? "Background/x_GameDayBackground.png" : "Background/x_GameNightBackground.png");
  background->setPosition(VisibleRect::center());
  addChild(background, 0, kTagBackground);

  auto overlay = picture(day ? "z_zhezhaoday.png" : "z_zhezhao.png");
  overlay->setAnchorPoint({0.5f, 1});
  overlay->setPosition(VisibleRect::top());
  addChild(overlay, 1, kTagOverlay);

  // A pointer is acted on only while its node is still a child of this screen. The removal has to
  // come before initWithEveryUI, which forgets the pointers.
  for (eng::Node* old :
       {static_cast<eng::Node*>(cubeUI_), static_cast<eng::Node*>(monsterUI_), static_cast<eng::Node*>(stateBox_),
        static_cast<eng::Node*>(pauseBox_), readyBoard_, goodsMenu_, monsterMap_, gameBox_,
        static_cast<eng::Node*>(popBox_), static_cast<eng::Node*>(luckyWheel_)})
    if (old && old->getParent() == this) removeChild(old);
  initWithEveryUI();
  showCubeUI();
  showMonsterUI();
  showStateBox();

  // The screen is shared between rounds and refreshed for each, so the old registration is dropped
  // before the new one; otherwise one post would run setBlock once for every refresh so far.
  auto* centre = eng::NotificationCenter::getInstance();
  centre->removeObserver(this, Notify::kMainLayerShielded);
  centre->addObserver(this, Notify::kMainLayerShielded, [this](const eng::NotificationPayload& p) { setBlock(p); });
}

void GameUI::showCubeUI() {
  auto board = CubeMatrixUI::create();
  addChild(board, 0);
  cubeUI_ = board.get();
}

void GameUI::showMonsterUI() {
  auto monsters = MonsterHomeUI::create();
  addChild(monsters, 2);
  monsterUI_ = monsters.get();
}

void GameUI::showStateBox() {
  auto box = StataBox::create();
  addChild(box, 2);
  stateBox_ = box.get();
}

// --- boxes ----------------------------------------------------------------------------------

namespace {
// Posts 1, which setBlock turns into applyShielding. Callers update their pointers first, since
// the rule is worked out from them.
void shieldingChanged() { eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1); }
}  // namespace

// Goes through removePauseBoxNode rather than removePauseBox, so replacing an open box causes one
// shielding post, not two.
void GameUI::showPauseBox() {
  removePauseBoxNode();
  auto box = PauseBox::create();
  addChild(box, kPauseBoxZ, kTagPauseBox);
  pauseBox_ = box.get();
  shieldingChanged();
}

// The pointer is already null when the post goes out, so applyShielding hands the touches back to
// the board, monsters and strip, unless the settlement is up.
void GameUI::removePauseBox() {
  removePauseBoxNode();
  shieldingChanged();
}

void GameUI::removePauseBoxNode() {
  if (pauseBox_) removeChild(pauseBox_);
  pauseBox_ = nullptr;
}

void GameUI::showPopBox() {
  removeChildByTag(kTagPopBox);
  auto box = PopBox::create();
  addChild(box, kBoxZ, kTagPopBox);
  popBox_ = box.get();
  shieldingChanged();
}

// Posts nothing. applyShielding keeps the main layers on while just a pop box or the wheel is
// open, so closing one does not depend on a new pass.
void GameUI::removePopBox() {
  removeChildByTag(kTagPopBox);
  popBox_ = nullptr;
}

void GameUI::showLuckey() {
  removeLuckey();
  auto wheel = LuckyWheel::create();
  addChild(wheel, kBoxZ, kTagLuckyWheel);
  luckyWheel_ = wheel.get();
  shieldingChanged();
}

void GameUI::removeLuckey() {
  if (luckyWheel_) removeChild(luckyWheel_);
  luckyWheel_ = nullptr;
}

// Replaces a menu that is already open, so the ready board and the settlement can both ask for it.
// It hangs 5% of the visible height below the top edge: 48 points down on a height of 960.
void GameUI::showGoodMenu() {
  removeChildByTag(kTagGoodsMenu);
  auto menu = GoodsMenu::create();
  const eng::Rect visible = VisibleRect::getVisibleRect();
  menu->setPosition(0, visible.maxY() - 0.05f * visible.size.height);
  addChild(menu, kGoodsMenuZ, kTagGoodsMenu);
  goodsMenu_ = menu.get();
}

void GameUI::showReadyBoard() {
  removeChildByTag(kTagReadyBoard);
  auto board = ReadyBoard::create();
  // It slides up from below the screen, as over the main menu.
  board->setPosition(0, -1000);
  // The board is put in place below the screen and added before showReadyBoard starts it moving.
  // The goods menu follows, and the post comes last because applyShielding switches on both
  // readyBoard_ and goodsMenu_.
  addChild(board, kBoardZ, kTagReadyBoard);
  readyBoard_ = board.get();
  board->showReadyBoard();
  showGoodMenu();
  shieldingChanged();
}

// Takes the goods menu along with the board. In a replay the pause box is still open underneath,
// and with readyBoard_ null the shielding pass gives it the touches again.
void GameUI::removeReadyBoard() {
  removeChildByTag(kTagReadyBoard);
  removeChildByTag(kTagGoodsMenu);
  readyBoard_ = nullptr;
  goodsMenu_ = nullptr;
  shieldingChanged();
}

void GameUI::showMap() {
  removeChildByTag(kTagMap);
  auto map = MonsterMap::create();
  addChild(map, kBoardZ, kTagMap);
  monsterMap_ = map.get();
  // Places the map at the stage the round has reached at this moment; a map left open does not
  // follow later stage changes.
  map->setJieDian(GameDirector::sharedManager()->getCurrentGuanKa());
  shieldingChanged();
}

void GameUI::showGameOverBox() {
  // A second call while the box is up returns here, so the settlement is not created again and its
  // contents stay as they are.
  if (getChildByTag(kTagGameBox)) return;
  showGoodMenu();
  // The box holds the dim layer and, unscaled beside it, the settlement that lays itself out on
  // the screen.
  auto box = eng::Layer::create();
  // The dim layer alone is scaled by 4. Scaling the box instead would enlarge the settlement,
  // which is its other child.
  auto dim = eng::LayerColor::create({0, 0, 0, 140});
  dim->setScale(4);
  box->addChild(dim, 0);
  box->addChild(AccountUI::create(), 1, kTagAccount);
  addChild(box, kBoardZ, kTagGameBox);
  gameBox_ = box.get();
  shieldingChanged();
}

void GameUI::showBlackBoard() {
  removeBlackBoard();
  // Fallback size when there is no board or it has no frame child: the full visible width and the
  // lower half of the height.
  eng::Size frame{VisibleRect::getVisibleRect().size.width, VisibleRect::getVisibleRect().size.height * 0.5f};
  float bottom = VisibleRect::bottom().y;
  if (cubeUI_)
    if (eng::Node* f = cubeUI_->getChildByTag(CubeMatrixUI::kTagFrame)) {
      eng::Rect box = f->worldBoundingBox();
      frame = box.size;
      bottom = box.minY();
    }
  // Covers the lower 90% of the frame and is centred on the screen. A frame 600 wide and 700 high
  // gets a cover of 600 by 630, starting 300 left of the centre.
  auto cover = eng::LayerColor::create({0, 0, 0, 255}, frame.width, frame.height * 0.9f);
  cover->setPosition(VisibleRect::center().x - frame.width / 2, bottom);
  addChild(cover, 4, kTagBlackBoard);
  auto dark = eng::LayerColor::create({0, 0, 0, 124});
  addChild(dark, 4, kTagDarkLayer);
}

void GameUI::removeBlackBoard() {
  removeChildByTag(kTagBlackBoard);
  removeChildByTag(kTagDarkLayer);
}

void GameUI::removeCenterFun() { eng::NotificationCenter::getInstance()->removeAllObservers(this); }

// --- whole-screen control -------------------------------------------------------------------

void GameUI::pauseGameUIAllAction() {
  // Reaches the screen's children and their children. The board is one level deeper, so its
  // children are passed through the helper as well, which takes in the nodes below them.
  // resumeGameUIAllAction must walk the same nodes, or some would stay paused.
  for (const auto& child : getChildren()) pauseTwoLevels(child.get(), true);
  if (cubeUI_)
    for (const auto& child : cubeUI_->getChildren()) pauseTwoLevels(child.get(), true);
}

void GameUI::resumeGameUIAllAction() {
  for (const auto& child : getChildren()) pauseTwoLevels(child.get(), false);
  if (cubeUI_)
    for (const auto& child : cubeUI_->getChildren()) pauseTwoLevels(child.get(), false);
}

void GameUI::stopGameAllAction() {
  // getChildByTag hands back one node at a time, so the inner loop repeats until no node with that
  // tag is left.
  for (int tag : {AnimotePack::kTagFlameLeft, AnimotePack::kTagFlameRight, AnimotePack::kTagHint})
    while (eng::Node* n = getChildByTag(tag)) {
      n->stopAllActions();
      removeChild(n);
    }
}

void GameUI::setBlock(const eng::NotificationPayload& payload) {
  // A payload of 0 turns touches off for the whole round; another value lets the boxes that are
  // open decide.
  if (payload.asInt(1) == 0)
    shieldEverything();
  else
    applyShielding();
}

void GameUI::shieldEverything() {
  if (cubeUI_) cubeUI_->setBlock(false);
  if (monsterUI_) monsterUI_->setBlock(false);
  if (stateBox_) stateBox_->setBlock(false);
  // Several of these members are held as plain nodes, so the cast finds out whether they can be
  // shielded. It also yields null for a null pointer, which covers boxes that are not open.
  for (eng::Node* n : {static_cast<eng::Node*>(popBox_), static_cast<eng::Node*>(luckyWheel_),
                       static_cast<eng::Node*>(pauseBox_), readyBoard_, goodsMenu_, settlement()})
    if (auto* b = dynamic_cast<Blockable*>(n)) b->setBlock(false);
}

eng::Node* GameUI::settlement() const { return gameBox_ ? gameBox_->getChildByTag(kTagAccount) : nullptr; }

// Despite its name, setBlock(true) gives a layer the touches and false takes them away. The pop
// box and the wheel are switched on whenever they exist; after that the pause box has precedence
// over the settlement, and the main layers get touches only when neither of those two is open.
void GameUI::applyShielding() {
  auto block = [](eng::Node* n, bool on) {
    if (auto* b = dynamic_cast<Blockable*>(n)) b->setBlock(on);
  };
  auto mainLayers = [this](bool on) {
    if (cubeUI_) cubeUI_->setBlock(on);
    if (monsterUI_) monsterUI_->setBlock(on);
    if (stateBox_) stateBox_->setBlock(on);
  };
  block(popBox_, true);
  block(luckyWheel_, true);
  if (pauseBox_) {
    pauseBox_->setBlock(true);
    mainLayers(false);
    if (readyBoard_) {
      // The replay's ready board stands over the pause box: it takes the touches.
      pauseBox_->setBlock(false);
      block(readyBoard_, true);
      block(goodsMenu_, true);
    }
  } else if (eng::Node* box = getChildByTag(kTagGameBox)) {
    mainLayers(false);
    // The box from showGameOverBox is a plain layer, so the touches go to the settlement inside
    // it; a box that is itself Blockable would be switched directly.
    block(dynamic_cast<Blockable*>(box) ? box : box->getChildByTag(kTagAccount), true);
  } else {
    mainLayers(true);
  }
}

// --- banners --------------------------------------------------------------------------------

void GameUI::displayReady() {
  auto banner = picture("z_ready.png");
  banner->setPosition(convertToNodeSpace(VisibleRect::center()));
  // Starts invisible so that the fade-in has something to do; fade and growth run together for 0.8
  // s, then the banner removes itself.
  banner->setOpacity(0);
  banner->runAction(eng::Sequence::create(
      {eng::Spawn::create({eng::FadeIn::create(0.8f), eng::ScaleTo::create(0.8f, 1.5f)}), eng::RemoveSelf::create()}));
  addChild(banner, kBannerZ, kTagReady);
  MusicManager::sharedManager()->playOneEffect(9);
}

void GameUI::displayGo() {
  auto banner = picture("z_go.png");
  banner->setPosition(convertToNodeSpace(VisibleRect::center()));
  banner->setOpacity(0);
  banner->runAction(eng::Sequence::create(
      {eng::Spawn::create({eng::FadeIn::create(0.3f), eng::ScaleTo::create(0.3f, 1.5f)}), eng::RemoveSelf::create()}));
  addChild(banner, kBannerZ, kTagGo);
  MusicManager::sharedManager()->playOneEffect(8);
}

void GameUI::showBanner(const std::string& name, int tag, bool hold) {
  auto banner = picture(name);
  banner->setPosition(convertToNodeSpace(VisibleRect::center()));
  banner->setScale(0.5f);
  // With `hold` the steps last 0.5 + 0.4 + 0.2 + 1 + 1 = 3.1 s, without it 2.1 s.
  banner->runAction(eng::Sequence::create({eng::ScaleTo::create(0.5f, 1), eng::ScaleTo::create(0.4f, 1.2f),
                                           eng::ScaleTo::create(0.2f, 1), hold ? eng::DelayTime::create(1) : nullptr,
                                           eng::FadeOut::create(1), eng::RemoveSelf::create()}));
  addChild(banner, kBannerZ, tag);
}

void GameUI::displayBunaRush() {
  showBanner("z_bonus.png", kTagBanner, true);
  MusicManager::sharedManager()->playOneEffect(0);
}

void GameUI::displayTimeUp() {
  MusicManager::sharedManager()->playOneEffect(21);
  showBanner("z_timeup.png", kTagTimeUp, true);
}

void GameUI::displayBossComing() {
  showBanner("bosscomingzi.png", kTagBanner, false);
  MusicManager::sharedManager()->playOneEffect(51);
}

// --- combo, leaves, score -------------------------------------------------------------------

void GameUI::displayCombNum() {
  eng::Node* overlay = getTopOverlay();
  if (!overlay) return;
  int combo = GameDirector::sharedManager()->getCurrentComoNum();
  // A quick combo would stack its numbers in one place; the newest one replaces the last.
  overlay->removeChildByTag(kTagComboNumber);
  auto number = eng::LabelAtlas::create(std::to_string(combo), "GameFont/sz4.png", 23, 35, '0');
  number->setAnchorPoint({0.5f, 0.5f});
  const eng::Size& os = overlay->getContentSize();
  number->setPosition(0.15f * os.width, 0.25f * os.height);
  // Lets the word, a child of the number, fade out along with it.
  number->setCascadeOpacityEnabled(true);
  auto word = picture("red_comobo.png");
  word->setAnchorPoint({0, 0.5f});
  word->setPosition(number->getContentSize().width, number->getContentSize().height / 2);
  number->addChild(word);
  number->runAction(eng::Sequence::create({eng::FadeOut::create(1), eng::RemoveSelf::create()}));
  overlay->addChild(number, 2, kTagComboNumber);
  // Each full ten gets the extra animation and sound: 10, 20, 30. The test for above 0 is needed
  // because 0 % 10 is 0 as well.
  if (combo > 0 && combo % 10 == 0) {
    AnimotePack::getInstance()->playAnimation(ANIMOTE_COMBO_UP, convertToNodeSpace(VisibleRect::center()));
    MusicManager::sharedManager()->playOneEffect(45);
  }
}

// The amount is settled when the leaf starts but credited only when it lands, so a leaf removed in
// flight pays nothing. For kinds 1 to 3 it is the pet's skill value, which is 0 when no pet of the
// round has the skill.
void GameUI::displayBoHeAction(const eng::Vec2& point, int kind) {
  if (!stateBox_) return;
  GameDirector* director = GameDirector::sharedManager();
  int amount = 0;
  switch (kind) {
    case 0: amount = 10; break;
    case 1: amount = director->getThisSkillNum(PETSKILL_ATTACK_MINT); break;
    case 2: amount = director->getThisSkillNum(PETSKILL_MONSTER_MINT); break;
    case 3: amount = director->getThisSkillNum(PETSKILL_BOSS_MINT); break;
    default: return;
  }
  eng::Node* strip = stateBox_->getStrip();
  // The target is 60% along the strip at half its height, taken through world coordinates because
  // the leaf is a child of the screen, not of the strip.
  eng::Vec2 target = convertToNodeSpace(
      strip->convertToWorldSpace({strip->getContentSize().width * 0.6f, strip->getContentSize().height * 0.5f}));
  auto leaf = picture("z_yezi.png");
  leaf->setPosition(point);
  leaf->runAction(eng::Sequence::create({eng::MoveTo::create(kind == 0 ? 1.5f : 1.0f, target),
                                         call([amount] { GameDirector::sharedManager()->addBoHeNum(amount); }),
                                         eng::RemoveSelf::create()}));
  addChild(leaf, kLeafZ, kTagLeaf);
}

void GameUI::displayScoreAction(const eng::Vec2& point) {
  if (!stateBox_) return;
  GameDirector* director = GameDirector::sharedManager();
  int value = director->getThisSkillNum(PETSKILL_SCORE_SHARE);
  // Worked out anew at each call from the score at that time. The score is divided by 100 first,
  // in integers, so the remainder is lost: a skill value of 3 on 12,345 gives 3 * 123 = 369.
  auto bonus = [] {
    GameDirector* d = GameDirector::sharedManager();
    return d->getThisSkillNum(PETSKILL_SCORE_SHARE) * (d->getTotalScore() / 100);
  };
  // The glyph strip starts at ',' instead of '0', so the separators from strAddComma can be drawn
  // too; in ASCII '0' comes four places after the comma.
  auto number = eng::LabelAtlas::create(strAddComma(std::to_string(director->getTotalScore())), "GameFont/xx_sz_5.png",
                                        28, 37, ',');
  number->setAnchorPoint({0.5f, 0.5f});
  number->setPosition(point + eng::Vec2(70, 70));
  addChild(number, kLeafZ);

  // "× value %" beside the number, for half a second.
  auto signs = eng::Node::create();
  signs->setPosition(number->getPosition() + eng::Vec2(number->getContentSize().width / 2 + 4, 0));
  float x = 0;
  // Appends a node at the running x and moves x on by its width, which lines up sign, value and
  // percent sign without gaps.
  auto put = [&](const eng::NodePtr& n) {
    n->setAnchorPoint({0, 0.5f});
    n->setPosition(x, 0);
    x += n->getContentSize().width;
    signs->addChild(n);
  };
  put(eng::Sprite::create("GameFont/chengSign.png"));
  put(eng::LabelAtlas::create(std::to_string(value), "GameFont/xx_sz_5.png", 28, 37, ','));
  put(eng::Sprite::create("GameFont/perSign.png"));
  signs->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), eng::RemoveSelf::create()}));
  addChild(signs, kLeafZ);

  eng::Node* strip = stateBox_->getStrip();
  eng::Vec2 target = convertToNodeSpace(
      strip->convertToWorldSpace({strip->getContentSize().width * 0.15f, strip->getContentSize().height * 0.5f}));
  // A raw pointer, because a shared one captured below would place a reference to the number
  // inside the number's own action.
  auto* label = number.get();
  // The total is shown for 0.9 s, hidden, and comes back at 1.1 s as the bonus. It blinks once
  // more, sets off at 1.7 s and reaches the strip at 2.7 s; the bonus is added to the score at
  // that point.
  number->runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.5f), eng::DelayTime::create(0.4f), eng::Hide::create(), eng::DelayTime::create(0.2f),
       call([label, bonus] { label->setString(strAddComma(std::to_string(bonus()))); }), eng::Show::create(),
       eng::DelayTime::create(0.2f), eng::Hide::create(), eng::DelayTime::create(0.2f), eng::Show::create(),
       eng::DelayTime::create(0.2f), eng::Spawn::create({eng::MoveTo::create(1, target), eng::FadeOut::create(1)}),
       call([bonus] { GameDirector::sharedManager()->addScore(bonus(), SCORE_PETSKILL); }),
       eng::RemoveSelf::create()}));
}

// --- boss penalties -------------------------------------------------------------------------

void GameUI::showPenaltyText(const std::string& text, const eng::Vec2& offset) {
  if (!stateBox_) return;
  eng::Node* strip = stateBox_->getStrip();
  auto label = eng::Label::create(text, heitiFont(), 40);
  label->setColor({255, 0, 0});
  // The strip's anchor point is converted to this layer before the offset is added, so callers
  // give offsets relative to the strip. The text then sinks 50 points while it fades.
  label->setPosition(convertToNodeSpace(strip->convertToWorldSpace(strip->getAnchorPointInPoints())) + offset);
  label->runAction(eng::Sequence::create(
      {eng::Spawn::create({eng::MoveBy::create(1, {0, -50}), eng::FadeOut::create(1)}), eng::RemoveSelf::create()}));
  addChild(label, kBannerZ);
}

// Without a status strip no text appears, but the 20000 points are still deducted.
void GameUI::displayDecreseScore() {
  float width = stateBox_ ? stateBox_->getStrip()->getContentSize().width : 0;
  showPenaltyText("-20000", {-0.25f * width, -50});
  GameDirector::sharedManager()->addScore(-20000, SCORE_BOSSPENALTY);
}

void GameUI::displayDecreseBoHe() {
  float width = stateBox_ ? stateBox_->getStrip()->getContentSize().width : 0;
  showPenaltyText("-10", {0.2f * width, -50});
  // A mint cube's leaf is worth 10 (kind 0 in displayBoHeAction), so the penalty takes 10 mint and
  // one mint cube together and moves both tallies in step.
  GameDirector::sharedManager()->addBoHeNum(-10);
  GameDirector::sharedManager()->addBoHeCubeNum(-1);
}

void GameUI::displayDecreseTime() {
  if (stateBox_ && stateBox_->getTimeBar())
    if (eng::Node* overlay = getTopOverlay()) {
      auto flash = eng::Sprite::create("GameFont/z_xuetiao1.png");
      flash->setPosition(stateBox_->getTimeBar()->getPosition());
      flash->setOpacity(0);
      flash->runAction(
          eng::Sequence::create({eng::FadeIn::create(0.15f), eng::FadeOut::create(0.15f), eng::RemoveSelf::create()}));
      overlay->addChild(flash, 3);
    }
  // In milliseconds, so 2 s of the round. It stands outside the check above: the time is lost even
  // when the bar or the overlay is missing and no flash is shown.
  GameDirector::sharedManager()->addCurrentCutTime(-2000);
}

void GameUI::displayMonsterAddHP() {
  if (monsterUI_ && monsterUI_->getMonster()) monsterUI_->getMonster()->addHP(20000);
}

// --- shots ----------------------------------------------------------------------------------

float GameUI::calculateTwoPointRotate(const eng::Vec2& source, const eng::Vec2& target) {
  // Gives the rotation, clockwise from straight up, at which the beam's up axis points from the
  // target back to the source. From (100, 500) to (400, 100), dx is -300 and dy is 400, so t is
  // about 53.1 and the result about -36.9: up and to the left. A dx of 0 returns early and never
  // reaches the division.
  float dy = source.y - target.y;
  float dx = source.x - target.x;
  if (dx == 0 || dy == 0) return 0;
  float t = std::atan(std::fabs(dy) / std::fabs(dx)) * 180.0f / kPi;
  if (dy > 0 && dx < 0) return t - 90;
  if (dy > 0 && dx > 0) return 90 - t;
  if (dy < 0 && dx < 0) return -t - 90;
  return t + 90;  // dy < 0 and dx > 0
}

// The horizontal part of a length at an angle measured from the x axis; claculateSmallBian gives
// the vertical part. A length of 200 at 60 degrees has 100 across and about 173 up.
float GameUI::calculateLongBian(float len, float degrees) { return len * std::cos(degrees * kPi / 180.0f); }

float GameUI::claculateSmallBian(float len, float degrees) { return len * std::sin(degrees * kPi / 180.0f); }

eng::Node* GameUI::shootBeam(const std::string& name, const eng::Vec2& source, const eng::Vec2& target, float delay,
                             int effect, std::function<void()> then) {
  auto beam = picture(name);
  beam->setAnchorPoint({0.5f, 0});
  float rotation = calculateTwoPointRotate(source, target);
  beam->setRotation(rotation);
  // The beam points along its rotated up axis; its far end starts at the source.
  float len = beam->getContentSize().height;
  // Turns the clockwise-from-up rotation into an angle from the x axis. A rotation of -36.9
  // becomes 126.9; for a length of 100 the parts are about -60 and 80, so the base lies 60 right
  // of and 80 below the source, already on the way to the target.
  float a = 90 - rotation;
  beam->setPosition(source.x - calculateLongBian(len, a), source.y - claculateSmallBian(len, a));
  if (delay > 0) beam->setVisible(false);
  // After the delay the beam moves for 0.3 s and shrinks for 0.3 s, then `then` runs, just before
  // the node is removed. A beam taken away early never calls it. The returned pointer is not
  // owning and holds only while the beam is on screen.
  beam->runAction(eng::Sequence::create({delay > 0 ? eng::DelayTime::create(delay) : nullptr, eng::Show::create(),
                                         call([effect] { MusicManager::sharedManager()->playOneEffect(effect); }),
                                         eng::MoveBy::create(0.3f, target - source), eng::ScaleTo::create(0.3f, 1, 0),
                                         then ? call(then) : nullptr, eng::RemoveSelf::create()}));
  addChild(beam, kBeamZ);
  return beam.get();
}

void GameUI::monsterShootAction(const eng::Vec2& monster, const eng::Vec2& cube) {
  shootBeam("n_light1.png", monster, cube, 0, 46, nullptr);
}

eng::Node* GameUI::bossLaser(const eng::Vec2& monster, const eng::Vec2& target, std::function<void()> then) {
  int stage = GameDirector::sharedManager()->getCurrentGuanKa();
  // Integer division groups the picture types by five, and the limits keep the name within
  // jiguang1 to jiguang6: type 3 gives 0 and is raised to 1, type 12 gives 2, type 35 gives 7 and
  // is lowered to 6.
  int n = MonsterBase::pictureTypeForStage(stage) / 5;
  if (n < 1) n = 1;
  if (n > 6) n = 6;
  char name[32];
  std::snprintf(name, sizeof name, "jiguang%d.png", n);
  playJuGuangAction(monster);
  // The half second leaves time for the glow started above. `then` therefore runs about 1.1 s
  // after the call.
  return shootBeam(name, monster, target, 0.5f, 46, std::move(then));
}

void GameUI::bossOneSkill(const eng::Vec2& monster, const eng::Vec2& cube) {
  // The beam carries the cube's change too, so a pause holds both.
  eng::Node* beam = bossLaser(monster, cube, nullptr);
  // A second action beside the beam's own. It fires at 0.5 s, as the beam becomes visible, and the
  // beam lasts about 1.1 s, so it is not removed first.
  beam->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f), call([cube] {
                                           AnimotePack::getInstance()->playAnimation(ANIMOTE_CUBE_CHANGE, cube);
                                         })}));
}

void GameUI::bossTwoSkill(const eng::Vec2& monster, const eng::Vec2& cube) { bossLaser(monster, cube, nullptr); }

// The score is reduced when the beam has finished, not when the skill starts. Without a strip
// there is no target, and both beam and penalty are left out. The next two skills work the same
// way on time and mint.
void GameUI::bossThreeSkill(const eng::Vec2& monster) {
  if (!stateBox_) return;
  bossLaser(monster, convertToNodeSpace(stateBox_->getScoreWorldPosition()), [this] { displayDecreseScore(); });
}

void GameUI::bossFourSkill(const eng::Vec2& monster) {
  if (!stateBox_) return;
  bossLaser(monster, convertToNodeSpace(stateBox_->getTimeBarWorldPosition()), [this] { displayDecreseTime(); });
}

void GameUI::bossFiveSkill(const eng::Vec2& monster) {
  if (!stateBox_) return;
  bossLaser(monster, convertToNodeSpace(stateBox_->getBoHeWorldPosition()), [this] { displayDecreseBoHe(); });
}

void GameUI::bossSixSkill(const eng::Vec2& monster) {
  auto animation = AnimotePack::getInstance()->getAnimate(16);
  // The first frame gives the sprite its picture before the animation starts; an empty animation
  // gets a blank sprite, so front() is not called on an empty list.
  auto heal = animation->getFrames().empty() ? eng::Sprite::create()
                                             : eng::Sprite::createWithSpriteFrame(animation->getFrames().front());
  heal->setPosition(monster + eng::Vec2(5, 10));
  heal->setScale(1.2f);
  // The monster gains its HP only after the animation has played through, so removing the node
  // earlier means no healing.
  heal->runAction(eng::Sequence::create(
      {eng::Animate::create(animation), call([this] { displayMonsterAddHP(); }), eng::RemoveSelf::create()}));
  addChild(heal, kBeamZ);
}

void GameUI::displayBossOutAction() {
  auto flash = eng::LayerColor::create({255, 255, 255, 64});
  flash->runAction(
      eng::Sequence::create({eng::FadeOut::create(0.05f), eng::FadeOut::create(0.2f), eng::RemoveSelf::create()}));
  // 4 + 3 = 7, above the beams and the pause box.
  addChild(flash, kBoxZ + 3);
}

void GameUI::playJuGuangAction(const eng::Vec2& monster) {
  AnimotePack::getInstance()->playAnimation(ANIMOTE_BOSS_GLOW, monster);
}
