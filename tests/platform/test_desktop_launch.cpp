// The desktop game started from the repository's folder, as scripts/run does when called there:
// the executable and its asset pack named relative to it, and here a relative data folder too. What
// it writes to its log and into the data folder is what a player starting it would get.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The log lines of an asset pack that was not found where the game looked for it.
std::vector<std::string> assetFaults(const std::string& output) {
  std::vector<std::string> faults;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) {
    for (const char* sign : {"cannot read", "unknown font", "no font file", "no sheet named", "no picture named"})
      if (line.find(sign) != std::string::npos) faults.push_back(line);
  }
  return faults;
}

class DesktopLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(QUILLET_SOURCE_DIR);
    scratch_ = fs::path(QUILLET_TEST_SCRATCH) / ("launch-" + std::to_string(::getpid()));
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }
  // A path as the command line from the repository's folder names it.
  std::string relative(const fs::path& p) const { return fs::relative(p, root_).string(); }
  std::vector<std::string> game(const std::vector<std::string>& options) const {
    std::vector<std::string> args = {relative(QUILLET_EXECUTABLE), "--assets", relative(QUILLET_ASSET_DIR)};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  }

  fs::path root_, scratch_;
};

TEST_F(DesktopLaunch, HeadlessFromTheRepositoryFindsItsAssetsAndLogsInOnEveryFreshStart) {
  ASSERT_TRUE(fs::path(relative(QUILLET_ASSET_DIR)).is_relative());
  for (int run = 0; run < 3; ++run) {
    const fs::path data = scratch_ / ("data-" + std::to_string(run));
    Outcome r =
        runProgram(game({"--headless", "--seconds", "12", "--data", relative(data)}), {"SDL_AUDIODRIVER=dummy"}, root_);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(assetFaults(r.output), std::vector<std::string>{}) << "run " << run;
    // The login reply files this player's achievement pop-ups under their number.
    const std::string settings = slurp(data / "UserDefault.xml");
    EXPECT_NE(settings.find("isShowAchieve0</key>"), std::string::npos) << "run " << run << ":\n" << settings;
    EXPECT_TRUE(fs::exists(data / "server" / "quillet.db")) << "run " << run;
  }
}

#ifdef QUILLET_HAVE_SDL
TEST_F(DesktopLaunch, TheWindowOffScreenFromTheRepositoryFindsItsAssets) {
  const fs::path shot = scratch_ / "shot.png";
  Outcome r =
      runProgram(game({"--seconds", "2", "--data", relative(scratch_ / "data"), "--screenshot", relative(shot)}),
                 {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, root_);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(assetFaults(r.output), std::vector<std::string>{});
  EXPECT_GT(fs::exists(shot) ? fs::file_size(shot) : 0, 1000u);
}
#endif

}  // namespace
