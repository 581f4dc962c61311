/*
 * Runs a round as a state machine on a 100 ms tick: gameRuning advances the current state's clock
 * and calls its tick method, which fires timed events and picks the next state. Play follows the
 * ready phase; once the countdown is below zero, play may branch to the last-chance offer and the
 * bonus rush, returns from both, commits the result and ends in the wheel or game over. Between
 * ticks, reports of scores, combos and cleared cubes change the same counters. gameStart only arms
 * this: the reset, props and pets are applied by the first tick after it.
 */
#include "round/GameDirector.h"

#include <algorithm>
#include <climits>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Log.h"
#include "net/HTTP_TYPE.h"
#include "net/HttpManager.h"
#include "net/ServerAddress.h"
#include "pets_shops/PetManager.h"
#include "round/AnimotePack.h"
#include "round/CubeMatrixUI.h"
#include "round/GameUI.h"
#include "round/MonsterHomeUI.h"
#include "round/PopBox.h"
#include "round/ScoreSign.h"
#include "round/StataBox.h"

namespace {

const char* const kTickKey = "gameRuning";
const char* const kAddTimeKey = "petSkillAddTime";
// The state clocks move in steps of this size and many events test for an exact reading such as
// 1000 or 2000. A step of 150 would go from 900 to 1050 and skip the event at 1000.
constexpr int kTickMs = 100;
constexpr int kRoundMs = 60000;
constexpr int kComboTimeout = 1000;
constexpr int kEasyComboTimeout = 1500;
constexpr int kFrenzyClears = 8;

// Effects by number.
constexpr int kEffectFrenzyStart = 18;
constexpr int kEffectHint = 23;
constexpr int kEffectClearFirst = 24;  // 24..30 for combos 1..7
constexpr int kEffectClearEight = 31;
constexpr int kEffectMint = 33;
constexpr int kEffectFrenzyClear = 39;

// The function-local static owns the shared director. It is empty until sharedNode fills it and
// again after destroy, so a later sharedManager call builds a fresh director.
std::shared_ptr<GameDirector>& instance() {
  static std::shared_ptr<GameDirector> node;
  return node;
}

GameUI* hud() { return GameUI::sharedManager(); }
// Looked up through the HUD on each use and not stored, because a replay removes the HUD's
// children and sets it up again. May be null, so callers test it.
CubeMatrixUI* board() { return hud()->getCubeUI(); }
MonsterHomeUI* monsters() { return hud()->getMonsterUI(); }
StataBox* strip() { return hud()->getStateBox(); }

}  // namespace

// --- the singleton --------------------------------------------------------------------------------

GameDirector* GameDirector::sharedManager() { return sharedNode().get(); }

std::shared_ptr<GameDirector> GameDirector::sharedNode() {
  auto& node = instance();
  if (!node) node = eng::create<GameDirector>();
  return node;
}

void GameDirector::destroy() {
  auto& node = instance();
  if (!node) return;
  // Off the scene first: a director left on a scene would outlive the frame it reports to.
  node->removeFromParent();
  node.reset();
}

GameDirector::GameDirector() = default;

GameDirector::~GameDirector() = default;

bool GameDirector::init() {
  resetRound();
  return true;
}

void GameDirector::onEnter() {
  eng::Node::onEnter();
  SceneManager::sharedManager()->setRoundLink(this);
}

void GameDirector::onExit() {
  auto* scenes = SceneManager::sharedManager();
  // Clears the link only if it still points here; another director may have entered and registered
  // before this one leaves.
  if (scenes->getRoundLink() == this) scenes->setRoundLink(nullptr);
  eng::Node::onExit();
}

// --- scrambled values -----------------------------------------------------------------------------

int GameDirector::getCurrentCutTime() const { return GameDataManager::UnLock(cutTimeLocked_); }
int GameDirector::getMaxTime() const { return GameDataManager::UnLock(maxTimeLocked_); }
int GameDirector::getCurrentGuanKa() const { return GameDataManager::UnLock(guanKaLocked_); }
int GameDirector::getMaxComoboNum() const { return GameDataManager::UnLock(maxComboLocked_); }

