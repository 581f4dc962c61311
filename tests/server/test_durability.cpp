// A kill -9 of the real executable in the middle of a stream of purchases.
#include "ServerTestSupport.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quillet::server::test {
namespace {

// Runs the server as a child process, so that it can be killed outright while client threads are
// buying, and then judges what is left on disk. A port is picked, the server is forked and
// executed on it, and it is polled until it replies. SQLite opens the files directly only while no
// server runs: after waitpid has reaped the killed one, and again once the second has ended on
// SIGTERM. Both launches get the same port, database and config, so the second must start from
// what the kill left.
int freePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

pid_t launch(const std::string& db, const std::string& config, int port) {
  pid_t pid = ::fork();
  if (pid == 0) {
    const std::string p = std::to_string(port);
    // The server gets at least one part: a testParts() of 0 is passed on as "1".
    const std::string parts = std::to_string(std::max(testParts(), 1));
    ::execl(QUILLET_SERVER_EXE, QUILLET_SERVER_EXE, "--port", p.c_str(), "--db", db.c_str(), "--config", config.c_str(),
            "--parts", parts.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Retries only while there is no reply at all, pausing about 4 s in total (200 times 20 ms); a
// first reply other than 200 gives false at once.
bool waitUntilServing(httplib::Client& c) {
  for (int i = 0; i < 200; ++i) {
    if (auto r = c.Get("/logic/getRank.php?type=3")) return r->status == 200;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

std::string integrity(const std::string& path) {
  sqlite3* db = nullptr;
  // Without the create flag a missing file is an error, not a new empty database that would pass
  // the check.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return "cannot open";
  sqlite3_stmt* st = nullptr;
  std::string result = "no answer";
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return result;
}

class DurabilityTest : public ServerTest {};

TEST_F(DurabilityTest, KillNineDuringPurchasesLeavesAWholeDatabaseWithAMatchingLedger) {
  const std::string config = (dir / "economy.json").string();
  std::ofstream(config) << R"({"newPlayer": {"mint": 0, "diamonds": 1000000, "hearts": 5, "props": {}}})";
  const int port = freePort();
  pid_t pid = launch(dbPath(), config, port);
  // A failed fork returns -1, and kill(-1) would signal every process this one may signal.
  ASSERT_GT(pid, 0);
  httplib::Client c("127.0.0.1", port);
  ASSERT_TRUE(waitUntilServing(c));
  std::vector<int> uids;
  for (int i = 0; i < 4; ++i) {
    auto r = c.Get(("/logic/login.php?channelId=desktop&username=buyer" + std::to_string(i)).c_str());
    ASSERT_TRUE(r);
    uids.push_back(static_cast<int>(Reply(r->body).userInt(0)));
  }
  std::atomic<bool> stop{false};
  std::atomic<int> bought{0};
  std::vector<std::thread> buyers;
  for (int uid : uids) {
    buyers.emplace_back([&, uid] {
      httplib::Client bc("127.0.0.1", port);
      bc.set_connection_timeout(1);
      bc.set_read_timeout(1);
      const std::string q = "/logic/buyProp.php?uid=" + std::to_string(uid) + "&propId=";
      // A reply that is late on a loaded machine is not the end of the stream: only the kill is.
      for (int n = 0; !stop && n < 100000; ++n) {
        auto r = bc.Get((q + std::to_string(n % 3 == 0 ? 101 : 1)).c_str());
        // Counted only once the reply is read, so a purchase committed just before the kill may be
        // missing from the count.
        if (r && Reply(r->body).result == 1) ++bought;
      }
    });
  }
  // Kill it mid-stream, once purchases are flowing, however slowly they flow on a busy machine.
  for (int i = 0; i < 6000 && bought < 200; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Set only after the server is dead, so the buyers are still sending when the kill lands.
  stop = true;
  for (auto& t : buyers) t.join();
  EXPECT_GE(bought.load(), 200);

  for (const auto& file : filesOf(dbPath())) EXPECT_EQ(integrity(file), "ok") << file;
  checkLedgerOf(dbPath());
  // It serves again from the same file.
  pid = launch(dbPath(), config, port);
  ASSERT_TRUE(waitUntilServing(c));
  auto r = c.Get(("/logic/login.php?channelId=desktop&username=buyer0"));
  ASSERT_TRUE(r);
  // The same uid shows that login found the player stored before the kill.
  EXPECT_EQ(Reply(r->body).userInt(0), uids[0]);
  ::kill(pid, SIGTERM);
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const auto& file : filesOf(dbPath())) EXPECT_EQ(integrity(file), "ok") << file;
  checkLedgerOf(dbPath());
}

}  // namespace
}  // namespace quillet::server::test
