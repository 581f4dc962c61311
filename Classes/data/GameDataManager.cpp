/*
 * Turns the server's texts into tables in memory, answers lookups on them, judges daily tasks and
 * achievements, and holds the formulas for experience, scores and monster strength. freshGameData
 * splits one reply by key and passes each part to a setter, which has GameDataParser build the
 * table. The reward table arrives through setTaskJiangliInfo instead, and without its rows
 * FinishTask claims nothing. Reached achievements wait in a queue that checkAchieve empties one
 * pop-up at a time. Claims, picture downloads and pop-ups leave through DataLink, so no server or
 * screen class is named here.
 */
#include "data/GameDataManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>

#include "Base/GameUtils.h"
#include "Base/NotificationNames.h"
#include "data/DataLink.h"
#include "data/GameDataParser.h"
#include "data/UserManager.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"
#include "eng/UserDefault.h"
#include "ui/FrameTypes.h"

GameDataManager* GameDataManager::s_instance = nullptr;

namespace {

constexpr const char* kLastLoveTimeKey = "wss_lastlovetime";
constexpr const char* kWordFile = "GameFont/minggan.xml";

// A null text is treated as a key the reply left out.
std::string textOrMissing(const char* text) { return text ? text : "0"; }

int clampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// Doubles become ints only through here: a value out of range saturates and NaN reads 0, where a
// plain cast would be undefined.
int truncToInt(double v) {
  // NaN has to be caught first: both range tests below are false for it, and it would reach the
  // cast.
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// 2.4 gives 2 and 2.5 gives 3. A formula that yields NaN ends as 0.
int roundHalfUp(double v) { return truncToInt(v + 0.5); }

bool validGoodsType(int type) { return type >= GOODS_DIAMOND && type <= GOODS_HEART; }
bool validWelfareType(int type) { return type == WELFARE_RECHARGE || type == WELFARE_VIGOUR; }

}  // namespace

GameDataManager* GameDataManager::sharedManager() {
  if (!s_instance) s_instance = new GameDataManager();
  return s_instance;
}

void GameDataManager::destroy() {
  delete s_instance;
  s_instance = nullptr;
}

void GameDataManager::setGoodsInfo(int type, const std::string& text) {
  if (!validGoodsType(type)) return;
  goods_[static_cast<size_t>(type)] = GameDataParser::parseGoods(text);
}

std::vector<Good> GameDataManager::getGoodsInfo(int type) const {
  return goods_[validGoodsType(type) ? static_cast<size_t>(type) : 0];
}

void GameDataManager::setProsInf(const std::string& text) { props_ = GameDataParser::parseProps(text); }

PropsInf GameDataManager::getProsInf(int type) const {
  for (const PropsInf& p : props_)
    if (p.type == type) return p;
  // An unknown type gets the first row, so a caller who must know compares the `type` it gets
  // back.
  return props_.empty() ? PropsInf{} : props_.front();
}

int GameDataManager::getUnlockGrade(int type) const {
  for (const PropsInf& p : props_)
    if (p.type == type) return p.unlockGrade;
  return 1;
}

// An equal grade is enough: grade 5 opens a prop with unlockGrade 5. A type missing from the table
// counts as open, in line with the 1 that getUnlockGrade reports for it.
bool GameDataManager::isUnLock(int type) const {
  for (const PropsInf& p : props_)
    if (p.type == type) return UserManager::shareManager()->getUserInfo().grade >= p.unlockGrade;
  return true;
}

void GameDataManager::setBufferInf(const std::string& text) { buffers_ = GameDataParser::parseBuffers(text); }

bufferInf GameDataManager::getBufferInf(int type) const {
  for (const bufferInf& b : buffers_)
    if (b.type == type) return b;
  return bufferInf{};
}

void GameDataManager::initDiscountInfo(const std::string& text) { discount_ = GameDataParser::parseDiscounts(text); }

void GameDataManager::setluckInf(const std::string& text) { luck_ = GameDataParser::parseLuck(text); }

std::vector<int> GameDataManager::getWheelContent() const {
  return std::vector<int>(luck_.wheelContent.begin(), luck_.wheelContent.end());
}

std::vector<int> GameDataManager::getPropConfig() const {
  return std::vector<int>(luck_.propConfig.begin(), luck_.propConfig.end());
}

void GameDataManager::setFrameZuanShiInfo(const std::string& text) { zuanShi_ = GameDataParser::parseZuanShi(text); }

int GameDataManager::getZuanShiByIndex(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= zuanShi_.size()) return 0;
  return zuanShi_[static_cast<size_t>(index)];
}

