// The storage under a steady stream of writes from several threads: the log is copied into the
// database as it goes and starts over, so its file stays bounded however long the stream runs.
#include "Storage.h"

#include <gtest/gtest.h>
#include <unistd.h>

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

}  // namespace
}  // namespace quillet::server
