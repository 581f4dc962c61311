// The automatic player: the real desktop executable plays two rounds headless against its own
// server, and what the server recorded (the account's row and the ledger's round results) is what
// the bot reported; the same seed plays the same rounds again. The bot's own choice of group and
// its command line are checked on their own.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "Bot.h"
#include "DesktopOptions.h"
#include "DesktopTestSupport.h"

namespace {

namespace fs = std::filesystem;

std::vector<nlohmann::json> readReport(const fs::path& p) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(p);
  std::string line;
  while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line, nullptr, false));
  return lines;
}

// Rows of a query on the server's database (the server has stopped with the game).
std::vector<std::vector<std::string>> query(const fs::path& db, const std::string& sql) {
  std::vector<std::vector<std::string>> rows;
  sqlite3* h = nullptr;
  if (sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << db;
    sqlite3_close(h);
    return rows;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) ADD_FAILURE() << sqlite3_errmsg(h);
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      const unsigned char* t = sqlite3_column_text(st, i);
      row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  sqlite3_close(h);
  return rows;
}

// The named values of a logged request ("a=1&b=2/3").
std::map<std::string, std::vector<std::string>> requestFields(const std::string& request) {
  std::map<std::string, std::vector<std::string>> out;
  const std::string q = request.substr(request.find('?') + 1);
  for (const std::string& kv : split(q, '&')) {
    const auto eq = kv.find('=');
    if (eq != std::string::npos) out[kv.substr(0, eq)] = split(kv.substr(eq + 1), '/');
  }
  return out;
}

class BotRun : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = fs::path(QUILLET_TEST_SCRATCH) / ("bot-" + std::to_string(::getpid()));
    fs::remove_all(scratch_);
    fs::create_directories(scratch_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }
  std::vector<std::string> botArgs(const std::string& data, int rounds, const std::string& seed) const {
    return {QUILLET_EXECUTABLE,
            "--bot",
            "--headless",
            "--rounds",
            std::to_string(rounds),
            "--seed",
            seed,
            "--user",
            "bot-e2e",
            "--assets",
            QUILLET_ASSET_DIR,
            "--data",
            (scratch_ / data).string()};
  }
  fs::path scratch_;
};

}  // namespace