int GameDataManager::getLastZuanShi() const { return zuanShi_.empty() ? 0 : zuanShi_.back(); }

void GameDataManager::setDailySignInfo(const std::string& text) { dailySign_ = GameDataParser::parseDailySign(text); }

void GameDataManager::setTurnInfo(const std::string& text) { turnInfo_ = GameDataParser::parseTurnInfo(text); }

void GameDataManager::setUpLevel(const std::string& text) { upLevel_ = GameDataParser::parseUpLevel(text, upLevel_); }

void GameDataManager::setmonster(const std::string& text) { newStage_ = GameDataParser::parseNewStage(text); }

void GameDataManager::setJiangliBeishu(const std::string& text) { jiangliBeishu_ = GameDataParser::readInt(text); }

void GameDataManager::setEnterBackgroundTime(int mode) {
  int value;
  if (mode == 0)
    value = getNowTimeSecond();
  else if (mode == 1)
    value = 0;
  else
    return;
  auto* store = eng::UserDefault::getInstance();
  store->setIntegerForKey(kLastLoveTimeKey, value);
  // The moment must survive the process being killed while in the background.
  store->flush();
}

// Lets the next setAnnouncementPic through again and allows a "0" in setTimeOutMessage to empty
// the activity. The lists already held stay as they are.
void GameDataManager::loadingAgin() {
  rankingType_ = RANKING_CITY;
  announcementFlag_ = true;
  compensationFlag_ = false;
}

namespace {
// The list slot of a ranking type, -1 for a type that has none.
int rankingSlot(int type) { return type >= RANKING_FRIEND && type <= RANKING_WORLD ? type - RANKING_FRIEND : -1; }
}  // namespace

// The text does not say which ranking it is, so it is filed under rankingType_ as that stands on
// arrival. A type without a slot has its list dropped, though the notification still goes out.
void GameDataManager::setRankingInfo(const char* text) {
  const int slot = rankingSlot(rankingType_);
  std::vector<Friend> list = GameDataParser::parseRanking(textOrMissing(text));
  for (Friend& f : list) {
    bool fetch = false;
    f.headFile = UserManager::headFileFor(f.img, &fetch);
    if (fetch) DataLink::get().downloadPicture(f.img);
  }
  if (slot >= 0) rankings_[static_cast<size_t>(slot)] = std::move(list);
  // Comes after the list is stored, so an observer that calls getRankingInfo finds the new
  // entries.
  eng::NotificationCenter::getInstance()->postNotification(Notify::kRankFresh, eng::NotificationPayload(std::string()));
}

std::vector<Friend> GameDataManager::getRankingInfo(int type) const {
  const int slot = rankingSlot(type);
  return slot < 0 ? std::vector<Friend>{} : rankings_[static_cast<size_t>(slot)];
}

bool GameDataManager::setHeadPicName(const std::string& address, const std::string& file) {
  // The player's own profile is tried before the list, since one address may belong to both and
  // each needs the file.
  bool found = UserManager::shareManager()->freshHeadPicFile(address, file);
  const int slot = rankingSlot(rankingType_);
  if (slot < 0) return found;
  for (Friend& f : rankings_[static_cast<size_t>(slot)]) {
    if (f.img == address) {
      f.headFile = file;
      return true;
    }
  }
  return found;
}

bool GameDataManager::isHeadPicture(const std::string& address) const {
  if (address.empty()) return false;
  if (UserManager::shareManager()->getUserInfo().headPicSpec == address) return true;
  for (const auto& list : rankings_)
    for (const Friend& f : list)
      if (f.img == address) return true;
  return false;
}

