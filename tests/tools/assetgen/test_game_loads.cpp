// Every picture, sheet, sound and data file that the game's own code names must be in the pack's
// manifest. The sources are read as text: each quoted name ending in a file extension counts, and a
// name with a %d must match at least one manifest name with a number in its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "Manifest.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> loadedNames() {
  std::set<std::string> names;
  const std::regex quoted(R"re("([A-Za-z0-9_./%-]+\.(png|plist|ogg|xml))")re");
  for (const char* root : {QUILLET_GAME_SOURCES, QUILLET_PLATFORM_SOURCES}) {
    if (!fs::exists(root)) continue;
    for (auto& entry : fs::recursive_directory_iterator(root)) {
      auto ext = entry.path().extension();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(entry.path());
      std::stringstream ss;
      ss << in.rdbuf();
      std::string text = ss.str();
      for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) names.insert((*it)[1]);
    }
  }
  return names;
}

std::regex patternOf(const std::string& name) {
  std::string rx;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 1 < name.size() && name[i + 1] == 'd') {
      rx += "-?[0-9]+";
      ++i;
    } else if (std::string(".^$|()[]{}*+?\\").find(name[i]) != std::string::npos) {
      rx += '\\';
      rx += name[i];
    } else {
      rx += name[i];
    }
  }
  return std::regex(rx);
}

}  // namespace

TEST(GameLoads, EveryNamedAssetIsInTheManifest) {
  auto manifest = assetgen::manifestNames(assetgen::loadManifest(QUILLET_ASSET_MANIFEST));
  std::set<std::string> known(manifest.begin(), manifest.end());
  auto names = loadedNames();
  ASSERT_FALSE(names.empty()) << "no asset names found in the game's sources";
  for (const auto& n : names) {
    if (n.find('%') == std::string::npos) {
      EXPECT_TRUE(known.count(n)) << n << " is loaded by the game but missing from the manifest";
      continue;
    }
    std::regex rx = patternOf(n);
    bool any = false;
    for (const auto& m : manifest)
      if (std::regex_match(m, rx)) {
        any = true;
        break;
      }
    EXPECT_TRUE(any) << n << " matches no manifest name";
  }
}