TEST_F(BotRun, TwoRoundsThatTheServerRecordsAsReportedAndTheSameSeedPlaysThemAgain) {
  std::vector<std::string> args = botArgs("first", 2, "7");
  args.push_back("--report");
  args.push_back((scratch_ / "report.jsonl").string());
  const Outcome first = runProgram(args);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  const auto report = readReport(scratch_ / "report.jsonl");
  ASSERT_EQ(report.size(), 2u);
  for (const auto& r : report) {
    ASSERT_TRUE(r.is_object());
    for (const char* key : {"score", "stage", "cubes_cleared", "max_combo", "frenzies", "pet_attacks", "last_hit",
                            "game_seconds", "cpu_ms"})
      EXPECT_TRUE(r.contains(key)) << key;
    EXPECT_GT(r["score"].get<int>(), 0);
    EXPECT_GE(r["stage"].get<int>(), 1);
    EXPECT_GT(r["cubes_cleared"].get<int>(), 0);
    // A round is 60 s of play with its count-down and end.
    EXPECT_GT(r["game_seconds"].get<double>(), 63);
    EXPECT_GT(r["cpu_ms"].get<double>(), 0);
  }

  // The server's account: two rounds, its best, sum and last score, its best stage.
  const fs::path db = scratch_ / "first" / "server" / "quillet.db";
  const auto player = query(db,
                            "SELECT uid, total_rounds, best_score, total_score, last_score, best_level, frenzy_total, "
                            "pet_attacks_total, nickname FROM players WHERE channel = 'desktop-bot-e2e'");
  ASSERT_EQ(player.size(), 1u);
  const int s1 = report[0]["score"], s2 = report[1]["score"];
  EXPECT_EQ(player[0][1], "2");
  EXPECT_EQ(player[0][2], std::to_string(std::max(s1, s2)));
  EXPECT_EQ(player[0][3], std::to_string(s1 + s2));
  EXPECT_EQ(player[0][4], std::to_string(s2));
  EXPECT_EQ(player[0][5], std::to_string(std::max(report[0]["stage"].get<int>(), report[1]["stage"].get<int>())));
  EXPECT_EQ(player[0][6], std::to_string(report[0]["frenzies"].get<int>() + report[1]["frenzies"].get<int>()));
  EXPECT_EQ(player[0][7], std::to_string(report[0]["pet_attacks"].get<int>() + report[1]["pet_attacks"].get<int>()));
  // A new account, named by the editor's dice.
  EXPECT_FALSE(player[0][8].empty());

  // The ledger: one heart per round started, and each round's result as it was sent.
  const std::string uid = player[0][0];
  EXPECT_EQ(query(db, "SELECT delta FROM ledger WHERE uid = " + uid +
                          " AND currency = 'hearts' AND request LIKE '/logic/startGame.php%'")
                .size(),
            2u);
  // A fresh account is walked through the tutorial first: one bullet upgrade, and the first round
  // starts with what its touches on the first three cells chose (the third is still locked).
  EXPECT_EQ(
      query(db, "SELECT delta FROM ledger WHERE uid = " + uid + " AND request LIKE '/logic/buyProp.php?propId=-1&%'")
          .size(),
      1u);
  const auto firstStart = query(db, "SELECT request FROM ledger WHERE uid = " + uid +
                                        " AND request LIKE '/logic/startGame.php%' ORDER BY id LIMIT 1");
  ASSERT_EQ(firstStart.size(), 1u);
  EXPECT_NE(firstStart[0][0].find("prop=21/22&"), std::string::npos) << firstStart[0][0];
  const auto results =
      query(db, "SELECT DISTINCT request FROM ledger WHERE uid = " + uid + " AND request LIKE '/logic/endGame.php%'");
  ASSERT_EQ(results.size(), 2u);
  std::vector<std::map<std::string, std::vector<std::string>>> sent;
  for (const auto& row : results) sent.push_back(requestFields(row[0]));
  std::sort(sent.begin(), sent.end(), [](const auto& a, const auto& b) {
    return std::stoll(a.at("scoreInfo")[0]) < std::stoll(b.at("scoreInfo")[0]);
  });
  std::vector<nlohmann::json> byScore = report;
  std::sort(byScore.begin(), byScore.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
    return a["score"].get<int>() < b["score"].get<int>();
  });
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto& r = byScore[i];
    EXPECT_EQ(sent[i]["scoreInfo"][0], std::to_string(r["score"].get<int>()));
    EXPECT_EQ(sent[i]["gameMessage"][1], std::to_string(r["stage"].get<int>()));
    EXPECT_EQ(sent[i]["gameMessage"][2], std::to_string(r["max_combo"].get<int>()));
    EXPECT_EQ(sent[i]["gameMessage"][3], r["last_hit"].get<bool>() ? "1" : "0");
    EXPECT_EQ(sent[i]["taskMessage"][1], std::to_string(r["pet_attacks"].get<int>()));
    EXPECT_EQ(sent[i]["taskMessage"][3], std::to_string(r["frenzies"].get<int>()));
  }

  // The same seed on a fresh account plays the same two rounds; without a report it says so in
  // a line per round.
  const Outcome again = runProgram(botArgs("second", 2, "7"));
  ASSERT_EQ(again.exitCode, 0) << again.output;
  for (const auto& r : report) {
    const std::string line = "round " + std::to_string(r["round"].get<int>()) + ": score " +
                             std::to_string(r["score"].get<int>()) + ", stage " +
                             std::to_string(r["stage"].get<int>()) + ", " +
                             std::to_string(r["cubes_cleared"].get<int>()) + " cubes";
    EXPECT_NE(again.output.find(line), std::string::npos) << line << "\n" << again.output;
  }
}

