#include "Bot.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "Base/MainMenuScene.h"
#include "Base/SceneManager.h"
#include "BotInput.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Application.h"
#include "eng/Backend.h"
#include "eng/Clock.h"
#include "eng/Director.h"
#include "eng/Engine.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/TableView.h"
#include "eng/TableViewCell.h"
#include "lobby/AccountUI.h"
#include "lobby/DialogBase.h"
#include "lobby/MainBeginBoard.h"
#include "lobby/ReadyBoard.h"
#include "lobby/freshmanGuide.h"
#include "pets_shops/ToolTuiSong.h"
#include "round/CubeBase.h"
#include "round/CubeMatrixUI.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/LuckyWheel.h"
#include "round/PauseBox.h"
#include "round/PopBox.h"
#include "social/AlterBox.h"
#include "social/Announcement.h"
#include "social/AnnountmentTextDialog.h"
#include "social/DailyNodeTK.h"
#include "social/OptionMenu.h"
#include "social/QandA.h"
#include "ui/Frame.h"
#include "ui/STBButton.h"

namespace {

constexpr int kFps = 60;
// A person who has not been able to do anything for this long is lost, not patient.
constexpr long kStuckFrames = 120L * kFps;

double gameSeconds() {
  eng::Backend* b = eng::Engine::backend();
  return b ? b->clock().monotonicSeconds() : 0;
}

eng::Scene* runningScene() {
  auto* d = eng::Director::getInstance();
  return d ? d->getRunningScene() : nullptr;
}

eng::Node* child(eng::Node* n, int tag) { return n ? n->getChildByTag(tag) : nullptr; }

eng::Node* path(eng::Node* n, std::initializer_list<int> tags) {
  for (int t : tags) n = child(n, t);
  return n;
}

// A menu item a finger can press now: shown, enabled, in an enabled menu.
bool pressable(eng::Node* item) {
  if (!item || !item->isVisibleInTree() || !item->isRunning()) return false;
  auto* mi = dynamic_cast<eng::MenuItem*>(item);
  if (mi && !mi->isEnabled()) return false;
  if (auto* menu = dynamic_cast<eng::Menu*>(item->getParent()); menu && !menu->isEnabled()) return false;
  return true;
}

// Nothing on it moves: a panel that slides in is pressed once it has arrived.
bool settled(eng::Node* n) { return n->getNumberOfRunningActions() == 0; }

GameDirector* round() { return GameDirector::sharedManager(); }

}  // namespace

// --- the report ----------------------------------------------------------------------------

std::string BotRound::json() const {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "{\"round\":%d,\"score\":%d,\"stage\":%d,\"cubes_cleared\":%d,\"max_combo\":%d,\"frenzies\":%d,"
                "\"pet_attacks\":%d,\"last_hit\":%s,\"game_seconds\":%.3f,\"cpu_ms\":%.3f,\"rss_kb\":%ld}",
                index, score, stage, cubesCleared, maxCombo, frenzies, petAttacks, lastHit ? "true" : "false",
                gameSeconds, cpuMs, rssKb);
  return buf;
}

std::string BotRound::summary() const {
  char buf[256];
  std::snprintf(
      buf, sizeof buf,
      "round %d: score %d, stage %d, %d cubes, combo %d, %d frenzies, %d pet attacks%s%s, %.1f s, %.1f ms cpu", index,
      score, stage, cubesCleared, maxCombo, frenzies, petAttacks, lastHit ? ", last hit" : "",
      wheelSpun ? ", wheel" : "", gameSeconds, cpuMs);
  return buf;
}

long residentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int64_t Bot::epochSecondsForSeed(uint64_t seed) {
  // 2027-01-01 10:00 UTC, then one of ten years of days and one of six daytime hours.
  constexpr int64_t kBase = 1798797600;
  return kBase + static_cast<int64_t>(seed % 3650) * 86400 + static_cast<int64_t>((seed / 3650) % 6) * 3600;
}

// --- the loop ------------------------------------------------------------------------------

