#include "SqliteStorage.h"

#include "PartedStorage.h"
#include "ThreadName.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace quillet::server::sqlite {

SqliteStorage::SqliteStorage(const std::string& path, int connections, int partIndex, int partCount,
                             const CoreShare* cores) {
  // Every connection to ":memory:" would be a database of its own, so it gets exactly one and
  // no writer or checkpointer of their own.
  memory_ = path == ":memory:" || path.empty();
  const int n = memory_ ? 1 : std::max(1, connections);
  for (int i = 0; i < n; ++i) all_.push_back(std::make_unique<Connection>(memory_ ? ":memory:" : path));
  applySchema(*all_.front());
  for (auto& c : all_) {
    c->rankBoard = &board_;
    c->partIndex = partIndex;
    c->partCount = partCount;
    free_.push_back(c.get());
  }
  board_.reset(SqliteOps(all_.front().get()).rankEntries());
  if (!memory_) {
    writerConn_ = std::make_unique<Connection>(path);
    writerConn_->rankBoard = &board_;
    writerConn_->partIndex = partIndex;
    writerConn_->partCount = partCount;
    // What the board was just filled from: only a commit by another connection changes it.
    boardDataVersion_ = currentDataVersion();
    checkpointConn_ = std::make_unique<Connection>(path);
    // Checkpoints run on a thread of their own: done by the committing writer (SQLite's
    // default) they hold up every queued write for the length of two fsyncs.
    for (auto& c : all_) watchLog(*c);
    watchLog(*writerConn_);
    writer_ = std::thread([this] { writerLoop(); });
    checkpointer_ = std::thread([this] { checkpointLoop(); });
    waker_ = std::thread([this] { wakerLoop(); });
    const std::string part = std::to_string(partIndex);
    nameThread(writer_, "writer " + part);
    nameThread(checkpointer_, "checkpoint " + part);
    nameThread(waker_, "waker " + part);
    // A thread the system will not keep where it was asked to runs wherever it may: slower,
    // not wrong.
    if (cores && partIndex < static_cast<int>(cores->writerCores.size())) {
      keepToCore(writer_, cores->writerCores[partIndex]);
      keepToCores(checkpointer_, cores->others);
      keepToCores(waker_, cores->others);
    }
  }
}

SqliteStorage::~SqliteStorage() {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  if (writer_.joinable()) writer_.join();
  {
    std::lock_guard<std::mutex> lock(wakeMutex_);
    wakeStop_ = true;
  }
  wakeWanted_.notify_all();
  if (waker_.joinable()) waker_.join();
  {
    std::lock_guard<std::mutex> lock(checkpointMutex_);
    checkpointStop_ = true;
  }
  checkpointWanted_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
}

std::unique_ptr<StorageTx> SqliteStorage::begin(bool write) {
  // Writers queue here rather than in SQLite's busy handler, which sleeps in steps of up to
  // 100 ms and turns a short wait into a long tail.
  std::unique_lock<std::mutex> writer;
  if (write) writer = std::unique_lock<std::mutex>(writeMutex_);
  Connection* c = nullptr;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    available_.wait(lock, [&] { return !free_.empty(); });
    c = free_.back();
    free_.pop_back();
  }
  try {
    return std::make_unique<SqliteTx>(*this, c, write, std::move(writer));
  } catch (...) {
    release(c);
    throw;
  }
}

void SqliteStorage::write(int, const std::function<void(StorageTx&)>& work, const std::function<void()>& meanwhile) {
  if (memory_) {
    auto tx = begin(true);
    work(*tx);
    tx->commit();
    return;
  }
  // The draft first: most requests of a round need nothing else from the writer but its writes.
  std::optional<DraftTx> draft;
  try {
    draft.emplace(drafts_, cache_.versions, [this] { return begin(false); });
    work(*draft);
    draft->endRead();
    // A draft that only read off its snapshot saw the database as it was at one moment. One
    // that also took cached pieces goes to the writer even so: only the writer sees a change
    // that another connection made since.
    if (draft->empty() && !draft->usedCache()) return;
  } catch (const NeedsWriter&) {
    draft.reset();
  } catch (const SqliteError&) {
    draft.reset();  // the snapshot failed, not the work: the writer tries it on its own
  } catch (...) {
    // The work's own verdict, with nothing written. Reached on the snapshot alone, it is as
    // true as the writer's would have been; on cached pieces, only the writer can tell.
    if (!draft || !draft->usedCache()) throw;
    draft.reset();
  }
  Job job;
  job.work = &work;
  job.draft = draft ? &*draft : nullptr;
  bool sleeping = false;
  size_t ahead = 0;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    if (stopping_) throw SqliteError("the database is closing");
    ahead = queue_.size();
    queue_.push_back(&job);
    queueLength_.store(queue_.size(), std::memory_order_release);
    sleeping = writerSleeping_;
  }
  if (sleeping) queued_.notify_one();
  if (draft && meanwhile) {
    try {
      meanwhile();
    } catch (...) {
      // The writer holds the job: this thread must wait for it whatever happened here.
    }
  }
  job.wait(ahead);
  if (job.error) std::rethrow_exception(job.error);
  if (job.applied) draft->publish(job.seq);
}

