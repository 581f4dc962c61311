#pragma once
// The Java part as the desktop game has it: a local identity for the login, a sandbox payment
// that the reference server accepts, shares that always succeed, and exit that ends the run.
// Its settings are "desktop.json" in the data folder, written with defaults on the first run.
#include <atomic>
#include <string>
#include <vector>

#include "net/JavaHost.h"

struct DesktopSettings {
  std::string longitude;
  std::string latitude;
  std::string city;    // UTF-8
  std::string server;  // HOST:PORT of a game server to play against; empty = the built-in one
  // How long a request may wait to connect and to finish (the HTTP client's time-outs).
  int connectTimeoutSeconds = 5;
  int requestTimeoutSeconds = 15;
  static DesktopSettings defaults();
};

class DesktopHost : public JavaHost {
 public:
  // An empty `dataDir` keeps the defaults and writes nothing.
  explicit DesktopHost(const std::string& dataDir);

  bool callStatic(const std::string& className, const std::string& method,
                  const std::vector<std::string>& args) override;

  const DesktopSettings& settings() const { return settings_; }
  const std::string& userName() const { return userName_; }
  // Another identity than the OS account's (the bot's --user); separators are replaced as there.
  void setUserName(const std::string& name);
  std::string channelId() const { return "desktop-" + userName_; }
  // The seven '$'-separated fields the login callback carries.
  std::string loginText() const;
  std::string settingsPath() const { return settingsPath_; }

  // The OS account name with the login text's separators taken out.
  static std::string osUserName();
  static std::string cleanUserName(const std::string& name);

 private:
  void loadSettings();
  std::string nextOrderId();

  DesktopSettings settings_;
  std::string settingsPath_;
  std::string userName_;
  std::atomic<unsigned> orders_{0};
};
