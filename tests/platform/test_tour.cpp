// The tour, run as a person runs it: the desktop executable on the SDL backend off-screen, a fresh
// player, every screen of the tour's list opened by touches and saved as a PNG named by its class.
#ifdef QUILLET_HAVE_SDL
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DesktopTestSupport.h"
#include "Tour.h"

namespace {

namespace fs = std::filesystem;

// A PNG file's width and height from its header; 0 x 0 when it is not one.
std::pair<int, int> pngSize(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  if (!in || h[0] != 0x89 || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
  auto be = [&](int i) { return (h[i] << 24) | (h[i + 1] << 16) | (h[i + 2] << 8) | h[i + 3]; };
  return {be(16), be(20)};
}

}  // namespace

TEST(Tour, AFreshPlayerIsWalkedThroughEveryScreenAndEachIsSavedUnderItsClassName) {
  const fs::path root = fs::path(QUILLET_TEST_SCRATCH) / ("tour-" + std::to_string(::getpid()));
  fs::remove_all(root);
  // Seed 7 seeds the server so that the first round is offered the wheel.
  const Outcome run = runProgram({QUILLET_EXECUTABLE, "--tour", (root / "shots").string(), "--seed", "7", "--window",
                                  "180x320", "--assets", QUILLET_ASSET_DIR, "--data", (root / "data").string()},
                                 {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const TourStep& step : tourSteps()) {
    const fs::path png = root / "shots" / (step.name + ".png");
    if (step.optional && !fs::exists(png)) continue;
    const auto [w, h] = pngSize(png);
    EXPECT_GT(w, 8) << png;
    EXPECT_GT(h, 8) << png;
    // Whole screens keep the window's shape; parts of one are cut out of it.
    if (!step.crop) {
      EXPECT_EQ(w, 180) << png;
      EXPECT_EQ(h, 320) << png;
    } else {
      EXPECT_TRUE(w <= 180 && h <= 320) << png;
    }
  }
  EXPECT_TRUE(fs::exists(root / "shots" / "LuckyWheel.png")) << run.output;
  std::error_code ec;
  fs::remove_all(root, ec);
}
#endif
