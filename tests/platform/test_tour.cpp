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

#include "Tour.h"

namespace {

namespace fs = std::filesystem;

int runQuiet(const std::vector<std::string>& args, std::string& output) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::close(out[0]);
    ::close(out[1]);
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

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
  std::string output;
  // Seed 7 seeds the server so that the first round is offered the wheel.
  const int rc = runQuiet({QUILLET_EXECUTABLE, "--tour", (root / "shots").string(), "--seed", "7", "--window",
                           "180x320", "--assets", QUILLET_ASSET_DIR, "--data", (root / "data").string()},
                          output);
  EXPECT_EQ(rc, 0) << output;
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
  EXPECT_TRUE(fs::exists(root / "shots" / "LuckyWheel.png")) << output;
  std::error_code ec;
  fs::remove_all(root, ec);
}
#endif
