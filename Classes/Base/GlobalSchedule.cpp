/*
 * Gives the player hearts as time passes, using one scheduled tick. Each tick reads the heart
 * count from the user manager and the countdown from the data manager, then either settles time
 * spent in the background or counts down one second. The stored background moment chooses between
 * the two: zero means there is nothing to settle. When hearts are gained, the local count goes up
 * first and the server is told afterwards.
 */
#include "Base/GlobalSchedule.h"

#include <cstdint>

#include "Base/GameUtils.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/Scheduler.h"
#include "eng/UserDefault.h"
#include "net/HttpManager.h"

GlobalSchedule* GlobalSchedule::m_pSchedule = nullptr;

namespace {
constexpr const char* kTickKey = "globalUpdate";
// The login scene writes 0 under this same key, so the two spellings must stay equal.
constexpr const char* kBackgroundMomentKey = "wss_lastlovetime";
}  // namespace

// Without a director nothing is created, so a later start can still succeed. The scheduled
// callback holds a bare pointer to the clock.
void GlobalSchedule::start(float interval, float delay) {
  if (m_pSchedule) {
    eng::log("GlobalSchedule: %s", a2u("以定义，不能重复定义").c_str());
    return;
  }
  auto* director = eng::Director::getInstance();
  if (!director) return;
  m_pSchedule = new GlobalSchedule();
  GlobalSchedule* self = m_pSchedule;
  director->getScheduler().schedule(
      self, kTickKey, [self](float dt) { self->globalUpdate(dt); }, interval, eng::Scheduler::kForever, delay, false);
}

void GlobalSchedule::destroy() {
  if (!m_pSchedule) return;
  // Unscheduling has to come before the delete, or the next tick would call into a deleted object.
  if (auto* director = eng::Director::getInstance()) director->getScheduler().unscheduleAllForTarget(m_pSchedule);
  delete m_pSchedule;
  m_pSchedule = nullptr;
}

void GlobalSchedule::sendHeartRequest() {
  HttpManager::getInstance()->HttpSendData(HTTP_THEWREPLAY,
                                           HttpManager::formatQuery("uid=%d", {UserManager::shareManager()->getUid()}));
}

GlobalSchedule::CatchUp GlobalSchedule::catchUp(int hearts, int countdown, int elapsed) {
  // A clock set back while away would lengthen the wait; being away never costs time.
  if (elapsed < 0) elapsed = 0;
  int64_t remaining = static_cast<int64_t>(countdown) - elapsed;
  if (remaining > 0) return {hearts, static_cast<int>(remaining), false};
  // Everything is turned into seconds: whole hearts, the part of the current wait already served,
  // and the time away. With 2 hearts, 100 s to go and 800 s away, that is 1200 + 500 + 800 = 2500,
  // which makes 4 hearts and 500 s to the next.
  int64_t total = static_cast<int64_t>(hearts) * kSecondsPerHeart + (kSecondsPerHeart - countdown) + elapsed;
  int64_t reached = total / kSecondsPerHeart;
  CatchUp r{hearts, countdown, false};
  if (reached <= kMaxHeartsByTime - 1) {
    r.hearts = static_cast<int>(reached);
    r.countdown = kSecondsPerHeart - static_cast<int>(total % kSecondsPerHeart);
  } else {
    r.hearts = kMaxHeartsByTime;
  }
  r.sendRequest = r.hearts > hearts;
  return r;
}

// Without a logged-in player or with five hearts or more, the countdown stands still.
void GlobalSchedule::globalUpdate(float) {
  auto* user = UserManager::shareManager();
  const int uid = user->getUid();
  const int hearts = user->getUserOwnLoveHeartNums();
  if (uid == -1 || hearts >= kMaxHeartsByTime) return;

  auto* data = GameDataManager::sharedManager();
  const int moment = eng::UserDefault::getInstance()->getIntegerForKey(kBackgroundMomentKey);
  if (moment != 0) {
    CatchUp r = catchUp(hearts, data->getLoveTime(), getNowTimeSecond() - moment);
    user->addLoveHeartNums(r.hearts - hearts);
    data->setLoveTime(r.countdown);
    if (r.sendRequest) sendHeartRequest();
    data->setEnterBackgroundTime(1);
    return;
  }

  const int countdown = data->getLoveTime();
  // The heart comes on the tick that finds 1, and the countdown restarts at 600, so a full wait is
  // exactly 600 ticks. A value of 0 or less is left as it is.
  if (countdown >= 2) {
    data->setLoveTime(countdown - 1);
  } else if (countdown == 1) {
    data->setLoveTime(kSecondsPerHeart);
    user->addLoveHeartNums(1);
    sendHeartRequest();
  }
}
