/*
 * Answers on the desktop the calls that the game makes to the phone's Java side. callStatic picks
 * the reply by method name and argument count and hands it to JavaBridge before it returns. The
 * replies are built from the user name and from settings that start as defaults and are then
 * overlaid from desktop.json by the constructor. Values from that file are checked as they are
 * loaded, because the reply texts are split at separator characters.
 */
#include "DesktopHost.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include <sstream>
#include "DesktopOptions.h"

#include "eng/Director.h"
#include "eng/Log.h"
#include "net/JavaBridge.h"

namespace {

// The separators of the texts that carry these values to the game and on to the server.
bool cleanField(const std::string& s, const char* reserved) {
  // The bytes are read as unsigned so that UTF-8 text such as the default city passes; as negative
  // chars they would count as below 0x20. A zero byte is caught by that first test, before strchr
  // could match it to its own terminator.
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7f || std::strchr(reserved, c)) return false;
  return true;
}
constexpr const char* kCityReserved = "?&%$^*;=/#@~";

// The number has to reach the end of the text: "116.40" passes with limit 180, "12abc" stops at
// the 'a' and fails, and "nan" parses but is not finite. Only the check uses the number; the
// settings keep the text.
bool coordinate(const std::string& s, double limit) {
  if (s.empty() || s.size() > 32) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(v) && std::fabs(v) <= limit;
}

// Nine digits at most, so an accepted value always fits a 32-bit int. Empty text and signs are
// refused.
bool decimal(const std::string& s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A setting given as a number or as text; anything else is ignored.
bool readText(const nlohmann::json& j, const char* key, std::string& out) {
  // A missing key or a value of another type leaves `out` as it was, which is how a default
  // survives an incomplete file.
  auto it = j.find(key);
  if (it == j.end()) return false;
  if (it->is_string())
    out = it->get<std::string>();
  else if (it->is_number())
    out = it->dump();
  else
    return false;
  return true;
}

// A whole number of seconds within [1, 600]; anything else keeps `out` and says so.
void readSeconds(const nlohmann::json& j, const char* key, int& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  // The type test comes first, so 2.5 or "30" is turned away before get is called, and the range
  // is tested as long long before the cast to int can cut anything off.
  if (it->is_number_integer() && it->get<long long>() >= 1 && it->get<long long>() <= 600) {
    out = static_cast<int>(it->get<long long>());
    return;
  }
  eng::log("desktop: %s must be whole seconds from 1 to 600; using %d", key, out);
}

}  // namespace

DesktopSettings DesktopSettings::defaults() {
  DesktopSettings s;
  s.longitude = "116.40";
  s.latitude = "39.90";
  s.city = "北京";
  return s;
}

DesktopHost::DesktopHost(const std::string& dataDir) : settings_(DesktopSettings::defaults()), userName_(osUserName()) {
  // Without a data directory the path stays empty, and loadSettings then neither reads nor writes:
  // the defaults hold for this run.
  if (!dataDir.empty()) settingsPath_ = (std::filesystem::path(dataDir) / "desktop.json").string();
  loadSettings();
}

std::string DesktopHost::osUserName() {
  std::string name;
  // The password database is asked first and USER only when it yields no name; if both are empty,
  // cleanUserName supplies "player".
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) name = pw->pw_name;
  if (name.empty())
    if (const char* u = std::getenv("USER")) name = u;
  return cleanUserName(name);
}

void DesktopHost::setUserName(const std::string& name) { userName_ = cleanUserName(name); }

std::string DesktopHost::cleanUserName(const std::string& name) {
  // '$' splits the login text and '/' the payment text.
  std::string clean;
  // Each reserved or control character becomes one underscore, so "a/b$c" turns into "a_b_c" and
  // the length does not change before the cap.
  for (char c : name) clean.push_back(cleanField(std::string(1, c), "$/") ? c : '_');
  if (clean.size() > 48) clean.resize(48);
  return clean.empty() ? "player" : clean;
}