int runDriven(eng::Application& app, const std::function<bool()>& afterFrame, double maxSeconds, bool paced) {
  eng::Director* d = eng::Director::getInstance();
  eng::Backend* b = eng::Engine::backend();
  if (!d || !b) return 1;
  d->setAppEventHandler([&app](eng::AppEvent e) {
    if (e == eng::AppEvent::EnterBackground) app.applicationDidEnterBackground();
    if (e == eng::AppEvent::EnterForeground) app.applicationWillEnterForeground();
  });
  if (!app.applicationDidFinishLaunching()) return 1;
  eng::Clock& clock = b->clock();
  double played = 0, last = clock.monotonicSeconds();
  bool done = false;
  while (!done && !d->isEndRequested()) {
    double dt;
    if (b->isHeadless() || !paced) {
      dt = d->getAnimationInterval();
    } else {
      b->waitForNextFrame(d->getAnimationInterval());
      const double now = clock.monotonicSeconds();
      dt = std::min(now - last, 0.25);
      last = now;
    }
    eng::runOneFrame(dt);
    played += dt;
    done = afterFrame();
    if (maxSeconds >= 0 && played + 1e-9 >= maxSeconds) break;
  }
  d->setAppEventHandler(nullptr);
  return 0;
}

// --- the bot -------------------------------------------------------------------------------

Bot::Bot(const Options& options, TouchInput& input) : options_(options), input_(input), rng_(options.seed) {
  if (!options_.reportFile.empty()) {
    report_ = std::fopen(options_.reportFile.c_str(), "w");
    if (!report_) std::fprintf(stderr, "quillet: cannot write the report to %s\n", options_.reportFile.c_str());
  }
  if (options_.rounds <= 0) finished_ = true;
}

Bot::~Bot() {
  if (report_) std::fclose(report_);
}

bool Bot::chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
int Bot::between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

// How long it looks before it touches is drawn once per touch, not once per frame of looking, so
// that a reply landing a frame later does not shift every choice after it.
bool Bot::patient(int lo, int hi) const { return idleFrames_ >= lo + static_cast<long>((hi - lo) * patience_); }

void Bot::tapPoint(eng::Vec2 p) {
  input_.press(p);
  pressed_ = true;
  pressPoint_ = p;
  idleFrames_ = 0;
  patience_ = std::uniform_real_distribution<double>(0, 1)(rng_);
}

void Bot::tap(const eng::Node* node) {
  const eng::Rect r = node->worldBoundingBox();
  tapPoint({r.midX(), r.midY()});
}

bool Bot::tapButton(eng::Node* button) {
  if (!pressable(button)) return false;
  tap(button);
  return true;
}

void Bot::holdOff() {
  if (pressed_) {
    input_.release(pressPoint_);
    pressed_ = false;
  }
}

void Bot::afterFrame() {
  if (finished_) return;
  // A finger that went down last frame comes up on this one: a tap, as a menu wants it.
  if (pressed_) {
    input_.release(pressPoint_);
    pressed_ = false;
    return;
  }
  ++idleFrames_;
  if (std::getenv("QUILLET_BOT_TRACE") && (++traceFrames_ % 300) == 0) {
    eng::Scene* sc = runningScene();
    std::fprintf(stderr, "[bot] t=%.1f scene=%d state=%d idle=%ld children=", gameSeconds(),
                 SceneManager::sharedManager()->getCurrentScene(),
                 SceneManager::sharedManager()->getCurrentScene() == SCENE_GAME ? round()->getGameState() : -1,
                 idleFrames_);
    if (sc)
      for (const auto& c : sc->getChildren()) std::fprintf(stderr, "%d ", c->getTag());
    std::fprintf(stderr, "\n");
  }
  if (cooldown_ > 0) {
    --cooldown_;
    return;
  }
  auto* d = eng::Director::getInstance();
  if (!d || d->isInTransition() || !runningScene()) return;
  bool acted = handleOverlays();
  if (!acted) {
    switch (SceneManager::sharedManager()->getCurrentScene()) {
      case SCENE_LOADING: acted = handleLogin(); break;
      case SCENE_MAINMENU: acted = handleMainMenu(); break;
      case SCENE_GAME: acted = handleRound(); break;
      default: break;
    }
  }
  (void)acted;
  if (idleFrames_ > kStuckFrames && stuck_.empty()) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "nothing to do for %ld s on scene %d", idleFrames_ / kFps,
                  SceneManager::sharedManager()->getCurrentScene());
    stuck_ = buf;
  }
}