TEST(BotBoard, TheLargestGroupOfThreeOrMoreIsChosenAndUnsettledCubesSpoilTheirGroup) {
  // Columns left to right, rows bottom up; '.' empty, '*' a special cube, lower case still falling.
  auto grid = [](const std::vector<std::string>& columns) {
    Bot::Grid g(columns.size(), std::vector<Bot::Cell>(columns[0].size()));
    for (size_t x = 0; x < columns.size(); ++x)
      for (size_t y = 0; y < columns[x].size(); ++y) {
        const char c = columns[x][y];
        Bot::Cell& cell = g[x][y];
        if (c == '.') continue;
        cell.usable = !std::islower(static_cast<unsigned char>(c));
        cell.special = c == '*';
        cell.color = c == '*' ? 0 : std::toupper(static_cast<unsigned char>(c)) - 'A' + 2;
      }
    return g;
  };
  using Cells = std::vector<std::pair<int, int>>;
  struct Case {
    std::vector<std::string> columns;
    size_t size;
    std::pair<int, int> first;
  };
  const std::vector<Case> cases = {
      {{"AAB", "ABB", "CCB"}, 4, {0, 2}},  // B: four beats A's three
      {{"AB", "AB", "CD"}, 0, {0, 0}},     // pairs only
      {{"AAA", "BBB", "..."}, 3, {0, 0}},  // a tie goes to the first found
      {{"A*A", "A*A", "CCC"}, 3, {2, 0}},  // a special cube splits the A's into pairs
      {{"AAb", "ABB", "ABB"}, 4, {0, 0}},  // the B's with one still falling are not a group yet
      {{"...", "...", "..."}, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns[0] + "|" + c.columns[1] + "|" + c.columns[2]);
    const Cells g = Bot::largestGroup(grid(c.columns));
    ASSERT_EQ(g.size(), c.size);
    if (c.size) {
      EXPECT_EQ(*std::min_element(g.begin(), g.end()), c.first);
    }
  }
}

TEST(BotOptions, TheBotsOptionsAreCheckedAndNeedTheBot) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  const std::vector<Case> cases = {
      {{"--bot", "--headless", "--rounds", "3", "--seed", "42", "--user", "ann", "--report", "r.jsonl"}, true},
      {{"--tour", "shots"}, true},
      {{"--bot", "--rounds", "0"}, false},
      {{"--bot", "--rounds", "x"}, false},
      {{"--bot", "--seed", "-1"}, false},
      {{"--bot", "--user", "a$b"}, false},
      {{"--rounds", "2"}, false},
      {{"--seed", "2"}, false},
      {{"--report", "r"}, false},
      {{"--bot", "--tour", "shots"}, false},
  };
  for (const Case& c : cases) {
    DesktopOptions o;
    std::string error;
    std::string joined;
    for (const auto& a : c.args) joined += a + " ";
    EXPECT_EQ(parseDesktopOptions(c.args, o, error), c.ok) << joined << error;
  }
  DesktopOptions o;
  std::string error;
  ASSERT_TRUE(parseDesktopOptions({"--bot", "--rounds", "3", "--seed", "42", "--user", "ann"}, o, error));
  EXPECT_TRUE(o.bot);
  EXPECT_EQ(o.rounds, 3);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.user, "ann");
  // Different seeds start the game's clock on different days, in the daytime.
  EXPECT_NE(Bot::epochSecondsForSeed(1), Bot::epochSecondsForSeed(2));
  EXPECT_GE(Bot::epochSecondsForSeed(12345) % 86400, 10 * 3600);
  EXPECT_LT(Bot::epochSecondsForSeed(12345) % 86400, 16 * 3600);
}
