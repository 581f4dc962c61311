// Many players' requests at once: the writer commits them in shared transactions, and a refused
// request among them must roll back alone.
#include "ServerTestSupport.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace quillet::server::test {
namespace {

class ConcurrencyTest : public ServerTest {};

TEST_F(ConcurrencyTest, RefusalsInASharedCommitChangeNothingAndEveryPurchaseCountsOnce) {
  // 205 diamonds buy the 1000-mint good (10 diamonds) exactly 20 times.
  startServer(R"("newPlayer": {"mint": 0, "diamonds": 205, "hearts": 5, "props": {}})");
  constexpr int kPlayers = 6, kThreadsEach = 3;
  std::vector<int> uids(kPlayers);
  for (int i = 0; i < kPlayers; ++i) newPlayer(uids[i], "crowd" + std::to_string(i));

  // A mail that pays, per player: claimed together with a mail that does not exist, the claim
  // deletes it and is then refused, so the refusal has a written change to undo.
  std::vector<std::string> giftMail(kPlayers);
  for (int i = 0; i < kPlayers; ++i) {
    Reply list = call("getGiftMessage", "uid=" + std::to_string(uids[i]));
    auto entries = split(list.content, '%');
    for (size_t k = 1; k < entries.size() && giftMail[i].empty(); ++k) {
      auto f = split(entries[k], '$');
      if (f.size() == 5 && (f[3] == "1" || f[3] == "2" || f[3] == "3")) giftMail[i] = f[0];
    }
    ASSERT_FALSE(giftMail[i].empty()) << list.body;
  }

  std::vector<std::atomic<int>> bought(kPlayers);
  std::atomic<int> unexpected{0};
  // The diamonds each accepted purchase's reply shows. Purchases of one player race each other,
  // so many are worked out twice (the second time on the writer, after another one's commit):
  // every reply must show the balance its own commit left, never one worked out before.
  std::mutex shownMutex;
  std::vector<std::vector<long long>> shown(kPlayers);
  std::vector<std::thread> threads;
  for (int i = 0; i < kPlayers; ++i) {
    for (int t = 0; t < kThreadsEach; ++t) {
      threads.emplace_back([&, i] {
        // A connection per request, so the server's few workers serve every client in turn.
        httplib::Client c("127.0.0.1", server->port());
        const std::string base = "/logic/buyProp.php?uid=" + std::to_string(uids[i]) + "&propId=";
        for (int n = 0; n < 200; ++n) {
          // Always refused, sent between the purchases that can succeed: a good of 500
          // diamonds, and the claim that deletes a mail before it fails.
          auto dear = c.Get((base + "5").c_str());
          if (!dear || Reply(dear->body).result != 0) ++unexpected;
          auto claim = c.Get(("/logic/getReward.php?uid=" + std::to_string(uids[i]) +
                              "&type=1&messageId=" + giftMail[i] + "%3B999999999")
                                 .c_str());
          if (!claim || Reply(claim->body).error() != "邮件不存在或已领取") ++unexpected;
          auto r = c.Get((base + "1").c_str());
          if (!r) {
            ++unexpected;
            return;
          }
          Reply reply(r->body);
          if (reply.result == 1) {
            ++bought[i];
            std::lock_guard<std::mutex> lock(shownMutex);
            shown[i].push_back(reply.userInt(8));
          } else {
            if (reply.error() != "钻石不足") ++unexpected;
            return;
          }
        }
      });
    }
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(unexpected.load(), 0);
  for (int i = 0; i < kPlayers; ++i) {
    EXPECT_EQ(bought[i].load(), 20) << "player " << i;
    std::vector<long long> balances;
    for (long long d = 195; d >= 5; d -= 10) balances.push_back(d);
    std::sort(shown[i].begin(), shown[i].end(), std::greater<>());
    EXPECT_EQ(shown[i], balances) << "diamonds shown to player " << i;
    Reply r = call("login", "channelId=desktop&username=crowd" + std::to_string(i));
    EXPECT_EQ(r.userInt(8), 5) << "diamonds of player " << i;
    EXPECT_EQ(r.userInt(7), 20000) << "mint of player " << i;
    Reply mails = call("getGiftMessage", "uid=" + std::to_string(uids[i]));
    EXPECT_NE(mails.content.find("%" + giftMail[i] + "$"), std::string::npos) << "the refused claim took the mail";
  }
}

// Clients in step (a crowd coming back after a network drop) connect in the same moment: each is
// answered at once, none waits the second TCP takes to retry a connection the queue dropped.
TEST_F(ConcurrencyTest, ClientsConnectingAllAtOnceAreAnsweredWithoutWaitingForARetry) {
  startServer();
  constexpr int kClients = 64;
  std::barrier together(kClients);
  std::vector<double> waited(kClients, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i)
    threads.emplace_back([&, i] {
      httplib::Client c("127.0.0.1", server->port());
      c.set_connection_timeout(5);
      together.arrive_and_wait();
      const auto t0 = std::chrono::steady_clock::now();
      auto r = c.Get("/logic/getRank.php?type=3");
      if (r && r->status == 200 && Reply(r->body).result == 1)
        waited[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::count(waited.begin(), waited.end(), -1.0), 0) << "clients without an answer";
  EXPECT_LT(*std::max_element(waited.begin(), waited.end()), 0.9) << "a connection waited for a retry";
}

// A second server on a port that is taken fails to start rather than sharing the first's clients.
TEST_F(ConcurrencyTest, ASecondServerCannotTakeAPortInUse) {
  startServer();
  ServerOptions o;
  o.databasePath = (dir / "other.db").string();
  o.port = server->port();
  GameServer second(o);
  std::string error;
  EXPECT_FALSE(second.start(&error));
  EXPECT_NE(error.find("cannot bind"), std::string::npos) << error;
  EXPECT_EQ(call("getRank", "type=3").result, 1);
}

// What top -H and a profile show: each of the server's threads says what it is for.
TEST_F(ConcurrencyTest, TheServersThreadsAreNamedForWhatTheyDo) {
  parts = 2;
  startServer();
  std::multiset<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    names.insert(name);
  }
  for (const char* name : {"loop 0", "loop 3", "accept", "writer 0", "writer 1", "checkpoint 0", "checkpoint 1",
                           "waker 0", "waker 1"})
    EXPECT_EQ(names.count(name), 1u) << name;
  EXPECT_EQ(names.count("loop 4"), 0u);  // four loops, as asked
}

}  // namespace
}  // namespace quillet::server::test