// Boxes that lie over any scene: the waiting indicator, the message frame, the nickname editor,
// the boost offer.
bool Bot::handleOverlays() {
  eng::Scene* scene = runningScene();
  if (scene->getChildByTag(TAG_WAITING)) return true;  // a request is under way: hands off
  if (auto* frame = dynamic_cast<Frame*>(scene->getChildByTag(TAG_FRAME))) {
    eng::Node* menu = frame->getChildByTag(Frame::kMenuTag);
    const int kind = frame->getFrameType();
    // Connection lost: try again. Not enough of something: no, thanks (the other button buys).
    const bool shortage = kind == FRAME_NOCRYTAL || kind == FRAME_NOLOVEHEART || kind == FRAME_NOMINT;
    eng::Node* button = child(menu, shortage ? Frame::kCancelTag : Frame::kOkTag);
    if (!button) button = child(menu, Frame::kOkTag);
    if (!pressable(button) || !settled(frame)) return true;
    // A moment to read it, as a person takes.
    if (!patient(20, 45)) return true;
    tapButton(button);
    waitFrames(between(10, 20));
    return true;
  }
  if (scene->getChildByTag(TAG_MODIFYNAME)) return handleLogin();
  // The announcements after login: read a while once the board stands (and its picture is in),
  // then confirmed, one after the other.
  if (eng::Node* notice = scene->getChildByTag(TAG_ANNOUNCEMENT)) {
    eng::Node* confirm = nullptr;
    bool ready = false;
    if (auto* text = dynamic_cast<AnnountmentTextDialog*>(notice)) {
      confirm = path(text->getBoard(), {AnnountmentTextDialog::kTagMenu, AnnountmentTextDialog::kTagConfirm});
      ready = settled(text->getBoard());
    } else if (auto* picture = dynamic_cast<Announcement*>(notice)) {
      confirm = path(picture->getBoard(), {Announcement::kTagMenu, Announcement::kTagConfirm});
      // Not while it lingers after the press. A picture that could not be had left a message
      // frame, answered above, and the board is confirmed without it.
      ready = settled(picture->getBoard()) && settled(picture);
    }
    if (!ready || !pressable(confirm) || !patient(40, 90)) return true;
    tapButton(confirm);
    waitFrames(between(20, 30));
    return true;
  }
  // The weekly login box that opens by itself: today's reward is taken, as anyone would.
  if (auto* box = dynamic_cast<DailyNodeTK*>(scene->getChildByTag(TAG_DAILYSIGN))) {
    eng::Node* confirm = path(box, {DailyNodeTK::kTagFrame, DailyNodeTK::kTagMenu, DailyNodeTK::kTagConfirm});
    if (!pressable(confirm) || !patient(30, 60)) return true;
    tapButton(confirm);
    waitFrames(between(10, 20));
    return true;
  }
  if (handleTutorial()) return true;
  for (const auto& c : scene->getChildren()) {
    eng::Node* menu = c->getChildByTag(ToolTuiSong::kTagMenu);
    eng::Node* decline = child(menu, ToolTuiSong::kTagDecline);
    eng::Node* buy = child(menu, ToolTuiSong::kTagBuy);
    if (!decline || !buy || !c->getChildByTag(ToolTuiSong::kTagDim)) continue;
    if (!settled(c.get()) || !patient(30, 60)) return true;
    auto* data = GameDataManager::sharedManager();
    const int dearer = std::max(data->getZuanShiByIndex(0), data->getZuanShiByIndex(1));
    const bool afford = UserManager::shareManager()->getTotalCrytal() >= dearer;
    tapButton(afford && chance(0.3) ? buy : decline);
    waitFrames(between(10, 20));
    return true;
  }
  return false;
}