// An existing file is only read, even when some of its values are replaced in memory. A missing
// one is created from the current settings, so that it shows all the keys that can be edited.
void DesktopHost::loadSettings() {
  if (settingsPath_.empty()) return;
  const DesktopSettings defaults = DesktopSettings::defaults();
  std::error_code ec;
  if (std::filesystem::exists(settingsPath_, ec)) {
    std::ifstream in(settingsPath_, std::ios::binary);
    // With exceptions off, a parse error yields a discarded value, which is not an object either.
    // Broken JSON and a top-level array therefore leave by the same exit, with all the defaults
    // kept.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
    if (!j.is_object()) {
      eng::log("desktop: %s is not a JSON object; using the default location", settingsPath_.c_str());
      return;
    }
    readText(j, "longitude", settings_.longitude);
    readText(j, "latitude", settings_.latitude);
    readText(j, "city", settings_.city);
    readText(j, "server", settings_.server);
    readSeconds(j, "connectTimeoutSeconds", settings_.connectTimeoutSeconds);
    readSeconds(j, "requestTimeoutSeconds", settings_.requestTimeoutSeconds);
    // Empty text is a valid choice here and means the built-in server, so only a non-empty address
    // is tested.
    if (!settings_.server.empty() && !isServerAddress(settings_.server)) {
      eng::log("desktop: server '%s' is not HOST:PORT; playing against the built-in server", settings_.server.c_str());
      settings_.server.clear();
    }
    // A value that would break the login text or the server's checks falls back to its default.
    if (!coordinate(settings_.longitude, 180)) {
      eng::log("desktop: longitude '%s' is not a number within 180; using %s", settings_.longitude.c_str(),
               defaults.longitude.c_str());
      settings_.longitude = defaults.longitude;
    }
    // Longitude, latitude and city fall back separately: a bad latitude leaves a good longitude
    // from the file in place.
    if (!coordinate(settings_.latitude, 90)) {
      eng::log("desktop: latitude '%s' is not a number within 90; using %s", settings_.latitude.c_str(),
               defaults.latitude.c_str());
      settings_.latitude = defaults.latitude;
    }
    if (settings_.city.size() > 60 || !cleanField(settings_.city, kCityReserved)) {
      eng::log("desktop: the city holds a separator or is too long; using the default");
      settings_.city = defaults.city;
    }
    return;
  }
  nlohmann::json j = {{"longitude", settings_.longitude},
                      {"latitude", settings_.latitude},
                      {"city", settings_.city},
                      {"server", settings_.server},
                      {"connectTimeoutSeconds", settings_.connectTimeoutSeconds},
                      {"requestTimeoutSeconds", settings_.requestTimeoutSeconds}};
  // The error_code overload keeps a failure from throwing. If the directory cannot be made,
  // opening the file fails too, and the stream test after the write logs it.
  std::filesystem::create_directories(std::filesystem::path(settingsPath_).parent_path(), ec);
  std::ofstream out(settingsPath_, std::ios::binary | std::ios::trunc);
  out << j.dump(2) << "\n";
  if (!out) eng::log("desktop: could not write %s", settingsPath_.c_str());
}

// With the default settings and the user name ann, the part after the channel id is
// "$116.40$39.90$北京$ann$0$", the picture being empty. The fields are told apart by position, so a
// '$' inside one would shift all that follow.
std::string DesktopHost::loginText() const {
  // channel id, longitude, latitude, city, user name, sex, picture
  return channelId() + "$" + settings_.longitude + "$" + settings_.latitude + "$" + settings_.city + "$" + userName_ +
         "$0$";
}

// The counter separates two orders made in the same millisecond, and the process id separates two
// copies of the game running side by side.
std::string DesktopHost::nextOrderId() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  std::ostringstream id;
  id << "sandbox-" << ms << "-" << ::getpid() << "-" << ++orders_;
  return id.str();
}

// True means that the call was recognised, not that it succeeded. Another class, an unknown method
// or a wrong number of arguments gives false and triggers no callback.
bool DesktopHost::callStatic(const std::string& className, const std::string& method,
                             const std::vector<std::string>& args) {
  if (className != JavaBridge::kMainClass) return false;
  // Each method exists with one signature only, as on the phone.
  auto arity = [&](size_t n) { return args.size() == n; };
  if (method == "Login" && arity(1)) {
    JavaBridge::loginSuccess(loginText().c_str());
    return true;
  }
  if (method == "Recharge" && arity(1)) {
    // Digits only, so the goods id cannot add a '/' to the payment text below. A refusal is
    // reported through rechargeFail and still counts as a handled call.
    if (!decimal(args[0])) {
      eng::log("desktop: payment for goods '%s' refused", args[0].c_str());
      JavaBridge::rechargeFail("");
      return true;
    }
    // The open id is the account's user name, which is how the server finds the payer.
    std::string text = userName_ + "/" + nextOrderId() + "/" + args[0];
    eng::log("desktop: sandbox payment %s", text.c_str());
    JavaBridge::rechargeSuccess(text.c_str());
    return true;
  }
  if (method == "getCity" && arity(1)) {
    JavaBridge::getCitySuccess((settings_.longitude + "$" + settings_.latitude + "$" + settings_.city).c_str());
    return true;
  }
  if (method == "Achieve" && arity(2)) {
    JavaBridge::shareSuccess("");
    return true;
  }
  if (method == "finalAchieve" && arity(3)) {
    JavaBridge::shareSuccess1("");
    return true;
  }
  if (method == "exit" && arity(1)) {
    if (auto* d = eng::Director::getInstance()) d->end();
    return true;
  }
  // These calls are accepted and logged only; no JavaBridge callback follows.
  if ((method == "feedBack" || method == "LoginUid" || method == "RechargeSDK") && arity(1)) {
    eng::log("desktop: %s(%s)", method.c_str(), args[0].c_str());
    return true;
  }
  return false;
}
