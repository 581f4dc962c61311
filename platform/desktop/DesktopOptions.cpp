/*
 * Turns the command line into a DesktopOptions and supplies its help text and default data folder.
 * parseDesktopOptions reads the words from left to right and writes each value into the result as
 * it goes, stopping with a message at the first bad one. After the last word it checks which
 * options may stand together, fills in the data folder and makes the folders absolute. The smaller
 * functions judge one value each, so a message can quote the text it refuses.
 */
#include "DesktopOptions.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {
// Folders named on the command line mean what they mean in the shell that typed them: taken
// against the working directory here, once, so nothing later joins them onto another folder.
std::string absoluteFolder(const std::string& dir) {
  // Empty has a meaning of its own here (no tour, the built asset pack), so it must come through
  // as empty and not become the working directory.
  if (dir.empty()) return dir;
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(dir, ec);
  // If the working directory cannot be had, the folder stays as it was typed; parsing does not
  // fail over it.
  if (ec) return dir;
  // This works on the text alone, so the folder need not exist yet. From /home/a, "out/../shots/"
  // becomes "/home/a/shots/", and the loop below drops the last slash; its length check leaves "/"
  // itself alone.
  std::string out = p.lexically_normal().string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// Leaves `w` and `h` untouched unless the whole text is a size within the limits.
bool parseSize(const std::string& s, int& w, int& h) {
  int a = 0, b = 0;
  char x = 0, extra = 0;
  // Exactly three matches are wanted, and the fourth field is there to catch a tail: "450x800"
  // gives 3, "450x800p" gives 4 and "450x" gives 2.
  if (std::sscanf(s.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
  if (a < 90 || b < 160 || a > 8192 || b > 8192) return false;
  w = a;
  h = b;
  return true;
}
}  // namespace

// Splits at the last colon, so "localhost:8080" is the host "localhost" and the port "8080", and
// colons further left stay in the host. An address without a host or without a port is refused.
bool isServerAddress(const std::string& v) {
  auto colon = v.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  for (size_t i = 0; i < colon; ++i) {
    char c = v[i];
    if (c <= ' ' || c == '/' || c == '?' || c == '#' || c == '@') return false;
  }
  const std::string port = v.substr(colon + 1);
  // Digits only, so no sign or blank reaches atoi, and five at most, so the number fits an int:
  // "99999" still converts and then fails the range check.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
  int p = std::atoi(port.c_str());
  return p >= 1 && p <= 65535;
}

// The data folder in the text is worked out at the call, so the help shows the one this
// environment would give.
std::string desktopUsage() {
  return "usage: quillet [--headless] [--seconds N] [--assets DIR] [--data DIR] [--server HOST:PORT] [--window WxH] "
         "[--screenshot FILE]\n"
         "       quillet --bot [--headless] [--rounds N] [--seed S] [--user NAME] [--report FILE] [options]\n"
         "       quillet --tour DIR [--seed S] [options]\n"
         "  --headless         run without a window (virtual clock, as fast as possible)\n"
         "  --seconds N        stop after N seconds of game time\n"
         "  --assets DIR       the asset pack (default: the one built with the game)\n"
         "  --data DIR         where settings and downloads are kept (default: " +
         defaultDataDir() +
         ")\n"
         "  --server HOST:PORT play against this game server instead of the built-in one\n"
         "  --window WxH       window size in pixels (default 450x800)\n"
         "  --screenshot FILE  when the run ends, save its last frame as a PNG (window backend)\n"
         "  --bot              an automatic player plays rounds through touches, then the run ends\n"
         "  --rounds N         rounds the bot plays (default 1)\n"
         "  --seed S           makes a bot run repeatable: its choices and the game clock's start (default 1)\n"
         "  --user NAME        log in as NAME instead of the system's user name\n"
         "  --report FILE      the bot writes one JSON line per round to FILE instead of a summary\n"
         "  --tour DIR         open every screen through touches and save DIR/<ClassName>.png (window backend)\n";
}

// A variable that is set but empty counts as unset. The last resort is a relative name, which
// parseDesktopOptions makes absolute like a typed one.
std::string defaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/quillet";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/quillet";
  return "quillet-data";
}

// On failure `out` keeps what the words before the bad one have set, so it should be used only
// after true. An option given twice keeps its last value. --help does not end the parsing; a bad
// word after it still fails.
bool parseDesktopOptions(const std::vector<std::string>& args, DesktopOptions& out, std::string& error) {
  bool botOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next word whatever it looks like and moves `i` past it, so the loop does not read
    // it again as an option. `a` still refers to the option itself, which is what the message
    // names.
    auto value = [&](std::string& dst) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      dst = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      out.headless = true;
    } else if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--seconds") {
      if (!value(v)) return false;
      char* end = nullptr;
      double s = std::strtod(v.c_str(), &end);
      // The first test catches text with no number at all, the second a tail: "2.5" passes, "2.5s"
      // does not. Below zero means no limit in DesktopOptions, so it cannot be typed.
      if (end == v.c_str() || *end || s < 0) {
        error = "--seconds takes a number of seconds, not '" + v + "'";
        return false;
      }
      out.seconds = s;
    } else if (a == "--assets") {
      if (!value(out.assetDir)) return false;
    } else if (a == "--data") {
      if (!value(out.dataDir)) return false;
    } else if (a == "--server") {
      if (!value(v)) return false;
      if (!isServerAddress(v)) {
        error = "--server takes HOST:PORT, not '" + v + "'";
        return false;
      }
      out.server = v;
    } else if (a == "--screenshot") {
      if (!value(out.screenshot)) return false;
    } else if (a == "--bot") {
      out.bot = true;
    } else if (a == "--rounds") {
      if (!value(v)) return false;
      char* end = nullptr;
      long n = std::strtol(v.c_str(), &end, 10);
      // strtol answers an overflow with the largest or smallest long, which these limits refuse
      // too; what passes fits the int it is cast to.
      if (end == v.c_str() || *end || n < 1 || n > 1000000) {
        error = "--rounds takes a whole number from 1, not '" + v + "'";
        return false;
      }
      out.rounds = static_cast<int>(n);
      botOnly = true;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      char* end = nullptr;
      unsigned long long n = std::strtoull(v.c_str(), &end, 10);
      // strtoull would take "-1" and wrap it round to its largest value, so the sign is refused
      // here.
      if (end == v.c_str() || *end || v[0] == '-') {
        error = "--seed takes a whole number, not '" + v + "'";
        return false;
      }
      out.seed = n;
      // The default seed is 1 as well, so the value alone could not tell whether --seed was typed;
      // the check after the loop needs to know.
      out.seedGiven = true;
    } else if (a == "--user") {
      if (!value(v)) return false;
      // '$' separates the fields of the login text, so a name holding one would shift the fields
      // behind it.
      if (v.empty() || v.size() > 48 || v.find_first_of("$/?&%^*;=#@~ \t\r\n") != std::string::npos) {
        error = "--user takes a name of 1 to 48 characters without spaces or separators, not '" + v + "'";
        return false;
      }
      out.user = v;
    } else if (a == "--report") {
      if (!value(out.report)) return false;
      botOnly = true;
    } else if (a == "--tour") {
      if (!value(out.tourDir)) return false;
    } else if (a == "--window") {
      if (!value(v)) return false;
      if (!parseSize(v, out.windowWidth, out.windowHeight)) {
        error = "--window takes WIDTHxHEIGHT (at least 90x160), not '" + v + "'";
        return false;
      }
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  if (out.bot && !out.tourDir.empty()) {
    error = "--bot and --tour are two different runs";
    return false;
  }
  // --seed also goes with --tour, the other two only with --bot: "--tour shots --seed 7" passes,
  // "--seed 7" alone does not.
  if (!out.bot && (botOnly || (out.seedGiven && out.tourDir.empty()))) {
    error = "--rounds, --seed and --report are the bot's (add --bot)";
    return false;
  }
  // The default goes in before the folders are made absolute, so that a relative one is resolved
  // as well.
  if (out.dataDir.empty()) out.dataDir = defaultDataDir();
  out.tourDir = absoluteFolder(out.tourDir);
  out.assetDir = absoluteFolder(out.assetDir);
  out.dataDir = absoluteFolder(out.dataDir);
  return true;
}
