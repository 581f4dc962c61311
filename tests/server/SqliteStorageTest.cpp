// The storage under a steady stream of writes from several threads: the log is copied into the
// database as it goes and starts over, so its file stays bounded however long the stream runs.
// And the storage keeps its database to its own process while it has it open.
#include "Storage.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace quillet::server {
namespace {

namespace fs = std::filesystem;

TEST(SqliteStorageTest, TheLogStaysBoundedUnderASteadyStreamOfWrites) {
  const fs::path dir = fs::temp_directory_path() / ("quillet-storage-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "stream.db").string();
  {
    std::string error;
    auto storage = openSqliteStorage(path, 4, &error);
    ASSERT_TRUE(storage) << error;
    // Rows of 600 bytes, one to a page: every write changes a page of its own, so the stream
    // writes about 32 MiB of log in all, twice what the log may grow to before it starts over.
    constexpr int kThreads = 4, kWrites = 8000;
    auto value = [](int i) { return std::string(590, static_cast<char>('a' + i % 26)) + std::to_string(i); };
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
      writers.emplace_back([&, t] {
        for (int i = 0; i < kWrites; ++i)
          storage->write([&](StorageTx& tx) {
            tx.setMeta("stream" + std::to_string(t * 2 + i % 2), value(i));
          });
      });
    for (auto& w : writers) w.join();
    // Measured while the storage is open: closing it copies the log in and removes it.
    const auto logBytes = fs::file_size(path + "-wal");
    EXPECT_LT(logBytes, uintmax_t{24} << 20) << "the log grew to " << logBytes << " bytes";
    auto tx = storage->begin(false);
    for (int t = 0; t < kThreads; ++t) {
      EXPECT_EQ(tx->meta("stream" + std::to_string(t * 2)), value(kWrites - 2));
      EXPECT_EQ(tx->meta("stream" + std::to_string(t * 2 + 1)), value(kWrites - 1));
    }
  }
  fs::remove_all(dir);
}

// Another process (a second server started on the same files) is turned away at once with a
// clear message while the first one has the database, and gets in once it has closed it.
TEST(SqliteStorageTest, AnotherProcessIsRefusedWhileTheDatabaseIsOpen) {
  const fs::path dir = fs::temp_directory_path() / ("quillet-excl-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "owned.db").string();
  int go[2], answer[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(answer), 0);
  // The other process starts before this one has any storage thread, so it forks cleanly.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(go[1]);
    ::close(answer[0]);
    char cue = 0;
    while (::read(go[0], &cue, 1) == 1) {
      const auto t0 = std::chrono::steady_clock::now();
      std::string error;
      auto storage = openSqliteStorage(path, 1, &error);
      const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
      std::string report = storage ? "open " + storage->begin(false)->meta("owner").value_or("?")
                                   : error + " after " + std::to_string(ms) + " ms";
      storage.reset();
      report.resize(255);
      if (::write(answer[1], report.data(), report.size()) != static_cast<ssize_t>(report.size())) ::_exit(3);
    }
    ::_exit(0);
  }
  ::close(go[0]);
  ::close(answer[1]);
  auto ask = [&] {
    EXPECT_EQ(::write(go[1], "?", 1), 1);
    char buf[256] = {};
    EXPECT_EQ(::read(answer[0], buf, 255), 255);
    return std::string(buf, ::strnlen(buf, 255));
  };
  {
    std::string error;
    auto storage = openSqliteStorage(path, 2, &error);
    ASSERT_TRUE(storage) << error;
    storage->write([](StorageTx& tx) { tx.setMeta("owner", "first"); });
    const std::string refused = ask();
    EXPECT_NE(refused.find("in use by another process"), std::string::npos) << refused;
    const long ms = std::atol(refused.c_str() + refused.rfind("after ") + 6);
    EXPECT_LT(ms, 5000) << refused;
    // Still the first one's, and still working.
    storage->write([](StorageTx& tx) { tx.setMeta("owner", "first, still"); });
  }
  EXPECT_EQ(ask(), "open first, still");
  ::close(go[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(answer[0]);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quillet::server