void GameDirector::setCutTime(int ms) { cutTimeLocked_ = GameDataManager::Lock(ms); }
void GameDirector::setMaxTime(int ms) { maxTimeLocked_ = GameDataManager::Lock(ms); }

// Writes the plain and the locked copy together. checkRoundData compares them, so a change to
// boHe_ alone would make the result fail the check.
void GameDirector::setBoHe(int n) {
  boHe_ = n;
  boHeLocked_ = GameDataManager::Lock(n);
}

// --- the round's course ---------------------------------------------------------------------------

void GameDirector::startTick() {
  // gameStart, resureGame and resumeRuning may find the tick already running; the guard keeps one
  // callback, so the clocks don't advance twice per step.
  if (!isScheduled(kTickKey)) schedule([this](float dt) { gameRuning(dt); }, kTickKey, kTickMs / 1000.0f);
}

void GameDirector::stopTick() { unschedule(kTickKey); }

void GameDirector::gameStart() {
  gameState_ = ROUND_START;
  gameMode_ = 0;
  // A round left from its pause box left the director paused.
  resume();
  startTick();
}

// Clears what one round accumulates but leaves gameState_, toolVec_ and petVec_ alone. The prop
// flags and the combo timeout go back to their defaults here, so applyBuffPropsPets has to run
// afterwards.
void GameDirector::resetRound() {
  playClock_ = readyClock_ = rushClock_ = lastChanceClock_ = overClock_ = 0;
  setMaxTime(kRoundMs);
  setCutTime(kRoundMs);
  guanKaLocked_ = GameDataManager::Lock(1);
  maxComboLocked_ = GameDataManager::Lock(0);
  totalScore_ = rushScore_ = levelScore_ = allScore_ = huodeJingYan_ = 0;
  scoreLocked_ = GameDataManager::Lock(0);
  scoreBySource_.fill(0);
  isBestLevel_ = false;
  comoNum_ = crazyComoNum_ = lastComboTime_ = crazyStart_ = 0;
  comboTimeout_ = kComboTimeout;
  setBoHe(0);
  boHeCubeNum_ = 0;
  cubeClearNum_ = petCubeProgress_ = specialCubeNum_ = toolCubeNum_ = crazyNum_ = petAttackNum_ = 0;
  isCrazy_ = isSuperCrazy_ = isSuperBullet_ = isSuperChongFen_ = false;
  createSpecialCube_ = createCubePet_ = isUseLast_ = false;
  luckeyShown_ = resultsSent_ = false;
  rushCubesAtStart_ = 0;
  bestScoreBefore_ = 0;
  currentPet_ = 0;
}

void GameDirector::applyBuffPropsPets() {
  // The buff first, then the props: 60 s, 66 s with the buff, 76 s with the alarm clock too.
  if (GameDataManager::sharedManager()->getBufferInf(BUFFER_TIME).active) {
    // The tenth is taken before the alarm clock adds its flat 10 s. The other way round, 60 s
    // would become 77 s instead of 76 s.
    int length = getMaxTime();
    setMaxTime(static_cast<int>(length + length * 0.1));
    // The remaining time follows each change of the maximum, so the round starts with a full
    // clock.
    setCutTime(getMaxTime());
  }
  if (!toolVec_.empty()) {
    // Counts the entries of toolVec_, including those the switch below has no case for. The number
    // goes out with the round counters.
    toolCubeNum_ = static_cast<int>(toolVec_.size());
    for (int prop : toolVec_) {
      switch (prop) {
        case PROPS_ALARMCLOCK:
          setMaxTime(getMaxTime() + 10000);
          setCutTime(getMaxTime());
          break;
        case PROPS_SUPERBULLET: isSuperBullet_ = true; break;
        case PROPS_SCOREBOOST: isSuperChongFen_ = true; break;
        case PROPS_EASYCOMBO: comboTimeout_ = kEasyComboTimeout; break;
        case PROPS_SUPERFRENZY: isSuperCrazy_ = true; break;
        default: break;
      }
    }
  }
  initPetFun();
}

