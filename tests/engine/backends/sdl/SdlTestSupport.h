#pragma once
// Helpers for the SDL suites: off-screen drivers, picture fixtures and pixel reads.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "eng/Backend.h"
#include "eng/Engine.h"
#include "eng/Types.h"

namespace sdltest {

// Run directly (not through CTest) the suites must still stay off-screen and silent.
inline void useOffscreenDrivers() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
}

inline std::string makeTempDir(const std::string& what) {
  static int n = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("quillet-sdl-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

// A silent engine on a w x h off-screen window, finding its assets in `dir`.
inline eng::EngineConfig offscreenConfig(const std::string& dir, int w, int h) {
  eng::EngineConfig cfg;
  cfg.searchPaths = {dir};
  cfg.writablePath = dir + "/writable";
  cfg.backend.windowWidth = w;
  cfg.backend.windowHeight = h;
  cfg.backend.audio = false;
  return cfg;
}

// A w x h PNG of one colour (alpha included).
inline bool writeSolidPng(const std::string& path, int w, int h, eng::Color4B c) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// A PNG made of vertical bands of the given colours, each `bandW` pixels wide.
inline bool writeBandsPng(const std::string& path, int bandW, int h, std::initializer_list<eng::Color4B> colors) {
  const int w = bandW * static_cast<int>(colors.size());
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  int x = 0;
  for (const auto& c : colors) {
    SDL_Rect r{x, 0, bandW, h};
    SDL_FillRect(s, &r, SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a));
    x += bandW;
  }
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// A w x h PNG split in four: red top left, green top right, blue bottom left, yellow bottom
// right. Shows at a glance whether a quad came out mirrored, flipped or turned.
inline bool writeQuadrantsPng(const std::string& path, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return false;
  const int hw = w / 2, hh = h / 2;
  SDL_Rect tl{0, 0, hw, hh}, tr{hw, 0, w - hw, hh}, bl{0, hh, hw, h - hh}, br{hw, hh, w - hw, h - hh};
  SDL_FillRect(s, &tl, SDL_MapRGBA(s->format, 255, 0, 0, 255));
  SDL_FillRect(s, &tr, SDL_MapRGBA(s->format, 0, 255, 0, 255));
  SDL_FillRect(s, &bl, SDL_MapRGBA(s->format, 0, 0, 255, 255));
  SDL_FillRect(s, &br, SDL_MapRGBA(s->format, 255, 255, 0, 255));
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  SDL_FreeSurface(s);
  return ok;
}

// Reads one pixel of an RGBA32 surface (x, y from the top left).
inline eng::Color4B pixelAt(SDL_Surface* s, int x, int y) {
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return {0, 0, 0, 0};
  const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
  const uint8_t* p = row + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

inline ::testing::AssertionResult colorNear(eng::Color4B got, eng::Color4B want, int tolerance = 6) {
  auto d = [](int a, int b) { return std::abs(a - b); };
  if (d(got.r, want.r) <= tolerance && d(got.g, want.g) <= tolerance && d(got.b, want.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want ("
                                       << int(want.r) << "," << int(want.g) << "," << int(want.b) << ")";
}

// Takes the events a poll delivers and drops them: for the polls that only apply a window resize.
struct IgnoreInput : eng::InputSink {
  void touchBegan(int, eng::Vec2) override {}
  void touchMoved(int, eng::Vec2) override {}
  void touchEnded(int, eng::Vec2) override {}
  void backKey() override {}
  void textInput(const std::string&) override {}
  void keyEdit(int) override {}
  void appEvent(eng::AppEvent) override {}
};

}  // namespace sdltest