// The tutorial of a new player: it does what each step asks, the picture, the button or the cell
// under the finger, reading help when it is opened for it. Its last press starts a round.
bool Bot::handleTutorial() {
  eng::Scene* scene = runningScene();
  auto* guide = dynamic_cast<freshmanGuide*>(scene->getChildByTag(TAG_FRESHMANGUIDE));
  if (!guide) return false;
  if (guide->isWaitingForHelp()) {
    auto* help = dynamic_cast<QandA*>(scene->getChildByTag(TAG_QDA));
    eng::Node* close = path(help, {QandA::kTagMenu, QandA::kTagClose});
    if (!pressable(close) || !settled(help) || !patient(60, 120)) return true;
    tapButton(close);
    waitFrames(between(20, 40));
    return true;
  }
  // The screens underneath slide in: a person waits until they stand.
  eng::Node* layer = scene->getChildByTag(1);
  eng::Node* ready = child(layer, MainMenuScene::kTagReadyBoard);
  if (ready && (!settled(ready) || ready->getPosition().y != 0)) return true;
  eng::Node* options = path(scene, {TAG_OPTION, OptionMenu::kTagFrame});
  if (options && !settled(options)) return true;
  if (!patient(40, 80)) return true;
  const int step = guide->getCurrentFram();
  if (step == 1 || step == 2) {
    tap(guide->getChildByTag(freshmanGuide::kTagPicture));
  } else if (step >= 5 && step <= 7) {
    const eng::Rect cell = freshmanGuide::cellRect(step - 5);
    tapPoint({cell.midX(), cell.midY()});
  } else if (STBButton* button = guide->getButton()) {
    const bool starts = button->getTag() == freshmanGuide::kTagStart;
    if (!tapButton(button)) return true;
    if (starts) {
      // The round takes what the board holds after the tutorial's three touches.
      auto* board = dynamic_cast<ReadyBoard*>(ready);
      current_.props =
          board && board->getPropList() ? board->getPropList()->getSelectPropsVector() : std::vector<int>{};
      beginRound();
    }
  } else {
    return true;
  }
  waitFrames(between(20, 40));
  return true;
}

// A new player: the dice draws a name, confirm sends it; a name the server refuses leaves its
// message in the box and the confirm button off, and the dice draws another.
bool Bot::handleLogin() {
  eng::Node* frame = path(runningScene(), {TAG_MODIFYNAME, AlterBox::kTagFrame});
  if (!frame) return false;
  auto* editor = dynamic_cast<AlterBox*>(runningScene()->getChildByTag(TAG_MODIFYNAME));
  eng::Node* dice = path(frame, {AlterBox::kTagDiceMenu, AlterBox::kTagDice});
  eng::Node* confirm = path(frame, {AlterBox::kTagConfirmMenu, AlterBox::kTagConfirm});
  if (!patient(20, 40)) return true;
  if (!rolled_ || (editor && !editor->isConfirmEnabled())) {
    if (!tapButton(dice)) return true;
    rolled_ = true;
    waitFrames(between(10, 20));
    return true;
  }
  if (tapButton(confirm)) {
    rolled_ = false;
    waitFrames(between(30, 60));
  }
  return true;
}

