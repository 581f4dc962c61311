#pragma once
// A database in parts: one SqliteStorage per file, each with its writer, and one Storage in
// front of them all.
#include "SqliteStorage.h"

#include <memory>
#include <string>
#include <vector>

namespace quillet::server::sqlite {

constexpr int kMaxParts = 64;
inline std::string partPath(const std::string& path, int index) { return path + ".part" + std::to_string(index); }

// Settles what a stop left half done in the parts, then routes every request to its player's part.
std::unique_ptr<Storage> makePartedStorage(std::vector<std::unique_ptr<SqliteStorage>> parts);

}  // namespace quillet::server::sqlite