// The elapsed time passed in is ignored: a late callback still counts as 100 ms, which keeps the
// exact clock tests below valid.
void GameDirector::gameRuning(float /*dt*/) {
  switch (gameState_) {
    case ROUND_WHEEL:
      if (!luckeyShown_) {
        luckeyShown_ = true;
        hud()->showLuckey();
      }
      break;
    case ROUND_START: {
      // resetRound zeroes the previous best score, which was set before the round started, so it
      // is carried across the reset.
      int keepBest = bestScoreBefore_;
      resetRound();
      bestScoreBefore_ = keepBest;
      MusicManager::sharedManager()->setBgMusic();
      hud()->refreshGameUIWithMode(gameMode_);
      applyBuffPropsPets();
      gameState_ = ROUND_READY;
      break;
    }
    case ROUND_READY:
      readyClock_ += kTickMs;
      readyTick();
      break;
    case ROUND_PLAYING:
      // Counts on below zero. gameTimeUp reads the negative values as the time since the countdown
      // ended.
      setCutTime(getCurrentCutTime() - kTickMs);
      playClock_ += kTickMs;
      playingTick();
      break;
    case ROUND_PAUSED: break;
    case ROUND_BONUSRUSH:
      rushClock_ += kTickMs;
      bonusRushTick();
      break;
    case ROUND_LASTCHANCE:
      lastChanceClock_ += kTickMs;
      lastChanceTick();
      break;
    case ROUND_GAMEOVER:
      overClock_ += kTickMs;
      gameOverTick();
      break;
    case ROUND_SETTLED: overClock_ += kTickMs; break;
    default: break;
  }
}

void GameDirector::readyTick() {
  if (StataBox* box = strip()) box->updateTimeProgress();
  if (readyClock_ == 100) {
    if (CubeMatrixUI* b = board()) b->createSpecialCubeByPet();
  }
  if (readyClock_ == 1000) {
    hud()->displayReady();
    int times = getThisSkillNum(PETSKILL_TIME_BONUS);
    // The test for times > 0 matters because a pet may have the skill with value 0, and times - 1
    // would then wrap to a huge unsigned repeat count.
    if (IsHaveThisSkill(PETSKILL_TIME_BONUS) && times > 0)
      schedule([this](float) { petSkillAddTime(); }, kAddTimeKey, 0.1f, static_cast<unsigned>(times - 1));
  }
  if (readyClock_ == 2000) hud()->displayGo();
  if (readyClock_ >= 2500) gameState_ = ROUND_PLAYING;
}

void GameDirector::petSkillAddTime() {
  // Compounds on the current maximum and drops the fraction: three calls take 60000 to 60600,
  // 61206 and 61818.
  setMaxTime(static_cast<int>(getMaxTime() * 1.01));
  setCutTime(getMaxTime());
}

void GameDirector::playingTick() {
  CubeMatrixUI* b = board();
  if (b) b->updateToolCubeCreate();
  if (StataBox* box = strip()) box->updateTimeProgress();

  // Asks for a hint after 1.5 s without a combo step, and only while none is on screen.
  if (b && !hud()->getChildByTag(AnimotePack::kTagHint) && playClock_ - lastComboTime_ >= 1500) b->promoteClear();
  if (hud()->getChildByTag(AnimotePack::kTagHint) && playClock_ % 1500 == 0)
    MusicManager::sharedManager()->playOneEffect(kEffectHint);

  // The finished combo is paid by its length before the count is cleared. The limit is 1000 ms, or
  // 1500 ms with the easy-combo prop.
  if (playClock_ - lastComboTime_ >= comboTimeout_) {
    addScore(GameDataManager::addScoreByMaxCombo(comoNum_), SCORE_COMBO);
    comoNum_ = 0;
    crazyComoNum_ = 0;
  }
  // The clock moves in steps of 100, so > 9999 first holds at 10000: a frenzy lasts 10 s, or 12 s
  // with a skill value of 2.
  if (isCrazy_ && playClock_ - crazyStart_ > 9999 + 1000 * getThisSkillNum(PETSKILL_FRENZY_TIME)) {
    isCrazy_ = false;
    // The two props hold for the first frenzy only.
    isSuperBullet_ = false;
    isSuperChongFen_ = false;
    MusicManager::sharedManager()->setBgMusic();
  }
  if (getCurrentCutTime() <= 0) gameTimeUp();
}

