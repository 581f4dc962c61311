// The desktop game's choice of server: --server on the command line, or its own server started
// the way main.cpp starts it, with a database in the data directory and the asset pack's words.
#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DesktopOptions.h"
#include "EmbeddedServer.h"
#include "net/ServerAddress.h"
#include "quillet/server/GameServer.h"

namespace {

namespace fs = std::filesystem;

// Checks the desktop option parser, the process-wide server address and the game server run inside
// this process. The option tests hand over argument lists and compare the parsed fields. The
// server tests share a fixture that wipes a per-process data folder around each test, sends real
// HTTP requests and reads the replies through Envelope. The long test is one chain: the login
// gives the uid, startGame gives a number for the check values, endGame sends them, and a restart
// on the same folder must find the same account.
TEST(DesktopOptionsServer, TakesHostAndPortAndRefusesAnythingElse) {
  DesktopOptions plain;
  std::string error;
  ASSERT_TRUE(parseDesktopOptions({"--headless"}, plain, error)) << error;
  EXPECT_EQ(plain.server, "");  // the built-in server

  for (const char* good : {"127.0.0.1:8080", "localhost:1", "game.example:65535"}) {
    DesktopOptions o;
    EXPECT_TRUE(parseDesktopOptions({"--server", good}, o, error)) << good << ": " << error;
    EXPECT_EQ(o.server, good);
    EXPECT_EQ(serverUrlFor(o.server), std::string("http://") + good);
  }
  // The list walks the edges of host:port: no port, no host, ports 0 and 65536 just outside 1 to
  // 65535, an empty or non-numeric port, and a space or slash in the host. The last one has a
  // leading zero and, read as decimal, is 80808, which is also out of range.
  for (const char* bad :
       {"127.0.0.1", ":8080", "host:0", "host:65536", "host:", "host:http", "a b:80", "h/x:80", "h:080808"}) {
    DesktopOptions o;
    EXPECT_FALSE(parseDesktopOptions({"--server", bad}, o, error)) << bad;
    EXPECT_NE(error.find("--server"), std::string::npos) << error;
  }
  // The option as the last argument, with no value after it, is refused as well.
  DesktopOptions o;
  EXPECT_FALSE(parseDesktopOptions({"--server"}, o, error));
}

TEST(DesktopOptionsFolders, RelativeFoldersAreTakenAgainstTheWorkingDirectory) {
  const std::string cwd = fs::current_path().string();
  // Each given folder goes to both --assets and --data, so one table covers both options. The
  // wanted paths are normalized: "./data/" loses its dot and its trailing slash,
  // "../elsewhere/pack" climbs to the parent, and an absolute path stays as it is.
  const struct {
    std::string given, want;
  } cases[] = {{"build/assets", cwd + "/build/assets"},
               {"./data/", cwd + "/data"},
               {"../elsewhere/pack", fs::current_path().parent_path().string() + "/elsewhere/pack"},
               {"/opt/quillet/assets", "/opt/quillet/assets"}};
  for (const auto& c : cases) {
    DesktopOptions o;
    std::string error;
    ASSERT_TRUE(parseDesktopOptions({"--assets", c.given, "--data", c.given}, o, error)) << error;
    EXPECT_EQ(o.assetDir, c.want) << c.given;
    EXPECT_EQ(o.dataDir, c.want) << c.given;
  }
  DesktopOptions none;
  std::string error;
  ASSERT_TRUE(parseDesktopOptions({}, none, error));
  EXPECT_EQ(none.assetDir, "");  // the pack built with the game
  // With no --data the folder is still filled in, with an absolute path.
  EXPECT_EQ(none.dataDir.front(), '/');
}

TEST(ServerAddress, HoldsTheBaseAddressAndTheServersDefaultKey) {
  // One trailing slash is dropped, so a path that begins with '/' can be appended without doubling
  // it. The address is shared by the process; the test leaves it empty.
  setServerBaseUrl("http://127.0.0.1:4321/");
  EXPECT_EQ(serverBaseUrl(), "http://127.0.0.1:4321");
  setServerBaseUrl("");
  EXPECT_EQ(serverBaseUrl(), "");
  const char* env = std::getenv("QUILLET_SCORE_KEY");
  // A variable that is set but empty counts as not set, and the built-in key applies.
  EXPECT_EQ(serverScoreKey(), env && *env ? std::string(env) : std::string(quillet::server::kDefaultScoreKey));
}

// Escapes each byte that is not a letter or digit, so UTF-8 text goes through a query string: "a中"
// becomes "a%E4%B8%AD".
std::string percent(const std::string& s) {
  std::string out;
  // Unsigned bytes matter here: isalnum is undefined for negative values, and a negative char
  // would print as more than two hex digits.
  for (unsigned char c : s) {
    if (std::isalnum(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      // Room for '%', two hex digits and the terminating zero.
      char b[4];
      std::snprintf(b, sizeof b, "%%%02X", c);
      out += b;
    }
  }
  return out;
}

// The reply envelope: "head=H?result=R?content".
struct Envelope {
  // The -99 stays when a field is missing, so a broken reply cannot pass for a result of 0 or 1.
  int head = -99, result = -99;
  std::string content;
  explicit Envelope(const std::string& body) {
    // Starting with one empty piece keeps pieces[0] valid even for an empty body.
    std::vector<std::string> pieces(1);
    for (char c : body) {
      if (c == '?')
        pieces.emplace_back();
      else
        pieces.back().push_back(c);
    }
    if (pieces[0].rfind("head=", 0) == 0) head = std::atoi(pieces[0].c_str() + 5);
    if (pieces.size() > 1 && pieces[1].rfind("result=", 0) == 0) result = std::atoi(pieces[1].c_str() + 7);
    if (pieces.size() > 2) content = pieces[2];
  }
  // userInfo position n.
  std::string user(int n) const {
    size_t at = content.find("userInfo=");
    if (at == std::string::npos) return "";
    // Skips the nine characters of "userInfo=".
    at += 9;
    // Steps past n '%' signs. In "userInfo=7%%3" position 0 is "7", position 1 is empty and
    // position 2 is "3".
    for (int i = 0; i < n; ++i) at = content.find('%', at) + 1;
    // The field ends at the next '%' or '&'. When neither follows, the length is larger than what
    // is left and substr takes the rest.
    return content.substr(at, content.find_first_of("%&", at) - at);
  }
};

class EmbeddedServerTest : public ::testing::Test {
 protected:
  fs::path dataDir = fs::temp_directory_path() / ("quillet-embedded-" + std::to_string(::getpid()));
  void SetUp() override { fs::remove_all(dataDir); }
  void TearDown() override { fs::remove_all(dataDir); }

  // Opens a new client for each request. With no reply it records a failure and returns an empty
  // envelope, so the caller goes on to its own checks instead of reading a null result.
  static Envelope get(quillet::server::GameServer& server, const std::string& path) {
    httplib::Client c("127.0.0.1", server.port());
    auto r = c.Get(path.c_str());
    if (!r) {
      ADD_FAILURE() << "no reply for " << path;
      return Envelope("");
    }
    EXPECT_EQ(r->status, 200);
    return Envelope(r->body);
  }
};

TEST_F(EmbeddedServerTest, ServesTheGameOnLoopbackFromTheDataDirectory) {
  std::string error;
  auto server = startEmbeddedServer(dataDir.string(), QUILLET_ASSET_DIR, serverScoreKey(), &error);
  ASSERT_TRUE(server) << error;
  EXPECT_GT(server->port(), 0);
  EXPECT_EQ(server->baseUrl(), "http://127.0.0.1:" + std::to_string(server->port()));
  // SetUp removed the data folder, so starting the server must have created it and the folder
  // inside.
  EXPECT_TRUE(fs::exists(dataDir / "server" / "quillet.db"));

  Envelope login = get(*server, "/logic/login.php?channelId=desktop&username=player");
  EXPECT_EQ(login.head, 0);
  ASSERT_EQ(login.result, 1) << login.content;
  const std::string uid = login.user(0);
  EXPECT_GT(std::atoi(uid.c_str()), 0);
  EXPECT_EQ(login.user(1), "");  // a new account: the nickname editor opens

  // A round signed with the game's key setting is accepted: both sides hold the same key.
  Envelope start = get(*server, "/logic/startGame.php?uid=" + uid + "&prop=");
  ASSERT_EQ(start.result, 1) << start.content;
  // Position 11 of this reply goes into every check value below, together with the uid, the score
  // and the index.
  const int rounds = std::atoi(start.user(11).c_str());
  std::string info = "1200";
  // Appends four check values, for indexes 0 to 3, giving "1200/c0/c1/c2/c3".
  for (int i = 0; i < 4; ++i)
    info += "/" + quillet::server::scoreCheck(serverScoreKey(), std::atoi(uid.c_str()), rounds, 1200, i);
  Envelope end = get(
      *server, "/logic/endGame.php?uid=" + uid + "&scoreInfo=" + info + "&gameMessage=1/2/3/0/1&taskMessage=1/0/0/0");
  EXPECT_EQ(end.head, 14);
  EXPECT_EQ(end.result, 1) << end.content;

  // The server refuses the asset pack's words, as the game does.
  std::ifstream words(fs::path(QUILLET_ASSET_DIR) / "GameFont" / "minggan.xml");
  std::string word;
  // Without the file, or with an empty first line, this step is skipped.
  if (std::getline(words, word) && !word.empty()) {
    Envelope named = get(*server, "/logic/editName.php?uid=" + uid + "&img=1&uname=" + percent(word));
    EXPECT_EQ(named.result, 0) << "the word '" << word << "' was accepted";
  }

  // The next start of the game finds the same account.
  server.reset();
  server = startEmbeddedServer(dataDir.string(), QUILLET_ASSET_DIR, serverScoreKey(), &error);
  ASSERT_TRUE(server) << error;
  EXPECT_EQ(get(*server, "/logic/login.php?channelId=desktop&username=player").user(0), uid);
}

TEST_F(EmbeddedServerTest, SaysWhyWhenTheDataDirectoryCannotHoldIt) {
  fs::create_directories(dataDir);
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // server starts. A plain file of that name prevents a folder "server" for the database.
  std::ofstream(dataDir / "server") << "a file where the folder should be";
  std::string error;
  EXPECT_FALSE(startEmbeddedServer(dataDir.string(), QUILLET_ASSET_DIR, serverScoreKey(), &error));
  EXPECT_NE(error.find("server"), std::string::npos) << error;
}

}  // namespace
