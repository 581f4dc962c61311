#pragma once
// The desktop game's command line.
#include <string>
#include <vector>

struct DesktopOptions {
  bool headless = false;
  double seconds = -1;   // game time to run; below 0 = until the window closes
  std::string assetDir;  // the asset pack; absolute once parsed (empty: the built one)
  std::string dataDir;   // settings and downloads; absolute once parsed
  std::string server;    // HOST:PORT of a game server; empty = the built-in one
  int windowWidth = 450;
  int windowHeight = 800;
  std::string screenshot;  // PNG of the last frame, written when the run ends
  bool help = false;
  // The automatic player: --bot plays `rounds` rounds and ends the run.
  bool bot = false;
  int rounds = 1;
  unsigned long long seed = 1;
  bool seedGiven = false;
  std::string user;    // the login identity instead of the OS account name
  std::string report;  // one JSON line per round
  // The tour: every screen opened by touches and saved as DIR/<ClassName>.png.
  std::string tourDir;
};

// HOST:PORT with a port from 1 to 65535 and a host without spaces or separators.
bool isServerAddress(const std::string& hostPort);
// Parses argv; false with a message in `error` on a bad option.
bool parseDesktopOptions(const std::vector<std::string>& args, DesktopOptions& out, std::string& error);
std::string desktopUsage();
// $XDG_DATA_HOME/quillet, else $HOME/.local/share/quillet, else ./quillet-data.
std::string defaultDataDir();