void GameDirector::gameTimeUp() {
  // At or below zero: the banner shows at -1000, the offer opens at -3000, and lower readings
  // choose the next stage. Play is re-entered after the offer and after the rush, so this method
  // runs again and moves one stage further each time.
  const int left = getCurrentCutTime();
  if (left == -1000 && !hud()->getChildByTag(GameUI::kTagTimeUp)) hud()->displayTimeUp();
  if (left > -3000) return;
  if (left == -3000) {
    MusicManager::sharedManager()->setBgMusic();
    hud()->pauseGameUIAllAction();
    gameState_ = ROUND_LASTCHANCE;
  } else if (board() && board()->isEnterBonuRushState()) {
    hud()->stopGameAllAction();
    gameState_ = ROUND_BONUSRUSH;
  } else if (!resultsSent_) {
    // Set before the commit, which stops the tick. When the tick is started again, this branch is
    // passed over and the wheel or game over follows.
    resultsSent_ = true;
    commitSeverData();
  } else {
    hud()->stopGameAllAction();
    if (GameDataManager::sharedManager()->getTurnInfo().turnAvailable && !luckeyShown_)
      gameState_ = ROUND_WHEEL;
    else
      gameState_ = ROUND_GAMEOVER;
  }
}

void GameDirector::bonusRushTick() {
  CubeMatrixUI* b = board();
  if (rushClock_ == 500) {
    hud()->displayBunaRush();
    // Counted before clearing begins, as the number sets the minimum length of the rush.
    rushCubesAtStart_ = b ? b->getSpecialAndToolNum() : 0;
  }
  if (rushClock_ >= 3000 && rushClock_ % 1000 == 0 && b) b->clearToolAndSpecial();
  // Needs both a board with nothing left for the rush and enough time: with 4 cubes at the start,
  // not before 4 * 1000 + 5000 = 9000 ms. Going back to play lets gameTimeUp choose the next
  // stage, since the countdown is still below zero.
  if ((!b || !b->isEnterBonuRushState()) && rushClock_ >= rushCubesAtStart_ * 1000 + 5000) gameState_ = ROUND_PLAYING;
  if (StataBox* box = strip()) {
    box->updateTotalScore();
    box->updateTotalBoHe();
  }
}

void GameDirector::lastChanceTick() {
  if (lastChanceClock_ == 100) hud()->showPopBox();
  if (PopBox* box = hud()->getPopBox()) box->updateTimepProgress();
  if (lastChanceClock_ >= PopBox::kOfferMs) {
    // Time is up for the offer: the same as the player closing it.
    hud()->removePopBox();
    // The state becomes play again with the countdown unchanged, so the next playing tick carries
    // on from there.
    resureGame();
  }
}

void GameDirector::gameOverTick() {
  if (overClock_ == 100) hud()->showMap();
  // The wait grows with the level reached: at level 5 the limit is 4000, so the box opens on the
  // tick that reads 4100.
  if (overClock_ > 3000 + 200 * getCurrentGuanKa()) {
    hud()->showGameOverBox();
    gameState_ = ROUND_SETTLED;
    stopTick();
  }
}

