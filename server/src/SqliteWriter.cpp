// The writer's side of SqliteStorage: the group commit, the wake-ups of the callers it serves,
// and the checkpoints that keep the log short.
#include "SqliteStorage.h"

#include <ctime>

namespace quillet::server::sqlite {

void SqliteStorage::wakerLoop() {
  std::vector<Sleeper> rousing;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(wakeMutex_);
      wakerSleeping_ = true;
      wakeWanted_.wait(lock, [&] { return wakeStop_ || !toWake_.empty(); });
      wakerSleeping_ = false;
      if (toWake_.empty()) return;  // stopping, and nobody left asleep
      rousing.swap(toWake_);
    }
    for (Sleeper sleeper : rousing) rouse(sleeper);
    rousing.clear();
  }
}

void SqliteStorage::handOver(std::vector<Sleeper>& sleepers) {
  bool sleeping = false;
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    toWake_.insert(toWake_.end(), sleepers.begin(), sleepers.end());
    sleeping = wakerSleeping_;
  }
  if (sleeping) wakeWanted_.notify_one();
  sleepers.clear();
}

namespace {

// The processor time this thread has had.
double threadNanoseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

}  // namespace

void SqliteStorage::writerLoop() {
  using Clock = std::chrono::steady_clock;
  auto nanoseconds = [](Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); };
  std::vector<Sleeper> sleepers;
  RousingChoice rousing;
  auto lastDone = Clock::now();
  for (;;) {
    std::vector<Job*> batch;
    // Requests come microseconds apart under load: the writer watches the queue for a while
    // before it sleeps, so that queueing one costs no wake-up.
    watch([&] { return queueLength_.load(std::memory_order_acquire) > 0; });
    {
      std::unique_lock<std::mutex> lock(queueMutex_);
      writerSleeping_ = true;
      queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      writerSleeping_ = false;
      if (queue_.empty()) return;  // stopping, and nothing left to do
      while (!queue_.empty() && batch.size() < kMaxBatch) {
        batch.push_back(queue_.front());
        queue_.pop_front();
      }
      queueLength_.store(queue_.size(), std::memory_order_release);
    }
    const auto taken = Clock::now();
    {
      std::lock_guard<std::mutex> lock(writeMutex_);
      if (!runBatch(batch))
        for (Job* job : batch) runAlone(*job);
    }
    for (Job* job : batch)
      if (Sleeper sleeper = job->finish()) sleepers.push_back(sleeper);
    const size_t handedOver = rousing.handOver() ? sleepers.size() : 0;
    if (handedOver > 0) {
      handOver(sleepers);
    } else if (!sleepers.empty()) {
      // Timed on the thread's own clock: by the wall's, a roused caller that takes the writer's
      // core meanwhile would count as rousing too (26-48 µs a sleeper at times, against 5-10).
      const double start = threadNanoseconds();
      for (Sleeper sleeper : sleepers) rouse(sleeper);
      rousing.rousedItself(sleepers.size(), threadNanoseconds() - start);
      sleepers.clear();
    }
    restartLogIfLong();
    const auto done = Clock::now();
    rousing.batchDone(nanoseconds(done - taken), nanoseconds(done - lastDone), handedOver);
    lastDone = done;
  }
}