// Puts `mine` into a list that must already run from high to low by `key`: score for the city,
// max_score for the world. Into 900, 700, 500 a new 700 goes ahead of the old one, because the
// test is `<=`. False means the list was left unchanged.
bool GameDataManager::insertRankedEntry(std::vector<Friend>& list, const Friend& mine, int Friend::*key) {
  constexpr size_t kLongestList = 50;
  const int newScore = mine.*key;
  auto own = std::find_if(list.begin(), list.end(), [&mine](const Friend& f) { return f.uid == mine.uid; });
  if (own != list.end()) {
    // Keeps one entry per uid: an old one that is as good or better stays, otherwise it is removed
    // before the new one is placed.
    if ((*own).*key >= newScore) return false;
    list.erase(own);
  }
  std::vector<Friend> ranked;
  ranked.reserve(list.size() + 1);
  bool placed = false;
  for (const Friend& f : list) {
    if (!placed && f.*key <= newScore) {
      ranked.push_back(mine);
      placed = true;
    }
    ranked.push_back(f);
  }
  if (!placed) ranked.push_back(mine);
  // A list of 50 grows to 51 and is cut back by one. The entry dropped can be `mine` itself, and
  // the result is still true.
  if (ranked.size() > kLongestList) ranked.pop_back();
  list = std::move(ranked);
  return true;
}

namespace {
// The profile as a ranking entry; the caller fills in the scores.
Friend ownEntry() {
  const UserSelf me = UserManager::shareManager()->getUserInfo();
  Friend f;
  f.uid = me.uid;
  f.uname = me.nickName;
  f.headFile = me.headPicFile;
  f.img = me.headPicSpec;
  f.sex = me.sex;
  f.user_level = UserManager::getGrdeCalByExprice(me.experience);
  f.lng = me.longitude;
  f.lat = me.latitude;
  f.city = me.cityName;
  return f;
}
}  // namespace

void GameDataManager::setRankingAfterGameOver(int score, int level) {
  freshCityRanking(score, level);
  freshWorldRanking(score, level);
}

void GameDataManager::freshCityRanking(int score, int level) {
  const UserSelf me = UserManager::shareManager()->getUserInfo();
  Friend mine = ownEntry();
  mine.score = score;
  mine.play_level = level;
  if (score > me.bestScore) {
    mine.max_score = me.bestScore;
    mine.max_level = me.bestLevel;
  }
  insertRankedEntry(rankings_[RANKING_CITY - RANKING_FRIEND], mine, &Friend::score);
}

// The week's best goes into score and the finished round into max_score, the field this list is
// ordered by. An empty list is left alone, so the player does not appear as its sole entry.
void GameDataManager::freshWorldRanking(int score, int level) {
  std::vector<Friend>& world = rankings_[RANKING_WORLD - RANKING_FRIEND];
  if (world.empty()) return;
  const UserSelf me = UserManager::shareManager()->getUserInfo();
  Friend mine = ownEntry();
  mine.score = me.weekBestScore;
  mine.play_level = me.weekBestLevel;
  mine.max_score = score;
  mine.max_level = level;
  insertRankedEntry(world, mine, &Friend::max_score);
}

void GameDataManager::freshGameData(const std::string& content) {
  auto value = [&content](const char* key) { return GetStrByValue(content, key, '&'); };
  setGoodsInfo(GOODS_DIAMOND, value("diamondList"));
  setGoodsInfo(GOODS_MINT, value("coinList"));
  setGoodsInfo(GOODS_HEART, value("thewList"));
  setProsInf(value("propList"));
  setTaskInfo(value("taskList").c_str());
  setAchievement(value("achievementList").c_str());
  setAnnouncementPic(value("bullentin"));
  setBufferInf(value("buffInfo"));
  setluckInf(value("turntableInfo"));
  initDiscountInfo(value("disInfo"));
  setTimeOutMessage(value("timeOutMessage"));
  setWelfareInfo(WELFARE_RECHARGE, value("reChargeWelfareInfo"));
  setWelfareInfo(WELFARE_VIGOUR, value("vigourWelfareInfo"));
}

void GameDataManager::setAnnouncementPic(const std::string& text) {
  // The first text after a loading wins; later replies are ignored, so they cannot bring back what
  // removeAnnouncement has taken off.
  if (!announcementFlag_) return;
  announcements_ = GameDataParser::parseAnnouncements(text);
  announcementFlag_ = false;
}

// The list is worked from its end: this and getAnnouncementPic read the last entry, and
// removeAnnouncement drops that same one.
int GameDataManager::getAnnounceType() const { return announcements_.empty() ? 0 : announcements_.back().announceKind; }

announmentInf GameDataManager::getAnnouncementPic() const {
  return announcements_.empty() ? announmentInf{} : announcements_.back();
}

void GameDataManager::removeAnnouncement() {
  if (!announcements_.empty()) announcements_.pop_back();
}

void GameDataManager::setEmailInfo(const std::string& text) { emails_ = GameDataParser::parseEmails(text); }