void GameDirector::pauseGame() {
  gameState_ = ROUND_PAUSED;
  stopTick();
  pause();
  hud()->pauseGameUIAllAction();
  MusicManager::sharedManager()->stopAllMusic();
  hud()->showPauseBox();
  hud()->showBlackBoard();
}

void GameDirector::resureGame() {
  // The state before the pause isn't stored but derived from the clock: no play time yet means the
  // ready phase goes on where its clock stopped. A pause during the rush or the offer therefore
  // resumes in play.
  gameState_ = playClock_ > 0 ? ROUND_PLAYING : ROUND_READY;
  resume();
  startTick();
  if (luckeyShown_) {
    gameState_ = ROUND_GAMEOVER;
    // After the wheel the round goes straight to game over. The clock is put at 100 and the tick
    // method called by hand, because the next regular tick would read 200 and never show the map.
    overClock_ = 100;
    gameOverTick();
  }
  hud()->resumeGameUIAllAction();
  MusicManager::sharedManager()->resumeAllMusic();
  hud()->removePauseBox();
  hud()->removeBlackBoard();
}

void GameDirector::pauseRuning() { stopTick(); }

void GameDirector::resumeRuning() { startTick(); }

void GameDirector::replayGameReadyBefore() { hud()->showReadyBoard(); }

void GameDirector::replayGameReadyAfter() {
  GameUI* screen = hud();
  screen->removeAllChildren();
  // The screen's own references to its parts went with them.
  screen->initWithEveryUI();
  screen->unscheduleAllCallbacks();
  screen->stopAllActions();
  // Must come before gameStart: it drops the old tick and any pending pet time bonus, and would
  // remove the new tick if it came later.
  unscheduleAllCallbacks();
  resume();
  gameStart();
}

void GameDirector::teardownRound() {
  GameUI* screen = hud();
  screen->removeCenterFun();
  screen->removeAllChildren();
  screen->initWithEveryUI();
  screen->removeFromParent();
  removeAllChildren();
  // The static in instance() still holds the shared director, so leaving the scene doesn't delete
  // it in the middle of this call.
  removeFromParent();
}

void GameDirector::backToMainMenuScene() {
  teardownRound();
  SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_GAME);
}

void GameDirector::QuitTheGame() { teardownRound(); }

// --- what the board, cubes, monsters and HUD report -----------------------------------------------

void GameDirector::addScore(int points, int kind) {
  // The kind is used as an index into scoreBySource_, so values outside the range are dropped
  // before anything changes.
  if (kind < SCORE_CUBE || kind > SCORE_MONSTERKILL) {
    eng::log("round: score of unknown kind %d ignored", kind);
    return;
  }
  const int before = totalScore_;
  long long total = totalScore_;
  if (gameState_ == ROUND_BONUSRUSH) {
    // In the rush points count double in the total but once in rushScore_: 300 points add 600 and
    // 300. The sums use long long so that they can be clamped before going back to int.
    total += 2LL * points;
    rushScore_ = static_cast<int>(std::clamp<long long>(static_cast<long long>(rushScore_) + points, 0, INT_MAX));
  } else {
    total += points;
  }
  totalScore_ = static_cast<int>(std::clamp<long long>(total, 0, INT_MAX));
  // Books the change that really took place after clamping, not the points asked for. With a total
  // of 100 and -300 points the source gets -100, so the sources still add up to the total, as
  // checkRoundData requires.
  scoreBySource_[kind] += totalScore_ - before;
  scoreLocked_ = GameDataManager::Lock(totalScore_);
}

