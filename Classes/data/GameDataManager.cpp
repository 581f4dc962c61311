#include "data/GameDataManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Base/GameUtils.h"
#include "data/GameDataParser.h"
#include "data/UserManager.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/UserDefault.h"

GameDataManager* GameDataManager::s_instance = nullptr;

namespace {

constexpr const char* kLastLoveTimeKey = "wss_lastlovetime";
constexpr const char* kWordFile = "GameFont/minggan.xml";

int clampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

// Doubles become ints only through here: a value out of range saturates and NaN reads 0, where a
// plain cast would be undefined.
int truncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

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
  return props_.empty() ? PropsInf{} : props_.front();
}

int GameDataManager::getUnlockGrade(int type) const {
  for (const PropsInf& p : props_)
    if (p.type == type) return p.unlockGrade;
  return 1;
}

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

void GameDataManager::loadingAgin() {
  rankingType_ = RANKING_CITY;
  announcementFlag_ = true;
  compensationFlag_ = false;
}

void GameDataManager::freshGameData(const std::string& content) {
  auto value = [&content](const char* key) { return GetStrByValue(content, key, '&'); };
  setGoodsInfo(GOODS_DIAMOND, value("diamondList"));
  setGoodsInfo(GOODS_MINT, value("coinList"));
  setGoodsInfo(GOODS_HEART, value("thewList"));
  setProsInf(value("propList"));
  // "taskList" and "achievementList" come here, with the task and achievement progress.
  setAnnouncementPic(value("bullentin"));
  setBufferInf(value("buffInfo"));
  setluckInf(value("turntableInfo"));
  initDiscountInfo(value("disInfo"));
  setTimeOutMessage(value("timeOutMessage"));
  setWelfareInfo(WELFARE_RECHARGE, value("reChargeWelfareInfo"));
  setWelfareInfo(WELFARE_VIGOUR, value("vigourWelfareInfo"));
}

void GameDataManager::setAnnouncementPic(const std::string& text) {
  if (!announcementFlag_) return;
  announcements_ = GameDataParser::parseAnnouncements(text);
  announcementFlag_ = false;
}

int GameDataManager::getAnnounceType() const {
  return announcements_.empty() ? 0 : announcements_.back().announceKind;
}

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
  if (text != "0") {
    addActivityInfo(text);
    compensationFlag_ = true;
  } else if (!compensationFlag_) {
    activity_ = ACTIVITY{};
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

int GameDataManager::upLevelneedExpericeByGrade(int grade) {
  if (grade == 0) return 0;
  const double n = static_cast<double>(grade) + 1;
  return roundHalfUp((std::pow(n, 2.1) - std::pow(n, 1.7)) * 500 + 481);
}

int GameDataManager::getlastAllNeedExperceByGrade(int grade) {
  long long sum = 0;
  for (int i = 1; i <= grade && sum < INT_MAX; ++i) sum += upLevelneedExpericeByGrade(i);
  return clampToInt(sum);
}

float GameDataManager::getPercentExperceByGrade(int grade) {
  return getPercentExperceByGrade(grade, UserManager::shareManager()->getTotalExPerice());
}

float GameDataManager::getPercentExperceByGrade(int grade, int totalExperience) {
  const int need = upLevelneedExpericeByGrade(grade);
  if (need == 0) return 0;
  const long long into = static_cast<long long>(totalExperience) - getlastAllNeedExperceByGrade(grade - 1);
  const float share = static_cast<float>(into) / static_cast<float>(need);
  int percent = roundHalfUp(static_cast<double>(share * 100.0f));
  if (percent == 100) percent = 90;
  return static_cast<float>(percent);
}

int GameDataManager::uplevelGetCrytalNums(int grade) {
  return roundHalfUp(std::pow(static_cast<double>(grade) - 1, 1.1) + 2);
}

int GameDataManager::getBulletATKbyGrade(int bulletGrade) {
  if (bulletGrade == 1) return 1;
  return clampToInt(2 * (static_cast<long long>(bulletGrade) - 1));
}

int GameDataManager::addScoreByLevel(int level, int score) {
  const float share = level <= 30 ? static_cast<float>(level) / 100.0f : 0.3f;
  return truncToInt(static_cast<double>(share * static_cast<float>(score)));
}

int GameDataManager::calculateMonsterHp(int stage) {
  if (stage == 30) return 660000;
  const long long perStage = stage % 5 == 0 ? 4400 : 2200;
  return clampToInt(perStage * stage);
}

int GameDataManager::addExperienByScore(int score) { return score / 1000; }

int GameDataManager::addScoreByCommb(int combo) {
  if (combo < 3) return 0;
  if (combo <= 29) return 100 * combo;
  return 3000;
}

int GameDataManager::addScoreByMaxCombo(int combo) {
  if (combo < 2) return 0;
  return clampToInt(1000LL * combo - 1000);
}