bool Bot::handleMainMenu() {
  eng::Node* layer = runningScene()->getChildByTag(1);
  if (!dynamic_cast<MainMenuScene*>(layer)) return false;
  if (eng::Node* ready = layer->getChildByTag(MainMenuScene::kTagReadyBoard)) return handleReadyBoard(ready);
  eng::Node* board = layer->getChildByTag(MainMenuScene::kTagMainBoard);
  eng::Node* start = path(board, {MainBeginBoard::kTagStartMenu, MainBeginBoard::kTagStart});
  if (!pressable(start)) return false;
  // The weekly login box opens a second into the main menu: a person lets it come before starting
  // a round (and gives up on it after a few seconds).
  constexpr long kSignInWait = 4L * kFps;
  if (UserManager::shareManager()->getSignInPending() && GameDataManager::sharedManager()->getWeekLoadIsRaward() == 0 &&
      signInWaitFrames_ < kSignInWait) {
    ++signInWaitFrames_;
    idleFrames_ = 0;
    return true;
  }
  if (UserManager::shareManager()->getUserOwnLoveHeartNums() <= 0) {
    // No heart: wait for the next one, as a patient player does.
    ++heartWaitFrames_;
    idleFrames_ = 0;
    return true;
  }
  if (!patient(30, 60)) return true;
  propsChosen_ = false;
  tapButton(start);
  waitFrames(between(20, 40));
  return true;
}

bool Bot::handleReadyBoard(eng::Node* board) {
  // It slides in from below: wait until it stands.
  if (board->getNumberOfRunningActions() > 0 || board->getPosition().y != 0) return true;
  if (auto* rb = static_cast<ReadyBoard*>(board); rb->getStartState() != ReadyBoard::START_IDLE) return true;
  if (!patient(30, 60)) return true;
  auto* user = UserManager::shareManager();
  if (!propsChosen_) {
    propsChosen_ = true;
    wantedProps_.clear();
    // Sometimes a prop or two it can afford: one it owns, or one its mint pays for twice over.
    if (chance(0.5)) {
      auto* data = GameDataManager::sharedManager();
      std::vector<int> choices;
      for (int i = 0; i < DialogBase::kPropCount; ++i) {
        const int type = DialogBase::kFirstProp + i;
        if (!data->isUnLock(type)) continue;
        const bool owned = user->getUserPropsNumsByPROPSTYPE(type) > 0;
        if (owned || user->getTotalMints() >= 2 * data->getProsInf(type).price) choices.push_back(i);
      }
      std::shuffle(choices.begin(), choices.end(), rng_);
      const size_t n = std::min<size_t>(choices.size(), static_cast<size_t>(between(1, 2)));
      wantedProps_.assign(choices.begin(), choices.begin() + static_cast<long>(n));
    }
  }
  auto* rb = static_cast<ReadyBoard*>(board);
  while (!wantedProps_.empty()) {
    const int index = wantedProps_.back();
    wantedProps_.pop_back();
    DialogBase* list = rb->getPropList();
    eng::TableView* table = list ? list->getTable() : nullptr;
    eng::TableViewCell* cell = table ? table->cellAtIndex(index) : nullptr;
    if (!cell || list->isSelected(index) || list->isBlocked()) continue;
    // Only a cell the list shows whole; the others would need a scroll first.
    const eng::Rect view = table->worldBoundingBox(), r = cell->worldBoundingBox();
    if (!view.containsPoint({r.midX(), r.minY() + 2}) || !view.containsPoint({r.midX(), r.maxY() - 2})) continue;
    tap(cell);
    current_.props.push_back(DialogBase::kFirstProp + index);
    waitFrames(between(20, 40));
    return true;
  }
  if (user->getUserOwnLoveHeartNums() <= 0) {
    ++heartWaitFrames_;
    idleFrames_ = 0;
    return true;
  }
  eng::Node* start = child(rb->getMenu(), ReadyBoard::kTagStart);
  if (!tapButton(start)) return true;
  beginRound();
  waitFrames(between(20, 40));
  return true;
}

void Bot::beginRound() {
  std::vector<int> props = std::move(current_.props);
  current_ = BotRound{};
  current_.props = std::move(props);
  current_.index = static_cast<int>(rounds_.size()) + 1;
  roundStartGame_ = gameSeconds();
  roundStartCpu_ = processCpuMs();
  inRound_ = true;
  lastChanceDecided_ = false;
  wheelPresses_ = 0;
}