void GameDataManager::setWelfareInfo(int type, const std::string& text) {
  if (!validWelfareType(type)) return;
  welfare_[static_cast<size_t>(type)] = GameDataParser::parseWelfare(text);
}

std::vector<WELFARETINFO> GameDataManager::getWelfareInfo(int type) const {
  return welfare_[validWelfareType(type) ? static_cast<size_t>(type) : 0];
}

std::vector<WELFAREPROP> GameDataManager::getEveryWelfare(const std::string& text) const {
  return GameDataParser::parseWelfareRewards(text);
}

void GameDataManager::addActivityInfo(const std::string& text) { activity_ = GameDataParser::parseActivity(text); }

void GameDataManager::setTimeOutMessage(const std::string& text) {
  // "0" stands for a key the reply left out. Once a real message has come, a later "0" keeps the
  // activity; before one, or after loadingAgin, it empties it.
  if (text != "0") {
    addActivityInfo(text);
    compensationFlag_ = true;
  } else if (!compensationFlag_) {
    activity_ = ACTIVITY{};
  }
}

// ------------------------------------------------------------- daily tasks and achievements

namespace {}  // namespace

void GameDataManager::setTaskInfo(const char* text) { tasks_ = GameDataParser::parseTasks(textOrMissing(text)); }

void GameDataManager::setTaskJiangliInfo(std::string text) { taskRewards_ = GameDataParser::parseTaskRewards(text); }

void GameDataManager::setAchievement(const char* text) {
  achievements_ = GameDataParser::parseAchievements(textOrMissing(text));
}

void GameDataManager::setAchieveJiangliInfo(std::string text) {
  achieveRewards_ = GameDataParser::parseAchieveRewards(text);
}

int GameDataManager::getAchieveJiangli(int index) const {
  if (index < 0 || index >= kAchieveCount) return 0;
  return achieveRewards_[static_cast<size_t>(index)].amount;
}

int GameDataManager::getWeekLoadIsRaward() const {
  for (const Task& t : tasks_)
    if (t.taskType == TASK_WEEK_LOGIN) return t.rewarded ? 1 : 0;
  return 0;
}

int GameDataManager::getTaskCounter(int taskType) const {
  return taskCounter(taskType, roundCounters_, UserManager::shareManager()->getUserInfo());
}

bool GameDataManager::isJudgedTask(int taskType) { return taskType >= TASK_ROUND_SCORE && taskType <= TASK_LAST; }

// Types that share a counter differ only through their rows in the reward table. The first six
// read the running round, the others figures kept in the profile.
int GameDataManager::taskCounter(int taskType, const RoundCounters& round, const UserSelf& profile) {
  switch (taskType) {
    case TASK_ROUND_SCORE: return round.allScore;
    case TASK_ROUND_FRENZY: return round.crazyNum;
    case TASK_ROUND_PROPS: return round.toolCubeNum;
    case TASK_ROUND_SPECIAL: return round.specialCubeNum;
    case TASK_ROUND_CLEARED: return round.cubeClearNum;
    case TASK_ROUND_COMBO: return round.maxComoboNum;
    case TASK_HEARTS_SPENT:
    case TASK_HEARTS_SPENT + 1: return profile.heartsSpentTotal;
    case TASK_SPECIAL_TOTAL:
    case TASK_SPECIAL_TOTAL + 1: return profile.specialCubesTotal;
    case TASK_FRENZY_TOTAL:
    case TASK_FRENZY_TOTAL + 1: return profile.frenzyTotal;
    case TASK_PET_ATTACKS:
    case TASK_PET_ATTACKS + 1: return profile.petAttacksTotal;
    case TASK_ROUNDS_PERIOD:
    case TASK_ROUNDS_PERIOD + 1: return profile.roundsThisPeriod;
    case TASK_PROPS_TOTAL:
    case TASK_PROPS_TOTAL + 1: return profile.propsUsedTotal;
    default: return 0;
  }
}

// Types count from 1 and rows from 0, so type 1 reads table[0]. The pointer aims into `table` and
// holds until that vector changes; null means there is no row.
const taskDataStru* GameDataManager::taskReward(int taskType, const std::vector<taskDataStru>& table) {
  if (taskType < 1 || static_cast<size_t>(taskType) > table.size()) return nullptr;
  return &table[static_cast<size_t>(taskType) - 1];
}

