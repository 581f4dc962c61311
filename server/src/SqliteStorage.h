#pragma once
// One database file: a pool of read connections, one writer that commits what is queued in
// batches, and a checkpointer beside it.
#include "Drafts.h"
#include "RankBoard.h"
#include "SqliteConnection.h"
#include "SqliteOps.h"
#include "Storage.h"
#include "WriterCache.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillet::server::sqlite {

class SqliteStorage;

// Who rouses the sleepers of a writer's finished batch: the writer itself, or the waker beside
// it. Handing them over costs a wake-up of its own (the waker's) and a wait for the waker to get
// a core, which every sleeper of the batch then waits too; it pays only when the writer is what
// holds the requests up. So the writer keeps the share of its time that goes on its batches and
// their rousing, over the last hundred batches or so, counting the rousing it handed over at what
// rousing costs it when it does it itself. From nine tenths of its time (one file under a heavy
// load) it hands its sleepers over; below eight tenths it rouses them itself again. A count of
// the jobs left waiting after each batch, which decided it before, said "hand over" for four
// files at 64 connections too, where each writer's batches took under half of its time.
class RousingChoice {
 public:
  bool handOver() const { return handingOver_; }
  // The writer roused this many sleepers itself, in this much of its own processor time.
  void rousedItself(size_t sleepers, double nanoseconds) {
    if (sleepers > 0) rouseNs_ += (nanoseconds / static_cast<double>(sleepers) - rouseNs_) / 16;
  }
  // A batch done: the cycle from the end of the last one (its watching and sleep included), of
  // which busy went on the batch and its sleepers, handedOver of them given to the waker.
  void batchDone(double busyNanoseconds, double cycleNanoseconds, size_t handedOver) {
    const double would = static_cast<double>(handedOver) * rouseNs_;
    // Only the busy part grows by it: under a steady stream the rousing would have taken time
    // the writer now spends watching for the next request, not made its cycles longer.
    busy_ = busy_ * kKeep + busyNanoseconds + would;
    cycle_ = cycle_ * kKeep + cycleNanoseconds;
    handingOver_ = busy_ >= (handingOver_ ? kRouseItselfBelow : kHandOverFrom) * cycle_;
  }

 private:
  static constexpr double kKeep = 127.0 / 128;
  static constexpr double kHandOverFrom = 0.9;
  static constexpr double kRouseItselfBelow = 0.8;
  double rouseNs_ = 5000;  // a sleeper's rousing, until the writer has timed its own
  double busy_ = 0, cycle_ = 0;
  bool handingOver_ = false;
};

// A transaction of its own on a pooled connection.
class SqliteTx : public SqliteOps {
 public:
  SqliteTx(SqliteStorage& owner, Connection* conn, bool write, std::unique_lock<std::mutex> writer);
  ~SqliteTx() override;
  void commit() override;

 private:
  SqliteStorage& owner_;
  bool write_;
  std::unique_lock<std::mutex> writer_;
  bool open_ = true;
};

class SqliteStorage : public Storage {
 public:
  // With cores given, the writer runs on its part's core of them and the checkpointer and the
  // waker on the others.
  SqliteStorage(const std::string& path, int connections, int partIndex = 0, int partCount = 1,
                const CoreShare* cores = nullptr);
  ~SqliteStorage() override;

  std::unique_ptr<StorageTx> begin(bool write) override;

  using Storage::write;
  void write(int, const std::function<void(StorageTx&)>& work, const std::function<void()>& meanwhile) override;

  void release(Connection* c);

 private:
  struct Job {
    const std::function<void(StorageTx&)>* work = nullptr;
    const DraftTx* draft = nullptr;  // the work done ahead, when it could be
    std::exception_ptr error;
    // Set by the writer: the job's number when it last ran, and whether that run applied the draft.
    uint64_t seq = 0;
    bool applied = false;
    // On the writer, inside its transaction.
    void run(StorageTx& ops, Versions& versions) {
      seq = versions.underWay = versions.next++;
      applied = draft && draft->current();
      if (applied)
        draft->apply(ops);
      else
        (*work)(ops);
    }
    // A batch is done within tens of microseconds, less than it takes to put a thread to sleep
    // and wake it again, and the writer would pay for each wake-up before starting the next
    // batch. So the caller watches for a while first and only then sleeps; only a caller that is
    // asleep costs a system call, made by the writer or the waker (see wakerLoop).
    enum : int { kWatching, kAsleep, kDone };
    std::atomic<int> state{kWatching};