void GameDirector::addComoNum() {
  // Clears outside the playing state, such as those of the bonus rush, earn no combo and end a
  // running one.
  if (gameState_ != ROUND_PLAYING) {
    comoNum_ = 0;
    return;
  }
  lastComboTime_ = playClock_;
  comoNum_ += 1;
  addScore(GameDataManager::addScoreByCommb(comoNum_), SCORE_COMBO);
  if (comoNum_ % 16 == 0) createSpecialCube_ = true;
  hud()->displayCombNum();
  if (comoNum_ > getMaxComoboNum()) maxComboLocked_ = GameDataManager::Lock(comoNum_);

  auto* music = MusicManager::sharedManager();
  if (isCrazy_) {
    // Held at 0 during a frenzy, so the next one needs eight new clears after this one has ended.
    crazyComoNum_ = 0;
    music->playOneEffect(kEffectFrenzyClear);
    return;
  }
  crazyComoNum_ += 1;
  // comoNum_ is at least 1 here. Combo 3 plays 24 + 3 - 1 = 26, combo 7 plays 30, and from 8 on
  // the sound stays at 31.
  music->playOneEffect(comoNum_ >= 8 ? kEffectClearEight : kEffectClearFirst + comoNum_ - 1);
  if (crazyComoNum_ == kFrenzyClears) {
    isCrazy_ = true;
    crazyNum_ += 1;
    crazyStart_ = playClock_;
    AnimotePack::getInstance()->playAnimation(ANIMOTE_FRENZY, VisibleRect::center());
    music->setBgMusic();
    music->playOneEffect(kEffectFrenzyStart);
  }
}

void GameDirector::addCubeClearNum(int n) {
  cubeClearNum_ += n;
  if (cubeClearNum_ != 0 && cubeClearNum_ % 100 == 0) {
    if (CubeMatrixUI* b = board()) b->createBoHe();
  }
  // Progress towards a pet cube counts only while a pet is left and the monster view allows
  // counting; when it doesn't, the progress starts over from 0.
  if (currentPet_ < static_cast<int>(petVec_.size())) {
    MonsterHomeUI* m = monsters();
    if (m && m->getIsCouldCount()) {
      petCubeProgress_ += n;
      if (petCubeProgress_ != 0 && petCubeProgress_ % 300 == 0) createCubePet_ = true;
    } else {
      petCubeProgress_ = 0;
    }
  }
}

void GameDirector::addSpecialCubeNum(int n) { specialCubeNum_ += n; }

void GameDirector::addBoHeNum(int n) {
  if (n > 0) MusicManager::sharedManager()->playOneEffect(kEffectMint);
  // A negative n takes away, silently and never below 0.
  setBoHe(std::max(0, boHe_ + n));
}

void GameDirector::addBoHeCubeNum(int n) { boHeCubeNum_ = std::max(0, boHeCubeNum_ + n); }

// Changes only the time left, not the maximum, and stops at 0: 500 ms left and -2000 give 0.
void GameDirector::addCurrentCutTime(int ms) { setCutTime(std::max(0, getCurrentCutTime() + ms)); }

void GameDirector::guankaUpgrad() { guanKaLocked_ = GameDataManager::Lock(getCurrentGuanKa() + 1); }

void GameDirector::petAtteckMonster(eng::Vec2 point) {
  petAttackNum_ += 1;
  hud()->displayCubePetAtteck(point);
  if (MonsterHomeUI* m = monsters()) m->deadPetAction();
}

// --- pets -----------------------------------------------------------------------------------------

bool GameDirector::IsHaveThisSkill(int skill) const {
  return std::any_of(petVec_.begin(), petVec_.end(), [skill](const PETDATA& p) { return p.skillType == skill; });
}

// The first pet with the skill decides; values of further pets are not added. The fraction is cut
// off, and 0 means no such pet or a value below 1.
int GameDirector::getThisSkillNum(int skill) const {
  for (const PETDATA& p : petVec_)
    if (p.skillType == skill) return static_cast<int>(p.skillValue);
  return 0;
}

PETDATA GameDirector::getCurrentPetData() const {
  // Past the last pet, or with no pets, the caller gets a default record instead of an
  // out-of-range read.
  if (currentPet_ < 0 || currentPet_ >= static_cast<int>(petVec_.size())) return PETDATA();
  return petVec_[currentPet_];
}