// Gives the index of the first unrewarded task whose counter has reached its target, or -1. With
// target 5 a counter of 4 is passed over and 5 is claimed. One call finds a single task, even when
// several are finished.
int GameDataManager::findTaskToClaim(const std::vector<Task>& tasks, const std::vector<taskDataStru>& table,
                                     const RoundCounters& round, const UserSelf& profile) {
  for (size_t i = 0; i < tasks.size(); ++i) {
    const Task& t = tasks[i];
    if (t.rewarded || !isJudgedTask(t.taskType)) continue;
    // The server's table may stop short of a type it lists; without a target nothing can be
    // judged, and claiming blind would ask the server for a reward it may not owe.
    const taskDataStru* reward = taskReward(t.taskType, table);
    if (!reward) continue;
    if (taskCounter(t.taskType, round, profile) < reward->target) continue;
    return static_cast<int>(i);
  }
  return -1;
}

void GameDataManager::FinishTask() {
  UserManager* user = UserManager::shareManager();
  const int i = findTaskToClaim(tasks_, taskRewards_, roundCounters_, user->getUserInfo());
  if (i < 0) return;
  const Task& task = tasks_[static_cast<size_t>(i)];
  // Kind and amount are recorded before the claim leaves, because the claim carries just the
  // player and the message id.
  setLingQuFrameType(FRAME_MINT);
  setLingQuRewardType(REWARD_TASK);
  // Not null here: findTaskToClaim was given the same table and skips a task without a row.
  setLingQuNum(taskReward(task.taskType, taskRewards_)->mint);
  DataLink::get().claimTaskReward(user->getUid(), task.messageId);
}

// The cases must stay in step with kAchieveAbove. Indexes 0 and 1, for example, measure the same
// lastLoginTimes, once against 6 and once against 27.
int GameDataManager::achieveProgress(int index, const UserSelf& profile) {
  switch (index) {
    case 0:
    case 1: return profile.lastLoginTimes;
    case 2:
    case 3: return profile.totalScore;
    case 4:
    case 5: return profile.totalRounds;
    case 6: return profile.propsUsedSum();
    case 7: return profile.grade;
    default: return 0;
  }
}

namespace {
// The announcement's thresholds: an achievement is reached above them, not at them.
constexpr std::array<int, kAchieveCount> kAchieveAbove = {6, 27, 30000000, 300000000, 100, 1000, 50, 19};
constexpr int kPropsAchieve = 6;
}  // namespace

bool GameDataManager::isAchieveReached(int index, const UserSelf& profile) {
  if (index < 0 || index >= kAchieveCount) return false;
  return achieveProgress(index, profile) > kAchieveAbove[static_cast<size_t>(index)];
}

// Differs from isAchieveReached for the props total alone: at exactly 50 this says reached, while
// the announcement needs 51.
bool GameDataManager::isAchieveReachedOnScreen(int index, const UserSelf& profile) {
  if (index == kPropsAchieve) return achieveProgress(index, profile) >= kAchieveAbove[kPropsAchieve];
  return isAchieveReached(index, profile);
}

// Picks, in ascending order, what is reached and neither shown, rewarded nor queued. Where the
// status list is too short to hold an index, that index counts as not rewarded.
std::vector<int> GameDataManager::achievementsToAnnounce(const std::array<bool, kAchieveCount>& reached,
                                                         const std::array<bool, kAchieveCount>& shown,
                                                         const std::vector<AchievementInf>& status,
                                                         const std::vector<int>& queued) {
  std::vector<int> add;
  for (int i = 0; i < kAchieveCount; ++i) {
    const size_t k = static_cast<size_t>(i);
    const bool rewarded = k < status.size() && status[k].rewarded;
    // An index still waiting in the queue has not been shown yet, so its flag is still false:
    // asking again before the queue has drained must not announce it twice.
    const bool waiting = std::find(queued.begin(), queued.end(), i) != queued.end();
    if (reached[k] && !shown[k] && !rewarded && !waiting) add.push_back(i);
  }
  return add;
}

bool GameDataManager::getAchieveShown(int uid, int index) {
  return eng::UserDefault::getInstance()->getBoolForKey(UserManager::achieveShowKey(uid, index));
}

