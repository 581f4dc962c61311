#pragma once
// Finds assets by relative name along search paths, and owns the writable directory.
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class FileUtils {
 public:
  static FileUtils* getInstance();
  static void destroyInstance();

  // A relative folder is taken against the working directory at the time it is set.
  void setSearchPaths(std::vector<std::string> paths);
  void addSearchPath(const std::string& path, bool front = false);
  const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
  // The first search path holding `name`, joined (always absolute, so a result given back is
  // found as it is); an absolute existing path as it is; empty when nothing is found. Names never
  // climb out of a search path ("..", absolute names are refused).
  std::string fullPathForFilename(const std::string& name) const;
  bool isFileExist(const std::string& nameOrPath) const;
  std::optional<std::string> getContents(const std::string& nameOrPath) const;

  void setWritablePath(const std::string& dir);  // created when missing; relative as above
  // Always absolute and ends with '/'.
  std::string getWritablePath() const;
  // Writes atomically: a temporary file, fsync, rename.
  bool writeFileAtomically(const std::string& fullPath, const std::string& data) const;

 private:
  void forgetFound(const std::string* name = nullptr) const;
  std::vector<std::string> searchPaths_;
  // Names found in the search paths, by name: a round asks for the same pictures and sounds
  // thousands of times, and each look costs a system call. A name not found is looked for again
  // each time, since a download may bring it; a change of the search paths forgets everything,
  // and a found file that cannot be read any more is looked for afresh.
  mutable std::mutex foundMutex_;
  mutable std::unordered_map<std::string, std::string> found_;
  std::string writable_;
};

}  // namespace eng