void GameDirector::initPetFun() {
  setPetVec(PetManager::shareManager()->getPetInfo());
  if (petVec_.empty()) return;
  currentPet_ = 0;
  if (MonsterHomeUI* m = monsters()) m->initCurrentPet();
}

// --- the result -----------------------------------------------------------------------------------

bool GameDirector::checkRoundData() const {
  int sum = 0;
  for (int s : scoreBySource_) sum += s;
  return GameDataManager::UnLock(scoreLocked_) == totalScore_ && GameDataManager::UnLock(boHeLocked_) == boHe_ &&
         sum == totalScore_ && totalScore_ >= 0 && rushScore_ >= 0 && boHe_ >= 0 && boHeCubeNum_ >= 0 &&
         getCurrentGuanKa() >= 1 && getMaxComoboNum() >= comoNum_ && getCurrentCutTime() <= getMaxTime();
}

std::array<int, 4> GameDirector::scoreCheckValues(const std::string& key, int uid, int roundsPlayed, int score) {
  return scoresign::checkValues(key, uid, roundsPlayed, score);
}

std::string GameDirector::endGameQuery(int uid, int roundsPlayed) const {
  // Computed from allScore_, so the level and pet bonuses must already be in it.
  const std::array<int, 4> check = scoreCheckValues(serverScoreKey(), uid, roundsPlayed, allScore_);
  // The values fill the slots by position, fifteen of each; a new field has to go into the text
  // and the list at the same place.
  return HttpManager::formatQuery(
      "uid=%d&scoreInfo=%d/%d/%d/%d/%d&gameMessage=%d/%d/%d/%d/%d&taskMessage=%d/%d/%d/%d",
      {uid, allScore_, check[0], check[1], check[2], check[3], boHeCubeNum_, getCurrentGuanKa(), getMaxComoboNum(),
       isUseLast_ ? 1 : 0, 1, huodeJingYan_, petAttackNum_, specialCubeNum_, crazyNum_});
}

void GameDirector::commitSeverData() {
  // Halts the round until something starts the tick again, also when the check fails and nothing
  // is sent.
  stopTick();
  if (!checkRoundData()) {
    SceneManager::sharedManager()->showTk(FRAME_SERVERMSG, REWARD_ACTIVITY, 2, 0, "", false,
                                          a2u("数据异常，请正常进行游戏"), 0);
    return;
  }
  const UserSelf profile = UserManager::shareManager()->getUserInfo();
  levelScore_ = GameDataManager::addScoreByLevel(profile.grade, totalScore_);
  // The pet percentage applies to the sum with the level bonus: 10000 + 500 with 10 percent gives
  // 11550. Experience is then worked out from that raised score and gets its own percentage.
  allScore_ = totalScore_ + levelScore_;
  if (IsHaveThisSkill(PETSKILL_SCORE_BONUS))
    allScore_ = static_cast<int>(allScore_ * (1 + getThisSkillNum(PETSKILL_SCORE_BONUS) / 100.0));
  huodeJingYan_ = GameDataManager::addExperienByScore(allScore_);
  if (IsHaveThisSkill(PETSKILL_EXP_BONUS))
    huodeJingYan_ = static_cast<int>(huodeJingYan_ * (1 + getThisSkillNum(PETSKILL_EXP_BONUS) / 100.0));
  isBestLevel_ = allScore_ > profile.bestScore;

  RoundCounters counters;
  counters.allScore = allScore_;
  counters.crazyNum = crazyNum_;
  counters.toolCubeNum = toolCubeNum_;
  counters.specialCubeNum = specialCubeNum_;
  counters.cubeClearNum = cubeClearNum_;
  counters.maxComoboNum = getMaxComoboNum();
  GameDataManager::sharedManager()->setRoundCounters(counters);

  HttpManager::getInstance()->HttpSendData(HTTP_ENDGAME, endGameQuery(profile.uid, profile.totalRounds));
}
