/*
 * Carries the game's calls out to whichever Java host is installed and brings the platform's
 * callbacks back as notifications. Outgoing calls take their own reference to the host under a
 * mutex, then run without the lock. Incoming callbacks go through postLater, which copies the text
 * and queues the post for the main thread. Login and city successes share one notification name,
 * so a listener can't tell them apart by it.
 */
#include "net/JavaBridge.h"

#include <mutex>
#include <utility>

#include "eng/Director.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"

namespace {
std::mutex gHostMutex;
std::shared_ptr<JavaHost> gHost;

// Returning a copy keeps the lock short: the Java call runs outside it, so a host may call setHost
// from within callStatic without a deadlock.
std::shared_ptr<JavaHost> currentHost() {
  std::lock_guard<std::mutex> lock(gHostMutex);
  return gHost;
}
}  // namespace

void JavaBridge::setHost(std::shared_ptr<JavaHost> host) {
  std::lock_guard<std::mutex> lock(gHostMutex);
  gHost = std::move(host);
}

JavaHost* JavaBridge::host() { return currentHost().get(); }

bool JavaBridge::call(const std::string& method, const std::vector<std::string>& args) {
  // Held for the whole call, so a host replaced meanwhile still finishes the call it took.
  std::shared_ptr<JavaHost> h = currentHost();
  if (h && h->callStatic(kMainClass, method, args)) return true;
  eng::log("java: %s.%s with %zu argument(s) not found", kMainClass, method.c_str(), args.size());
  return false;
}

void JavaBridge::postLater(const char* name, const char* text) {
  // Copied now: the platform's buffer is gone by the time the main thread runs this.
  std::string payload = text ? text : "";
  // Unlike text, name must not be null, since a std::string is built straight from it.
  std::string key = name;
  eng::Director::runOnMainThread([key = std::move(key), payload = std::move(payload)]() {
    eng::NotificationCenter::getInstance()->postNotification(key, payload);
  });
}

void JavaBridge::loginSuccess(const char* text) { postLater("sendhttp_loading", text); }
void JavaBridge::loginFail(const char* text) { postLater("login_fail", text); }
void JavaBridge::getCitySuccess(const char* text) { postLater("sendhttp_loading", text); }
void JavaBridge::rechargeSuccess(const char* text) { postLater("sendhttp_rechargeSucc", text); }
void JavaBridge::rechargeFail(const char* text) { postLater("sendhttp_rechargeFail", text); }
void JavaBridge::confirm(const char* text) { postLater("sendhttp_retan", text); }
void JavaBridge::shareSuccess(const char* text) { postLater("sendhttp_shareSucc", text); }
void JavaBridge::shareSuccess1(const char* text) { postLater("sendhttp_shareSucc1", text); }
void JavaBridge::inputResult(const char* text) { postLater("input_str", text); }
