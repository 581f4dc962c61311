/*
 * Keeps settings as a map from key to text and stores it as a property list in the writable
 * folder. The constructor loads the file; typed setters turn their value into text and go through
 * setStringForKey, which marks the store dirty only on a real change, and typed getters parse the
 * text at each read. Changes stay in memory until flush, which destroyInstance also calls when
 * something is unsaved.
 */
#include "eng/UserDefault.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Plist.h"

namespace eng {

namespace {

UserDefault* gInstance = nullptr;

// The store is written as a property list of strings: keys are element text, so any key,
// markup characters and all, is stored safely and read back by the same tested parser.
void appendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // The cast keeps UTF-8 bytes, negative where char is signed, from looking like control
        // characters. A carriage return becomes "&#13;", since XML readers turn a raw one into a
        // newline.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
          out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
        } else {
          out.push_back(c);
        }
    }
  }
}

const char* skipBlank(const std::string& s) {
  const char* p = s.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  // from_chars refuses a plus, so it is skipped here. In "+-5" it is left standing, and the text
  // then fails to parse.
  if (*p == '+' && p[1] != '-') ++p;
  return p;
}

// Like the C conversions (the longest leading number, 0 when there is none), but never
// dependent on the process locale, so a value written on one machine reads the same anywhere.
template <typename T>
T leadingNumber(const std::string& s) {
  const char* b = skipBlank(s);
  const char* e = s.c_str() + s.size();
  T v{};
  auto [end, ec] = std::from_chars(b, e, v);
  // "12abc" gives 12, while "abc" and a number too large for T both give 0.
  if (ec != std::errc() || end == b) return T{};
  return v;
}

template <typename T>
std::string shortest(T v) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

UserDefault* UserDefault::getInstance() {
  if (!gInstance) gInstance = new UserDefault();
  return gInstance;
}

void UserDefault::destroyInstance() {
  if (gInstance && gInstance->dirty_) gInstance->flush();
  delete gInstance;
  gInstance = nullptr;
}

UserDefault::UserDefault() { load(); }

std::string UserDefault::filePath() const { return FileUtils::getInstance()->getWritablePath() + kFileName; }

// Replaces whatever is in memory, unsaved changes included.
void UserDefault::load() {
  values_.clear();
  dirty_ = false;
  const std::string path = filePath();
  std::error_code ec;
  // No file is the normal state before the first save, and the map stays empty.
  if (!std::filesystem::exists(path, ec)) return;

  std::string why;
  std::optional<PlistValue> root;
  if (auto text = FileUtils::getInstance()->getContents(path)) {
    root = parsePlist(*text, &why);
    // A well-formed list with another root, such as an array, is treated like a damaged file.
    if (root && !root->isDict()) {
      why = "the root is not a dictionary";
      root.reset();
    }
  } else {
    why = "it cannot be read";
  }

  if (!root) {
    // Keep the damaged file for a person to look at; the game starts from the defaults.
    std::string aside = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::string target = aside;
    // The counter avoids names already taken, so an earlier copy from the same second is not
    // overwritten.
    for (int n = 1; std::filesystem::exists(target, ec); ++n) target = aside + "-" + std::to_string(n);
    // Once moved, the file is out of the way of the next flush, which writes to the same path.
    if (std::rename(path.c_str(), target.c_str()) == 0) {
      log("settings: %s is unreadable (%s); moved to %s, starting from the defaults", path.c_str(), why.c_str(),
          target.c_str());
    } else {
      log("settings: %s is unreadable (%s) and could not be moved aside; starting from the defaults", path.c_str(),
          why.c_str());
    }
    return;
  }

  for (const auto& [key, v] : *root->dict()) {
    // Booleans become the two words that getBoolForKey looks for first.
    if (auto* b = std::get_if<bool>(&v.value)) {
      values_[key] = *b ? "true" : "false";
    } else if (v.isDict() || v.isArray()) {
      log("settings: %s holds a nested value under \"%s\"; ignored", path.c_str(), key.c_str());
    } else {
      values_[key] = v.asString();
    }
  }
}

void UserDefault::reload() { load(); }

// Text other than the two words is read as a number: "1" is true, "0" and "abc" are false.
bool UserDefault::getBoolForKey(const std::string& key, bool def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (it->second == "true") return true;
  if (it->second == "false") return false;
  return leadingNumber<double>(it->second) != 0;
}

// Reads as long long and clamps to int: "3000000000" gives INT_MAX, "2.7" gives 2. The default is
// for a missing key; text without a number gives 0.
int UserDefault::getIntegerForKey(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const std::string& s = it->second;
  const char* b = skipBlank(s);
  const char* e = s.c_str() + s.size();
  long long v = 0;
  auto [end, ec] = std::from_chars(b, e, v);
  // The number did not even fit long long, so its sign decides which limit to return.
  if (ec == std::errc::result_out_of_range) return (*b == '-') ? INT_MIN : INT_MAX;
  if (ec != std::errc() || end == b) return 0;
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

float UserDefault::getFloatForKey(const std::string& key, float def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : leadingNumber<float>(it->second);
}

double UserDefault::getDoubleForKey(const std::string& key, double def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : leadingNumber<double>(it->second);
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : it->second;
}

void UserDefault::setBoolForKey(const std::string& key, bool v) { setStringForKey(key, v ? "true" : "false"); }
void UserDefault::setIntegerForKey(const std::string& key, int v) { setStringForKey(key, std::to_string(v)); }
void UserDefault::setFloatForKey(const std::string& key, float v) { setStringForKey(key, shortest(v)); }
void UserDefault::setDoubleForKey(const std::string& key, double v) { setStringForKey(key, shortest(v)); }

void UserDefault::setStringForKey(const std::string& key, const std::string& v) {
  auto it = values_.find(key);
  // Writing the same value again does not make the store dirty, so it causes no save at shutdown.
  if (it != values_.end() && it->second == v) return;
  values_[key] = v;
  dirty_ = true;
}

void UserDefault::removeKey(const std::string& key) {
  // Removing an absent key changes nothing and needs no save.
  if (values_.erase(key)) dirty_ = true;
}

// Writes the whole map each time, whether or not it is dirty.
bool UserDefault::flush() {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  for (const auto& [key, value] : values_) {
    out += "  <key>";
    appendEscaped(out, key);
    out += "</key><string>";
    appendEscaped(out, value);
    out += "</string>\n";
  }
  out += "</dict>\n</plist>\n";
  // On failure dirty_ keeps its value, so unsaved changes are tried again by a later flush or by
  // destroyInstance.
  if (!FileUtils::getInstance()->writeFileAtomically(filePath(), out)) {
    log("settings: could not save %s", filePath().c_str());
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace eng
