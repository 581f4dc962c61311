#pragma once
// A file layer over SQLite's default one that hands the write-ahead log the frames of a commit in
// one write instead of two per page. SQLite writes each frame as its 24-byte header and then the
// page; a commit of three pages is six system calls, and on a busy server they are a good part of
// the time the single writer spends per commit.
//
// Frames are held back only until the commit frame (the one whose header carries the database
// size) is complete, and before anything else touches the log file (a read, a sync, a size, a
// write elsewhere, closing). The log's index, which makes a commit visible to other connections,
// is written by SQLite only after the commit frame's write has returned, so nobody can see a
// frame that is not yet in the file; a crash before the write loses exactly what an interrupted
// series of writes would, a commit nobody was told of.
namespace quillet::server {

// The name to open databases with (sqlite3_open_v2's last argument); registered once.
// Null when it could not be registered, in which case the default layer is used.
const char* sqliteLogVfsName();

}  // namespace quillet::server