// Queues what is newly reached, then tries to show the front entry. The shown flags are read under
// the player's uid, so they are kept apart for each account.
void GameDataManager::showAchieveComplete() {
  const UserSelf profile = UserManager::shareManager()->getUserInfo();
  std::array<bool, kAchieveCount> shown{}, reached{};
  for (int i = 0; i < kAchieveCount; ++i) shown[static_cast<size_t>(i)] = getAchieveShown(profile.uid, i);
  for (int i = 0; i < kAchieveCount; ++i) reached[static_cast<size_t>(i)] = isAchieveReached(i, profile);
  for (int i : achievementsToAnnounce(reached, shown, achievements_, achieveQueue_)) achieveQueue_.push_back(i);
  checkAchieve();
}

// Handles one index per call, the oldest. The flag is set and the entry removed after the pop-up
// was accepted, so a refused one is tried again at the next call.
void GameDataManager::checkAchieve() {
  if (achieveQueue_.empty()) return;
  const int index = achieveQueue_.front();
  // Without a scene to show it on, or while another is on screen (it calls back here when its
  // time is up), the announcement waits in the queue with its flag still false.
  if (!DataLink::get().showAchievePopup(index)) return;
  auto* store = eng::UserDefault::getInstance();
  store->setBoolForKey(UserManager::achieveShowKey(UserManager::shareManager()->getUid(), index), true);
  // Shown once per device: the flag must outlive a crash right after the pop-up.
  store->flush();
  achieveQueue_.erase(achieveQueue_.begin());
}

// Each text holds one %s for a figure. Other types give null, which must be tested before
// formatting.
const char* GameDataManager::getTaskTextFormat(int taskType) {
  switch (taskType) {
    case TASK_ROUND_SCORE: return "玩家单局得分超过%s分";
    case TASK_ROUND_FRENZY: return "单局进入 %s 次狂暴状态";
    case TASK_ROUND_PROPS: return "单局使用 %s 个道具";
    case TASK_ROUND_SPECIAL: return "单局出现%s个特殊方块";
    case TASK_ROUND_CLEARED: return "单局消除方块数量超过%s个";
    case TASK_ROUND_COMBO: return "单局连击数超过%s";
    case TASK_HEARTS_SPENT:
    case TASK_HEARTS_SPENT + 1: return "累计消耗%s颗爱心";
    case TASK_SPECIAL_TOTAL:
    case TASK_SPECIAL_TOTAL + 1: return "累计出现%s个特殊方块";
    case TASK_FRENZY_TOTAL:
    case TASK_FRENZY_TOTAL + 1: return "累计进入%s次狂暴状态";
    case TASK_PET_ATTACKS:
    case TASK_PET_ATTACKS + 1: return "累计喵宠攻击%s次";
    case TASK_ROUNDS_PERIOD:
    case TASK_ROUNDS_PERIOD + 1: return "累计进行%s次游戏";
    case TASK_PROPS_TOTAL:
    case TASK_PROPS_TOTAL + 1: return "累计使用%s个道具";
    default: return nullptr;
  }
}

bool GameDataManager::sensitiveWord(const std::string& name) const {
  auto words = eng::FileUtils::getInstance()->getContents(kWordFile);
  if (!words) {
    eng::log("name filter: %s is missing, no name is refused", kWordFile);
    return false;
  }
  return GameDataParser::containsListedWord(*words, name);
}

// Experience needed within one grade. For grade 1, n is 2: (4.287 - 3.249) * 500 + 481 is about
// 1000; grade 2 gives 2267. Grade 0 has its own test because the formula would yield 481.
int GameDataManager::upLevelneedExpericeByGrade(int grade) {
  if (grade == 0) return 0;
  const double n = static_cast<double>(grade) + 1;
  return roundHalfUp((std::pow(n, 2.1) - std::pow(n, 1.7)) * 500 + 481);
}

// Adds up grades 1 to `grade`: 1000 + 2267 = 3267 for grade 2, and 0 below grade 1. The loop stops
// once the sum reaches INT_MAX, so a huge grade cannot overflow it.
int GameDataManager::getlastAllNeedExperceByGrade(int grade) {
  long long sum = 0;
  for (int i = 1; i <= grade && sum < INT_MAX; ++i) sum += upLevelneedExpericeByGrade(i);
  return clampToInt(sum);
}

float GameDataManager::getPercentExperceByGrade(int grade) {
  return getPercentExperceByGrade(grade, UserManager::shareManager()->getTotalExPerice());
}