void SqliteStorage::restartLogIfLong() {
  if (logPages_.load(std::memory_order_relaxed) < kRestartPages) return;
  std::lock_guard<std::mutex> lock(writeMutex_);
  sqlite3_wal_checkpoint_v2(writerConn_->db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  logPages_ = 0;
}

bool SqliteStorage::runBatch(const std::vector<Job*>& batch) {
  // Nearly every request succeeds, so a batch first runs without a savepoint per request. When
  // one fails, the whole transaction is rolled back and the batch runs again with a savepoint
  // around each request, so that the failed one is undone alone.
  switch (runBatchOnce(batch, batch.size() > 1 ? Savepoints::OnlyOnFailure : Savepoints::Each)) {
    case Outcome::Committed: return true;
    case Outcome::Failed: return false;
    case Outcome::Retry: break;
  }
  return runBatchOnce(batch, Savepoints::Each) == Outcome::Committed;
}

SqliteStorage::Outcome SqliteStorage::runBatchOnce(const std::vector<Job*>& batch, Savepoints mode) {
  Connection& c = *writerConn_;
  CachedOps ops(&c, cache_);
  try {
    beginWriterTx(c);
    if (batch.size() == 1) {
      // Alone in its transaction: no savepoint needed, a failure rolls the whole back.
      Job& job = *batch.front();
      cache_.beginRequest();
      try {
        job.run(ops, cache_.versions);
        job.error = nullptr;
      } catch (...) {
        job.error = std::current_exception();
        cache_.requestFailed();
        if (!sqlite3_get_autocommit(c.db())) c.run("ROLLBACK");
        return Outcome::Committed;
      }
      commit(c);
      return Outcome::Committed;
    }
    const bool each = mode == Savepoints::Each;
    for (Job* job : batch) {
      if (each) c.run("SAVEPOINT request");
      cache_.beginRequest();
      try {
        job->run(ops, cache_.versions);
        if (each) c.run("RELEASE request");
        job->error = nullptr;
      } catch (...) {
        job->error = std::current_exception();
        cache_.requestFailed();
        // Some failures (a full disk, an I/O error) end the whole transaction in SQLite; then
        // the work before this one is gone too and every job runs again on its own.
        if (sqlite3_get_autocommit(c.db())) {
          cache_.undoBatch();
          return Outcome::Failed;
        }
        if (!each) {
          c.run("ROLLBACK");
          cache_.undoBatch();  // the requests before this one are undone too
          return Outcome::Retry;
        }
        c.run("ROLLBACK TO request");
        c.run("RELEASE request");
      }
    }
    commit(c);
    return Outcome::Committed;
  } catch (...) {
    cache_.undoBatch();
    if (!sqlite3_get_autocommit(c.db())) {
      try {
        c.run("ROLLBACK");
      } catch (...) {
      }
    }
    return Outcome::Failed;
  }
}

void SqliteStorage::runAlone(Job& job) {
  Connection& c = *writerConn_;
  CachedOps ops(&c, cache_);
  try {
    beginWriterTx(c);
    cache_.beginRequest();
    job.run(ops, cache_.versions);
    commit(c);
    job.error = nullptr;
  } catch (...) {
    job.error = std::current_exception();
    cache_.undoBatch();
    if (!sqlite3_get_autocommit(c.db())) {
      try {
        c.run("ROLLBACK");
      } catch (...) {
      }
    }
  }
}

void SqliteStorage::beginWriterTx(Connection& c) {
  c.run("BEGIN IMMEDIATE");
  checkDataVersion();
}

void SqliteStorage::commit(Connection& c) {
  c.run("COMMIT");
  cache_.versions.committed.store(cache_.versions.underWay, std::memory_order_release);
  if (!cache_.ranks.empty()) board_.put(cache_.ranks);
  cache_.ranks.clear();
}

int64_t SqliteStorage::currentDataVersion() {
  Stmt s(*writerConn_, "PRAGMA data_version");
  return s.step() ? s.i64(0) : -1;
}

void SqliteStorage::checkDataVersion() {
  const int64_t version = currentDataVersion();
  if (version != boardDataVersion_) {
    // A transaction of its own refilled the board itself, but the tests' own edits beside the
    // server reach it only here, inside the write lock.
    board_.reset(SqliteOps(writerConn_.get()).rankEntries());
    boardDataVersion_ = version;
  }
  if (version != cache_.dataVersion) {
    cache_.clear();
    cache_.dataVersion = version;
    // Newer than anything a draft has read: every job that ran so far has a smaller number.
    cache_.versions.everythingChangedAt.store(cache_.versions.next, std::memory_order_relaxed);
  }
}

void SqliteStorage::watchLog(Connection& c) {
  sqlite3_wal_hook(
      c.db(),
      [](void* self, sqlite3*, const char*, int pages) {
        auto* storage = static_cast<SqliteStorage*>(self);
        storage->logPages_.store(pages, std::memory_order_relaxed);
        // Once per kCheckpointPages new pages of log: each checkpoint syncs the database file
        // twice, and one per commit would keep the disk busy for little.
        int last = storage->checkpointedPages_.load(std::memory_order_relaxed);
        if (pages < last) last = 0;  // the log started over
        if (pages - last >= kCheckpointPages) {
          storage->checkpointedPages_.store(pages, std::memory_order_relaxed);
          storage->wantCheckpoint();
        }
        return SQLITE_OK;
      },
      this);
}

void SqliteStorage::wantCheckpoint() {
  {
    std::lock_guard<std::mutex> lock(checkpointMutex_);
    checkpointDue_ = true;
  }
  checkpointWanted_.notify_one();
}

void SqliteStorage::checkpointLoop() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(checkpointMutex_);
      checkpointWanted_.wait(lock, [&] { return checkpointStop_ || checkpointDue_; });
      if (checkpointStop_) return;
      checkpointDue_ = false;
    }
    // A passive checkpoint waits for nobody: readers and the writer go on meanwhile.
    if (sqlite3_wal_checkpoint_v2(checkpointConn_->db(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) !=
        SQLITE_OK)
      continue;
    // SQLite syncs the database file only after a checkpoint that reached the end of the log,
    // which under steady writes only the writer's restart does; it would then flush every
    // page copied since the last restart (30–40 ms here, with every request waiting). Synced
    // here, off the writer, the restart has only the last few pages left to flush.
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(checkpointConn_->db(), "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
        file->pMethods)
      file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
  }
}

}  // namespace quillet::server::sqlite
