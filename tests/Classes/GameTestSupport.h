#pragma once
// Small pieces several game suites build their cases from: a harness that does not launch the
// game, the catalogue, a real-time clock and wait, UTF-8 texts, scripted fingers and a userInfo
// record.
#include <unistd.h>

#include <ctime>
#include <map>
#include <string>

#include "AppHarness.h"
#include "data/GameDataManager.h"
#include "headless/HeadlessBackend.h"

inline AppHarness::Options quietStart() {
  AppHarness::Options o;
  o.launch = false;
  return o;
}

inline GameDataManager* gdm() { return GameDataManager::sharedManager(); }

// Monotonic seconds (<chrono> does not build with the game's GBK execution character set).
inline double nowSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Frames until `pred` holds. Replies come from other threads, so this waits in real time too.
template <class Pred>
bool waitFor(AppHarness& app, Pred pred, double maxSeconds) {
  for (long i = 0, n = static_cast<long>(maxSeconds * 1000); i < n; ++i) {
    if (pred()) return true;
    app.frame();
    ::usleep(1000);
  }
  return pred();
}

// A UTF-8 text as the game's strings hold it (the game's own literals are GBK).
inline std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

inline eng::ScriptedInput finger(eng::ScriptedInput::Kind kind, eng::Vec2 at) {
  eng::ScriptedInput in{};
  in.kind = kind;
  in.point = at;
  return in;
}

// A userInfo record with the given positions filled and every other one "0".
inline std::string userInfo(const std::map<int, std::string>& fields) {
  std::string text;
  for (int i = 0; i <= 32; ++i) {
    if (i) text += '%';
    auto it = fields.find(i);
    text += it == fields.end() ? "0" : it->second;
  }
  return text;
}
