#include "eng/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "eng/Log.h"

namespace eng {

namespace {

FileUtils* gInstance = nullptr;

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name climbs out of its folder when any of its components is "..".
bool hasParentComponent(const std::string& name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    size_t end = slash == std::string::npos ? name.size() : slash;
    if (end - start == 2 && name.compare(start, 2, "..") == 0) return true;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return false;
}

std::string withSlash(std::string dir) {
  if (!dir.empty() && dir.back() != '/') dir.push_back('/');
  return dir;
}

// A relative folder is taken against the working directory once, when it is set: every path
// handed out is then absolute, so handing one back in can never be prefixed a second time.
std::string absoluteFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(dir, ec);
  if (ec) return withSlash(dir);
  return withSlash(p.lexically_normal().string());
}

std::string defaultWritablePath() {
  // A desktop default: the user's data folder, as other programs on the machine keep theirs.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return withSlash(xdg) + "quillet/";
  if (const char* home = std::getenv("HOME"); home && *home == '/') return withSlash(home) + ".local/share/quillet/";
  return (std::filesystem::temp_directory_path() / "quillet/").string();
}

bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
  if (!gInstance) gInstance = new FileUtils();
  return gInstance;
}

void FileUtils::destroyInstance() {
  delete gInstance;
  gInstance = nullptr;
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) {
  forgetFound();
  searchPaths_.clear();
  for (auto& p : paths) {
    if (!p.empty()) searchPaths_.push_back(absoluteFolder(p));
  }
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
  if (path.empty()) return;
  forgetFound();
  std::string p = absoluteFolder(path);
  auto it = std::find(searchPaths_.begin(), searchPaths_.end(), p);
  if (it != searchPaths_.end()) {
    if (!front) return;  // already searched; asking for it first moves it there
    searchPaths_.erase(it);
  }
  if (front) {
    searchPaths_.insert(searchPaths_.begin(), std::move(p));
  } else {
    searchPaths_.push_back(std::move(p));
  }
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty() || name.find('\0') != std::string::npos) return {};
  // Names come from data files and server replies too: none may reach outside the asset folders.
  if (hasParentComponent(name)) return {};
  if (name.front() == '/') return isRegularFile(name) ? name : std::string();
  {
    std::lock_guard<std::mutex> lock(foundMutex_);
    if (auto it = found_.find(name); it != found_.end()) return it->second;
  }
  for (const auto& dir : searchPaths_) {
    std::string candidate = dir + name;
    if (isRegularFile(candidate)) {
      std::lock_guard<std::mutex> lock(foundMutex_);
      found_.emplace(name, candidate);
      return candidate;
    }
  }
  return {};
}

bool FileUtils::isFileExist(const std::string& nameOrPath) const { return !fullPathForFilename(nameOrPath).empty(); }

void FileUtils::forgetFound(const std::string* name) const {
  std::lock_guard<std::mutex> lock(foundMutex_);
  if (name)
    found_.erase(*name);
  else
    found_.clear();
}

std::optional<std::string> FileUtils::getContents(const std::string& nameOrPath) const {
  std::string path = fullPathForFilename(nameOrPath);
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in && !isRegularFile(path)) {
    // Gone since it was found: it may stand in another search path now.
    forgetFound(&nameOrPath);
    path = fullPathForFilename(nameOrPath);
    if (path.empty()) return std::nullopt;
    in = std::ifstream(path, std::ios::binary);
  }
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(ss).str();
}

void FileUtils::setWritablePath(const std::string& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) log("files: cannot create the writable folder %s: %s", dir.c_str(), ec.message().c_str());
  writable_ = absoluteFolder(dir);
}

std::string FileUtils::getWritablePath() const {
  if (writable_.empty()) {
    // Chosen lazily so that a program which sets its own folder never touches the default one.
    auto* self = const_cast<FileUtils*>(this);
    self->setWritablePath(defaultWritablePath());
  }
  return writable_;
}

bool FileUtils::writeFileAtomically(const std::string& fullPath, const std::string& data) const {
  if (fullPath.empty() || fullPath.back() == '/') return false;
  size_t slash = fullPath.rfind('/');
  std::string dir = slash == std::string::npos ? std::string(".") : fullPath.substr(0, slash == 0 ? 1 : slash);

  // The temporary file lives beside the target so that the rename cannot cross file systems.
  std::string tmp = fullPath + ".tmp-XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    log("files: cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
    return false;
  }
  errno = 0;
  bool ok = writeAll(fd, data);
  int err = ok ? 0 : (errno ? errno : EIO);
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp.c_str(), fullPath.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    log("files: cannot write %s: %s", fullPath.c_str(), std::strerror(err));
    return false;
  }
  // The rename is durable only once the folder's entry is on disk too.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace eng