    // ahead: the jobs that were queued before this one.
    void wait(size_t ahead) {
      // Watching takes a core. It pays only while few callers wait: with half the cores' worth
      // waiting (watching or asleep) the machine is busy, and a core spent watching is taken
      // from the workers, the writer and whatever else runs, so then everyone sleeps. Behind a
      // queue of kSleepBehind or more the wait is a batch and more, long enough to sleep through.
      static const unsigned kMaxWatchers = std::max(1u, std::thread::hardware_concurrency() / 2);
      static std::atomic<unsigned> waiting{0};
      const unsigned others = waiting.fetch_add(1, std::memory_order_relaxed);
      struct Leave {
        ~Leave() { waiting.fetch_sub(1, std::memory_order_relaxed); }
      } leave;
      if (ahead < kSleepBehind && others < kMaxWatchers) {
        if (watch([&] { return state.load(std::memory_order_acquire) == kDone; })) return;
      }
      int expected = kWatching;
      if (!state.compare_exchange_strong(expected, kAsleep, std::memory_order_acq_rel)) return;  // done meanwhile
      // The state word is the sleep's own: no lock and condition, whose waking side took a
      // lock of its own and could wake the sleeper straight into waiting for that lock.
      while (state.load(std::memory_order_acquire) != kDone) sleepOn(state, kAsleep);
    }
    // The sleeper to rouse when the caller is asleep, else null: the caller has seen the job
    // done and may already be gone.
    std::atomic<int>* finish() {
      std::atomic<int>* word = &state;
      return state.exchange(kDone, std::memory_order_acq_rel) == kAsleep ? word : nullptr;
    }
  };
  // A sleeper woken for nothing sees its job not done and sleeps on, so once its job is done the
  // caller may leave before it is roused. The rousing needs only the word's address; if the caller
  // is gone it finds nobody there, or a later sleep on the same stack address, which takes it for
  // a wake-up for nothing, as every sleep on a futex must.
  static void sleepOn(std::atomic<int>& word, int asleep) {
    syscall(SYS_futex, reinterpret_cast<int*>(&word), FUTEX_WAIT_PRIVATE, asleep, nullptr, nullptr, 0);
  }
  static void rouse(std::atomic<int>* word) {
    syscall(SYS_futex, reinterpret_cast<int*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
  }
  using Sleeper = std::atomic<int>*;

  // Rousing a sleeper is a system call in which the kernel also wakes the thread, 5-10 µs each
  // here; under heavy load a batch has several sleepers, and the writer would pay for them all
  // before its next batch. A writer that would have no time to spare if it roused them itself
  // hands them to this thread instead (see RousingChoice).
  void wakerLoop();
  void handOver(std::vector<Sleeper>& sleepers);
  // Polls ready() for at most kWatchTime; true when it turned true.
  template <class Ready>
  static bool watch(Ready ready) {
    const auto until = std::chrono::steady_clock::now() + kWatchTime;
    for (;;) {
      for (int i = 0; i < 64; ++i) {
        if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
      }
      if (std::chrono::steady_clock::now() >= until) return ready();
    }
  }
  static constexpr auto kWatchTime = std::chrono::microseconds(200);
  static constexpr size_t kSleepBehind = 3;
  static constexpr size_t kMaxBatch = 64;
  static constexpr int kCheckpointPages = 1000;
  // Every start of the log holds all requests up while the writer copies the last stretch
  // and syncs (8-13 ms here), so the log is long: 64 MiB of pages and headers. At a quarter of
  // that, the starts took 4 % of the time under a stream of endGames.
  static constexpr int kRestartPages = 65536;

  // The group commit: everything queued while the last batch ran goes into one transaction.
  void writerLoop();

  // The background checkpoints copy the log into the database while writes go on, but the log
  // only starts over when a write begins with every page of it copied, and under steady load
  // that never happens by itself: the file would grow without end. So once it is long, the
  // writer copies the little that is left itself, between two batches (the replies of the last
  // batch are already out), and the next batch writes the log from its start again.
  void restartLogIfLong();

  // False when the batch as a whole failed and nothing of it was committed.
  bool runBatch(const std::vector<Job*>& batch);

  enum class Savepoints { OnlyOnFailure, Each };
  enum class Outcome { Committed, Retry, Failed };

  Outcome runBatchOnce(const std::vector<Job*>& batch, Savepoints mode);

  void runAlone(Job& job);

  void beginWriterTx(Connection& c);
  // Told only once committed: a draft that then sees the number reads a snapshot that holds the
  // transaction.
  void commit(Connection& c);

  // Another connection (a pooled transaction) committed since the last batch: what the writer
  // remembers may be out of date, and so may any draft.
  int64_t currentDataVersion();
  void checkDataVersion();

  void watchLog(Connection& c);
  void wantCheckpoint();
  void checkpointLoop();

  RankBoard board_;                // before the connections, which point to it
  int64_t boardDataVersion_ = -1;  // the writer connection's data_version the board is true as of
  std::atomic<int> logPages_{0};
  std::atomic<int> checkpointedPages_{0};  // the log's length when a checkpoint was last asked for
  bool memory_ = false;
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> free_;
  std::mutex mutex_;
  std::mutex writeMutex_;
  std::condition_variable available_;

  std::unique_ptr<Connection> writerConn_;
  WriterCache cache_;
  DraftCache drafts_;
  std::mutex queueMutex_;
  std::condition_variable queued_;
  std::deque<Job*> queue_;
  std::atomic<size_t> queueLength_{0};  // queue_.size(), for the writer's watch without the lock
  bool writerSleeping_ = false;
  std::mutex wakeMutex_;
  std::condition_variable wakeWanted_;
  std::vector<Sleeper> toWake_;  // under wakeMutex_: the callers of finished jobs who sleep
  bool wakerSleeping_ = false, wakeStop_ = false;
  std::thread waker_;
  bool stopping_ = false;
  std::thread writer_;

  std::unique_ptr<Connection> checkpointConn_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWanted_;
  bool checkpointDue_ = false, checkpointStop_ = false;
  std::thread checkpointer_;
};

}  // namespace quillet::server::sqlite