bool Bot::handleRound() {
  GameUI* ui = GameUI::sharedManager();
  GameDirector* d = round();
  if (!ui || !ui->getParent()) return false;
  switch (d->getGameState()) {
    case ROUND_PLAYING:
      if (d->getCurrentCutTime() > 0) return playBoard();
      return false;
    case ROUND_PAUSED: {
      // Something paused the round (the window lost the focus): carry on.
      auto* box = static_cast<PauseBox*>(ui->getChildByTag(GameUI::kTagPauseBox));
      eng::Node* cont = box ? child(box->getMenu(), PauseBox::kTagContinue) : nullptr;
      if (!pressable(cont) || !patient(20, 40)) return true;
      tapButton(cont);
      waitFrames(between(10, 20));
      return true;
    }
    case ROUND_LASTCHANCE: {
      auto* box = static_cast<PopBox*>(ui->getChildByTag(GameUI::kTagPopBox));
      eng::Node* menu = box ? box->getMenu() : nullptr;
      if (!menu || !patient(40, 80)) return true;
      const int price = GameDataManager::sharedManager()->getZuanShiByIndex(PopBox::kPriceIndex);
      CubeMatrixUI* board = ui->getCubeUI();
      const bool worth = board && board->getChangeColor() != 0;
      const bool afford = UserManager::shareManager()->getTotalCrytal() >= price;
      if (tapButton(child(menu, worth && afford ? PopBox::kTagBuy : PopBox::kTagClose))) {
        current_.lastHit = current_.lastHit || (worth && afford);
        waitFrames(between(20, 40));
      }
      return true;
    }
    case ROUND_WHEEL: {
      auto* wheel = static_cast<LuckyWheel*>(ui->getChildByTag(GameUI::kTagLuckyWheel));
      if (!wheel || !wheel->getIsStopped() || !patient(30, 60)) return true;
      // The free spin, then close once the prize shows.
      if (wheel->getSpinsDone() == 0 && wheelPresses_ == 0) {
        if (tapButton(path(wheel, {LuckyWheel::kTagStartMenu, LuckyWheel::kTagStart}))) {
          ++wheelPresses_;
          current_.wheelSpun = true;
        }
      } else {
        // A look at the prize before closing.
        if (wheel->getSpinsDone() > 0 && !wheel->getChildByTag(LuckyWheel::kTagPrizeAmount)) return true;
        if (!tapButton(path(wheel, {LuckyWheel::kTagTopMenu, LuckyWheel::kTagClose})))
          tapButton(path(wheel, {LuckyWheel::kTagBottomMenu, LuckyWheel::kTagClose}));
      }
      waitFrames(between(20, 40));
      return true;
    }
    case ROUND_SETTLED: {
      auto* account = static_cast<AccountUI*>(path(ui, {GameUI::kTagGameBox, GameUI::kTagAccount}));
      if (!account) return true;
      eng::Node* ok = path(account, {AccountUI::kTagButtonMenu, AccountUI::kTagOk});
      if (!account->getIsFinished() || !pressable(ok)) return true;
      if (inRound_) finishRound();
      if (finished_) return true;
      if (!patient(60, 120)) return true;
      tapButton(ok);
      waitFrames(between(30, 60));
      return true;
    }
    default: return true;  // the count-down, the bonus rush, the map: watch
  }
}

void Bot::finishRound() {
  inRound_ = false;
  GameDirector* d = round();
  auto* account = static_cast<AccountUI*>(path(GameUI::sharedManager(), {GameUI::kTagGameBox, GameUI::kTagAccount}));
  current_.score = account ? account->getAllScore() : d->getAllScore();
  current_.stage = d->getCurrentGuanKa();
  current_.cubesCleared = d->getCubeClearNum();
  current_.maxCombo = d->getMaxComoboNum();
  current_.frenzies = d->getCrazyNum();
  current_.petAttacks = d->getPetAttackNum();
  current_.lastHit = d->getIsUseLast();
  current_.gameSeconds = gameSeconds() - roundStartGame_;
  current_.cpuMs = processCpuMs() - roundStartCpu_;
  current_.rssKb = residentKb();
  rounds_.push_back(current_);
  writeReport(current_);
  current_ = BotRound{};
  if (static_cast<int>(rounds_.size()) >= options_.rounds) finished_ = true;
}