void SqliteStorage::release(Connection* c) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(c);
  }
  available_.notify_one();
}

SqliteTx::SqliteTx(SqliteStorage& owner, Connection* conn, bool write, std::unique_lock<std::mutex> writer)
    : SqliteOps(conn), owner_(owner), write_(write), writer_(std::move(writer)) {
  conn_->run(write ? "BEGIN IMMEDIATE" : "BEGIN");
}

void SqliteTx::commit() {
  conn_->run("COMMIT");
  open_ = false;
  // What it changed is not told one row at a time: the board is filled again from the table
  // while the write lock is still held, so no other commit comes between. Such transactions are
  // the rare ones (the rivals' first seeding, an in-memory database's every request).
  if (write_) conn_->rankBoard->reset(rankEntries());
}

SqliteTx::~SqliteTx() {
  if (open_) {
    try {
      conn_->run("ROLLBACK");
    } catch (...) {
      // The transaction may already have been rolled back by SQLite itself (a failed COMMIT).
    }
  }
  owner_.release(conn_);
}

}  // namespace quillet::server::sqlite

namespace quillet::server {

std::unique_ptr<Storage> openSqliteStorage(const std::string& path, int connections, std::string* error, int parts,
                                           std::optional<CoreShare>* cores) {
  using namespace sqlite;
  if (cores) cores->reset();  // a database in memory has no writer thread to give one
  // SQLite's allocation statistics take one process-wide lock around every allocation, which
  // the writer and the readers then queue on. It can only be turned off before SQLite starts;
  // when something else has started it already, the call fails and nothing changes.
  static std::once_flag configured;
  std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
  try {
    if (parts < 0 || parts > kMaxParts)
      throw SqliteError("a database is made of 1 to " + std::to_string(kMaxParts) + " parts");
    if (path == ":memory:" || path.empty()) {
      if (parts > 1) throw SqliteError("a database in memory is made of one part");
      return std::make_unique<SqliteStorage>(path, connections);
    }
    // The first file tells how many parts there are. A new database is told last, once every
    // part exists, so that a database that says it has parts has all of them.
    int made = 0;
    bool fresh = false;
    {
      Connection probe(path);
      applySchema(probe);
      Stmt m(probe, "SELECT value FROM meta WHERE key = 'parts'");
      if (m.step()) made = std::atoi(m.text(0).c_str());
      Stmt any(probe, "SELECT 1 FROM players LIMIT 1");
      fresh = !made && !any.step();
    }
    if (!made && !fresh) made = 1;  // made before databases had parts
    if (made && parts && parts != made)
      throw SqliteError("the database " + path + " is made of " + std::to_string(made) + " part" +
                        (made == 1 ? "" : "s") + ", not " + std::to_string(parts));
    if (made < 0 || made > kMaxParts)
      throw SqliteError("the database " + path + " names a number of parts it cannot have");
    const int count = made ? made : std::max(parts, 1);
    for (int i = 1; i < count && made; ++i)
      if (!std::filesystem::exists(partPath(path, i)))
        throw SqliteError("the database " + path + " is missing its part " + partPath(path, i));
    if (cores) *cores = shareCores(count);
    const CoreShare* share = cores && *cores ? &**cores : nullptr;
    std::vector<std::unique_ptr<SqliteStorage>> list;
    for (int i = 0; i < count; ++i)
      list.push_back(std::make_unique<SqliteStorage>(i ? partPath(path, i) : path,
                                                     count > 1 ? connections + count : connections, i, count, share));
    if (!made) {
      auto tx = list.front()->begin(true);
      tx->setMeta("parts", std::to_string(count));
      tx->commit();
    }
    if (count == 1) return std::move(list.front());
    return makePartedStorage(std::move(list));
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
}

}  // namespace quillet::server