// Progress within the grade in percent: grade 2 with 1500 in total leaves 1500 - 1000 = 500, and
// 500 / 2267 rounds to 22. A need of 0 returns before the division.
float GameDataManager::getPercentExperceByGrade(int grade, int totalExperience) {
  const int need = upLevelneedExpericeByGrade(grade);
  if (need == 0) return 0;
  const long long into = static_cast<long long>(totalExperience) - getlastAllNeedExperceByGrade(grade - 1);
  const float share = static_cast<float>(into) / static_cast<float>(need);
  int percent = roundHalfUp(static_cast<double>(share * 100.0f));
  if (percent == 100) percent = 90;
  return static_cast<float>(percent);
}

// Grade 2 gives 1 + 2 = 3; grade 10 gives 11.2 + 2, rounded to 13. Below grade 1 the base is
// negative, pow returns NaN and the result is 0.
int GameDataManager::uplevelGetCrytalNums(int grade) {
  return roundHalfUp(std::pow(static_cast<double>(grade) - 1, 1.1) + 2);
}

// Grade 1 is set apart because the formula would give it 0; grades 2, 3 and 4 give 2, 4 and 6.
int GameDataManager::getBulletATKbyGrade(int bulletGrade) {
  if (bulletGrade == 1) return 1;
  return clampToInt(2 * (static_cast<long long>(bulletGrade) - 1));
}

// One percent of the score per level, capped at 30 percent: level 25 with a score of 10000 gives
// 2500. The fraction is dropped, not rounded.
int GameDataManager::addScoreByLevel(int level, int score) {
  const float share = level <= 30 ? static_cast<float>(level) / 100.0f : 0.3f;
  return truncToInt(static_cast<double>(share * static_cast<float>(score)));
}

// Every fifth stage counts at the double rate: stage 4 gives 8800, stage 5 gives 22000. Stage 30
// is fixed at five times the 132000 the rule would give.
int GameDataManager::calculateMonsterHp(int stage) {
  if (stage == 30) return 660000;
  const long long perStage = stage % 5 == 0 ? 4400 : 2200;
  return clampToInt(perStage * stage);
}

// Whole thousands count: 1999 gives 1 and 999 gives 0.
int GameDataManager::addExperienByScore(int score) { return score / 1000; }

// Combo 3 gives 300 and 29 gives 2900; from 30 on it stays at 3000.
int GameDataManager::addScoreByCommb(int combo) {
  if (combo < 3) return 0;
  if (combo <= 29) return 100 * combo;
  return 3000;
}

// Combo 2 gives 1000 and 10 gives 9000. The product is a long long because it leaves the int range
// at a combo of a little over two million.
int GameDataManager::addScoreByMaxCombo(int combo) {
  if (combo < 2) return 0;
  return clampToInt(1000LL * combo - 1000);
}

// --- The scrambled round values ---

namespace {

// Drawn once per process, so a value found in one run's memory means nothing in the next. Odd,
// so the multiplication can be undone.
struct Scramble {
  uint32_t mask;
  uint32_t factor;
  uint32_t inverse;
};

const Scramble& scramble() {
  static const Scramble s = [] {
    std::random_device device;
    Scramble out{};
    out.mask = device();
    out.factor = device() | 1u;
    // Newton's iteration for the inverse of an odd number modulo 2^32.
    uint32_t inv = out.factor;
    // An odd number is its own inverse modulo 8, so the starting value has 3 correct low bits and
    // each round doubles them: 6, 12, 24, 48. Four rounds cover all 32 bits; the fifth changes
    // nothing.
    for (int i = 0; i < 5; ++i) inv *= 2u - out.factor * inv;
    out.inverse = inv;
    return out;
  }();
  return s;
}

}  // namespace

// Multiplies, rotates left by 13 bits and applies the mask, unsigned because a signed overflow
// would be undefined. 0 locks to the mask itself, so a locked field has to start from Lock(0), not
// from a plain 0. The result means nothing to another process and must not be saved.
int GameDataManager::Lock(int value) {
  const Scramble& s = scramble();
  uint32_t v = static_cast<uint32_t>(value) * s.factor;
  return static_cast<int>(((v << 13) | (v >> 19)) ^ s.mask);
}

// Undoes Lock in reverse order: mask, rotation right by 13, product with the inverse. A change to
// one of the two must be mirrored in the other.
int GameDataManager::UnLock(int locked) {
  const Scramble& s = scramble();
  uint32_t v = static_cast<uint32_t>(locked) ^ s.mask;
  v = (v >> 13) | (v << 19);
  return static_cast<int>(v * s.inverse);
}
