#include "SqliteLogVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <new>
#include <vector>

namespace quillet::server {
namespace {

constexpr int kFrameHeaderBytes = 24;
// What is held goes on in one write, and the default layer takes at most 128 KiB less a byte in
// one; a commit bigger than this (one that spilled its cache, a big import) goes in pieces.
constexpr size_t kMaxHeldBytes = size_t{64} << 10;

struct LogFile {
  sqlite3_file base;                 // base.pMethods is ours
  sqlite3_file* real;                // the default layer's file, in the bytes right after this struct
  std::vector<unsigned char>* held;  // log files only: writes not yet passed on
  sqlite3_int64 heldAt;              // the file offset of held's first byte
  bool commitHeader;                 // the last held write is the header of a commit frame
  sqlite3_int64 lastReadAt;          // where the last read began, or -1
};
static_assert(sizeof(LogFile) % 8 == 0, "the real file that follows must stay aligned");

LogFile* self(sqlite3_file* f) { return reinterpret_cast<LogFile*>(f); }
const sqlite3_io_methods& realMethods(LogFile* p) { return *p->real->pMethods; }

int flush(LogFile* p) {
  if (!p->held || p->held->empty()) return SQLITE_OK;
  const int rc = realMethods(p).xWrite(p->real, p->held->data(), static_cast<int>(p->held->size()), p->heldAt);
  // Whatever happened, these bytes are done with: on a failure SQLite abandons the commit and
  // writes its frames again, at offsets of its own choosing.
  p->held->clear();
  p->commitHeader = false;
  return rc;
}

bool isCommitHeader(const void* data, int amount) {
  if (amount != kFrameHeaderBytes) return false;
  const auto* b = static_cast<const unsigned char*>(data);
  return (b[4] | b[5] | b[6] | b[7]) != 0;  // the database size after the commit; zero otherwise
}

int logClose(sqlite3_file* f) {
  LogFile* p = self(f);
  int rc = flush(p);
  const int closed = realMethods(p).xClose(p->real);
  delete p->held;
  p->held = nullptr;
  return rc != SQLITE_OK ? rc : closed;
}

int logRead(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  LogFile* p = self(f);
  if (int rc = flush(p)) return rc;
  p->lastReadAt = offset;
  return realMethods(p).xRead(p->real, out, amount, offset);
}

int logWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  LogFile* p = self(f);
  if (!p->held) return realMethods(p).xWrite(p->real, data, amount, offset);
  std::vector<unsigned char>& held = *p->held;
  const bool follows = !held.empty() && offset == p->heldAt + static_cast<sqlite3_int64>(held.size());
  const bool completesCommit = follows && p->commitHeader;
  // A frame header written over the frame just read is SQLite fixing the checksums of frames it
  // overwrote within the transaction; the last of them is the commit frame's, and no page
  // follows it that would send it on, so these go through at once.
  const bool rewritesHeader = amount == kFrameHeaderBytes && offset == p->lastReadAt;
  p->lastReadAt = -1;
  p->commitHeader = false;
  const bool throughNow = rewritesHeader || amount <= 0 || static_cast<size_t>(amount) > kMaxHeldBytes;
  if (throughNow || !follows || held.size() + static_cast<size_t>(amount) > kMaxHeldBytes) {
    if (int rc = flush(p)) return rc;
    if (throughNow) return realMethods(p).xWrite(p->real, data, amount, offset);
  }
  try {
    if (held.empty()) p->heldAt = offset;
    const auto* b = static_cast<const unsigned char*>(data);
    held.insert(held.end(), b, b + amount);
  } catch (const std::bad_alloc&) {
    if (int rc = flush(p)) return rc;
    return realMethods(p).xWrite(p->real, data, amount, offset);
  }
  if (completesCommit) return flush(p);  // the commit frame is whole: the batch goes out now
  p->commitHeader = isCommitHeader(data, amount);
  return SQLITE_OK;
}

// Everything else done to the log sends on what is held first; then the default layer does it.
template <auto Method, class... Args>
int flushThen(sqlite3_file* f, Args... args) {
  LogFile* p = self(f);
  if (int rc = flush(p)) return rc;
  return (realMethods(p).*Method)(p->real, args...);
}

template <auto Method>
int passOn(sqlite3_file* f) {
  LogFile* p = self(f);
  return (realMethods(p).*Method)(p->real);
}

int logShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  LogFile* p = self(f);
  if (realMethods(p).iVersion < 2 || !realMethods(p).xShmMap) return SQLITE_IOERR;
  if (int rc = flush(p)) return rc;
  return realMethods(p).xShmMap(p->real, region, size, extend, out);
}

int logShmLock(sqlite3_file* f, int offset, int n, int flags) {
  LogFile* p = self(f);
  if (realMethods(p).iVersion < 2 || !realMethods(p).xShmLock) return SQLITE_IOERR;
  if (int rc = flush(p)) return rc;
  return realMethods(p).xShmLock(p->real, offset, n, flags);
}

void logShmBarrier(sqlite3_file* f) {
  LogFile* p = self(f);
  if (realMethods(p).iVersion < 2 || !realMethods(p).xShmBarrier) return;
  realMethods(p).xShmBarrier(p->real);
}

int logShmUnmap(sqlite3_file* f, int deleteFlag) {
  LogFile* p = self(f);
  if (realMethods(p).iVersion < 2 || !realMethods(p).xShmUnmap) return SQLITE_OK;
  return realMethods(p).xShmUnmap(p->real, deleteFlag);
}

int logFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  LogFile* p = self(f);
  *out = nullptr;
  if (realMethods(p).iVersion < 3 || !realMethods(p).xFetch) return SQLITE_OK;
  if (int rc = flush(p)) return rc;
  return realMethods(p).xFetch(p->real, offset, amount, out);
}

int logUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  LogFile* p = self(f);
  if (realMethods(p).iVersion < 3 || !realMethods(p).xUnfetch) return SQLITE_OK;
  return realMethods(p).xUnfetch(p->real, offset, page);
}

using M = sqlite3_io_methods;
const sqlite3_io_methods kMethods = {
    3,
    logClose,
    logRead,
    logWrite,
    flushThen<&M::xTruncate, sqlite3_int64>,
    flushThen<&M::xSync, int>,
    flushThen<&M::xFileSize, sqlite3_int64*>,
    flushThen<&M::xLock, int>,
    flushThen<&M::xUnlock, int>,
    flushThen<&M::xCheckReservedLock, int*>,
    flushThen<&M::xFileControl, int, void*>,
    passOn<&M::xSectorSize>,
    passOn<&M::xDeviceCharacteristics>,
    logShmMap,
    logShmLock,
    logShmBarrier,
    logShmUnmap,
    logFetch,
    logUnfetch,
};

sqlite3_vfs* below(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int vfsOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  LogFile* p = self(f);
  p->real = reinterpret_cast<sqlite3_file*>(p + 1);
  p->real->pMethods = nullptr;
  p->held = nullptr;
  p->heldAt = 0;
  p->commitHeader = false;
  p->lastReadAt = -1;
  const int rc = below(vfs)->xOpen(below(vfs), name, p->real, flags, outFlags);
  if (!p->real->pMethods) {
    p->base.pMethods = nullptr;  // nothing to close
    return rc;
  }
  // Only the log is held back; without memory for it, it is written through like any file.
  if (flags & SQLITE_OPEN_WAL) p->held = new (std::nothrow) std::vector<unsigned char>();
  p->base.pMethods = &kMethods;
  return rc;
}

int vfsDelete(sqlite3_vfs* v, const char* name, int syncDir) { return below(v)->xDelete(below(v), name, syncDir); }
int vfsAccess(sqlite3_vfs* v, const char* name, int flags, int* out) {
  return below(v)->xAccess(below(v), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs* v, const char* name, int n, char* out) {
  return below(v)->xFullPathname(below(v), name, n, out);
}
void* vfsDlOpen(sqlite3_vfs* v, const char* name) { return below(v)->xDlOpen(below(v), name); }
void vfsDlError(sqlite3_vfs* v, int n, char* out) { below(v)->xDlError(below(v), n, out); }
void (*vfsDlSym(sqlite3_vfs* v, void* lib, const char* sym))(void) { return below(v)->xDlSym(below(v), lib, sym); }
void vfsDlClose(sqlite3_vfs* v, void* lib) { below(v)->xDlClose(below(v), lib); }
int vfsRandomness(sqlite3_vfs* v, int n, char* out) { return below(v)->xRandomness(below(v), n, out); }
int vfsSleep(sqlite3_vfs* v, int micros) { return below(v)->xSleep(below(v), micros); }
int vfsCurrentTime(sqlite3_vfs* v, double* out) { return below(v)->xCurrentTime(below(v), out); }
int vfsGetLastError(sqlite3_vfs* v, int n, char* out) {
  return below(v)->xGetLastError ? below(v)->xGetLastError(below(v), n, out) : 0;
}
int vfsCurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) { return below(v)->xCurrentTimeInt64(below(v), out); }

sqlite3_vfs* makeVfs() {
  // The server owns its database: the exclusive variant of SQLite's own layer takes one lock on
  // the database file for the whole process and keeps the log's index in the process's memory,
  // so the connections inside agree on it without the file locks of every transaction (six
  // system calls each, a good part of a short write). Another process cannot open the database
  // while the server has it, which also keeps a second server off the same files.
  sqlite3_vfs* base = sqlite3_vfs_find("unix-excl");
  if (!base) base = sqlite3_vfs_find(nullptr);
  if (!base || base->szOsFile <= 0) return nullptr;
  static sqlite3_vfs vfs{};
  // Version 2 at most: the system-call overrides of version 3 are for tests of SQLite itself.
  vfs.iVersion = std::min(base->iVersion, 2);
  vfs.szOsFile = static_cast<int>(sizeof(LogFile)) + base->szOsFile;
  vfs.mxPathname = base->mxPathname;
  vfs.zName = "quillet-log";
  vfs.pAppData = base;
  vfs.xOpen = vfsOpen;
  vfs.xDelete = vfsDelete;
  vfs.xAccess = vfsAccess;
  vfs.xFullPathname = vfsFullPathname;
  vfs.xDlOpen = vfsDlOpen;
  vfs.xDlError = vfsDlError;
  vfs.xDlSym = vfsDlSym;
  vfs.xDlClose = vfsDlClose;
  vfs.xRandomness = vfsRandomness;
  vfs.xSleep = vfsSleep;
  vfs.xCurrentTime = vfsCurrentTime;
  vfs.xGetLastError = vfsGetLastError;
  if (vfs.iVersion >= 2 && base->xCurrentTimeInt64)
    vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
  else
    vfs.iVersion = 1;
  if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) return nullptr;
  return &vfs;
}

}  // namespace

const char* sqliteLogVfsName() {
  static sqlite3_vfs* vfs = makeVfs();
  return vfs ? vfs->zName : nullptr;
}

}  // namespace quillet::server
