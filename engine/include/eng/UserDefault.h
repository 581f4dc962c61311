#pragma once
// The device's key-value store: one file in the writable directory. flush() writes a temporary
// file, syncs it and renames it over the old one, so a crash leaves the old or the new content;
// a file that cannot be read is moved aside (logged) and the defaults apply.
#include <map>
#include <string>

namespace eng {

class UserDefault {
 public:
  static UserDefault* getInstance();
  static void destroyInstance();
  static constexpr const char* kFileName = "UserDefault.xml";

  // Absent keys read false, 0, 0.0, "" unless a default is given.
  bool getBoolForKey(const std::string& key, bool def = false) const;
  int getIntegerForKey(const std::string& key, int def = 0) const;
  float getFloatForKey(const std::string& key, float def = 0) const;
  double getDoubleForKey(const std::string& key, double def = 0) const;
  std::string getStringForKey(const std::string& key, const std::string& def = {}) const;
  void setBoolForKey(const std::string& key, bool v);
  void setIntegerForKey(const std::string& key, int v);
  void setFloatForKey(const std::string& key, float v);
  void setDoubleForKey(const std::string& key, double v);
  void setStringForKey(const std::string& key, const std::string& v);
  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
  void removeKey(const std::string& key);
  // Writes the store to disk; false (logged) when it could not.
  bool flush();
  std::string filePath() const;
  // Reads the file again (tests: what a restart would see).
  void reload();

 private:
  UserDefault();
  void load();
  std::map<std::string, std::string> values_;
  bool dirty_ = false;
};

}  // namespace eng