void Bot::writeReport(const BotRound& r) {
  if (report_) {
    std::fprintf(report_, "%s\n", r.json().c_str());
    std::fflush(report_);
  } else if (!options_.quiet) {
    std::printf("%s\n", r.summary().c_str());
    std::fflush(stdout);
  }
}

// --- the board -----------------------------------------------------------------------------

Bot::Grid Bot::readBoard() {
  Grid grid(CubeMatrixUI::kColumns, std::vector<Cell>(CubeMatrixUI::kRows));
  GameUI* ui = GameUI::sharedManager();
  CubeMatrixUI* board = ui ? ui->getCubeUI() : nullptr;
  if (!board) return grid;
  for (const CubePtr& c : board->getCubeArray()) {
    const int x = c->getLocateX(), y = c->getLocateY();
    if (x < 0 || x >= CubeMatrixUI::kColumns || y < 0 || y >= CubeMatrixUI::kRows) continue;
    Cell& cell = grid[x][y];
    const bool usable = c->getIsAlive() && !c->getIsMoving() && !c->getIsDispearing() && !c->getIsInGroup() &&
                        c->isVisibleInTree() && !c->getIsPetCube();
    if (cell.cube) {
      // Two cubes claim the cell (one still falling into it): neither is settled.
      cell.usable = false;
      continue;
    }
    cell.cube = c.get();
    cell.usable = usable;
    cell.special = c->getIsSpecialCube();
    cell.tool = c->getIsToolCube();
    cell.color = c->getIsNormalCube() ? c->getCubeColor() : 0;
  }
  return grid;
}

std::vector<std::pair<int, int>> Bot::largestGroup(const Grid& grid) {
  const int w = static_cast<int>(grid.size());
  const int h = w ? static_cast<int>(grid[0].size()) : 0;
  std::vector<std::vector<char>> seen(w, std::vector<char>(h, 0));
  std::vector<std::pair<int, int>> best, group, stack;
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      if (seen[x][y] || grid[x][y].color == 0) continue;
      const int color = grid[x][y].color;
      group.clear();
      stack.assign(1, {x, y});
      seen[x][y] = 1;
      bool allUsable = true;
      while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        stack.pop_back();
        group.push_back({cx, cy});
        allUsable = allUsable && grid[cx][cy].usable;
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
          const int nx = cx + dx[k], ny = cy + dy[k];
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[nx][ny] || grid[nx][ny].color != color) continue;
          seen[nx][ny] = 1;
          stack.push_back({nx, ny});
        }
      }
      // A group with a cube still on its way is not the group it looks like yet.
      if (allUsable && group.size() >= static_cast<size_t>(CubeMatrixUI::kMinGroup) && group.size() > best.size())
        best = group;
    }
  }
  return best;
}

bool Bot::playBoard() {
  GameUI* ui = GameUI::sharedManager();
  CubeMatrixUI* board = ui->getCubeUI();
  if (!board || !board->isVisibleInTree()) return false;
  const Grid grid = readBoard();
  std::vector<CubeBase*> extras;
  for (const auto& column : grid)
    for (const Cell& c : column)
      if (c.usable && (c.special || c.tool)) extras.push_back(c.cube);
  const auto group = largestGroup(grid);
  CubeBase* target = nullptr;
  if (!extras.empty() && (group.empty() || chance(0.25)))
    target = extras[static_cast<size_t>(between(0, static_cast<int>(extras.size()) - 1))];
  else if (!group.empty())
    target = grid[group.front().first][group.front().second].cube;
  if (!target) return false;
  tap(target);
  // A quick hand: three to five taps a second, so combos hold and frenzies come.
  waitFrames(between(10, 20));
  return true;
}
