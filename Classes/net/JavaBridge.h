#pragma once
// The game's one way to the Java part (login, payment, sharing, location, feedback, exit) and the
// way its results come back: each callback posts its notification on the main thread, next frame.
#include <memory>
#include <string>
#include <vector>

#include "net/JavaHost.h"

class JavaBridge {
 public:
  // The application's main activity class, which every call of the game goes to.
  static constexpr const char* kMainClass = "com/orvane/Quillet/Quillet";

  static void setHost(std::shared_ptr<JavaHost> host);  // none = every call "not found"
  static JavaHost* host();

  // Calls kMainClass.method(args...); false, with a log line, when the method is not there.
  static bool call(const std::string& method, const std::vector<std::string>& args);

  // From the platform, on any thread. A null text posts "".
  static void loginSuccess(const char* text);     // "sendhttp_loading"
  static void loginFail(const char* text);        // "login_fail"
  static void getCitySuccess(const char* text);   // "sendhttp_loading"
  static void rechargeSuccess(const char* text);  // "sendhttp_rechargeSucc"
  static void rechargeFail(const char* text);     // "sendhttp_rechargeFail"
  static void confirm(const char* text);          // "sendhttp_retan"
  static void shareSuccess(const char* text);     // "sendhttp_shareSucc"
  static void shareSuccess1(const char* text);    // "sendhttp_shareSucc1"
  static void inputResult(const char* text);      // "input_str"

 private:
  static void postLater(const char* name, const char* text);
};
