/*
 * Turns manifest text into a list of Entry records and answers lookups on that list. Parsing goes
 * line by line: the first token picks the kind and how many fixed fields follow, the remaining
 * tokens become key=value parameters, and a second pass over the finished list checks that sheet
 * frames name pictures. A bad line ends in an exception, so no partial list is handed back. The
 * name listing is derived from the same parsed entries and keeps no state of its own.
 */
#include "Manifest.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace assetgen {

std::string Entry::param(const std::string& key, const std::string& fallback) const {
  auto it = params.find(key);
  return it == params.end() ? fallback : it->second;
}

int Entry::intParam(const std::string& key, int fallback) const {
  auto it = params.find(key);
  // A key written without a value, such as "count=", counts as absent and gives the fallback. Text
  // that does not start with a number makes stoi throw.
  if (it == params.end() || it->second.empty()) return fallback;
  return std::stoi(it->second);
}

char Entry::atlasFirst() const {
  std::string f = param("first");
  return f.empty() ? '0' : f[0];
}

// With neither "first" nor "count" given, an atlas covers the ten digits '0' to '9'.
int Entry::atlasCount() const { return intParam("count", 10); }

std::string Entry::sheetPicture() const {
  // Only the last dot counts, so "a.b.plist" gives "a.b.png". Without a dot, rfind returns npos
  // and substr keeps the whole name before ".png" is added.
  auto dot = name.rfind('.');
  return name.substr(0, dot) + ".png";
}

// The result points into `entries`, so it is valid only while that vector is neither changed nor
// destroyed. Null means the name is not listed.
const Entry* Manifest::find(const std::string& name) const {
  for (const auto& e : entries)
    if (e.name == name) return &e;
  return nullptr;
}

std::vector<const Entry*> Manifest::ofKind(Kind k) const {
  std::vector<const Entry*> out;
  for (const auto& e : entries)
    if (e.kind == k) out.push_back(&e);
  return out;
}

namespace {

[[noreturn]] void fail(int line, const std::string& why) {
  throw std::runtime_error("manifest line " + std::to_string(line) + ": " + why);
}

void parseSize(const std::string& s, int line, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos) fail(line, "expected WxH, got '" + s + "'");
  try {
    w = std::stoi(s.substr(0, x));
    h = std::stoi(s.substr(x + 1));
  } catch (const std::exception&) {
    fail(line, "bad size '" + s + "'");
  }
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192) fail(line, "size out of range '" + s + "'");
}

void splitList(const std::string& s, std::vector<std::string>& out) {
  std::string item;
  std::istringstream in(s);
  // Empty items are dropped, so "a,,b," gives just a and b.
  while (std::getline(in, item, ','))
    if (!item.empty()) out.push_back(item);
}

}  // namespace

Manifest parseManifest(const std::string& text) {
  Manifest m;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  std::set<std::string> seen;
  while (std::getline(in, raw)) {
    ++lineNo;
    // A '#' starts a comment only in the first column. A line of blanks passes this test and is
    // dropped once it yields no tokens.
    if (raw.empty() || raw[0] == '#') continue;
    std::istringstream ls(raw);
    std::vector<std::string> tok;
    for (std::string t; ls >> t;) tok.push_back(t);
    if (tok.empty()) continue;
    if (tok.size() < 2) fail(lineNo, "missing name");
    Entry e;
    e.line = lineNo;
    e.name = tok[1];
    size_t rest = 2;
    const std::string& k = tok[0];
    if (k == "pic") {
      if (tok.size() < 4) fail(lineNo, "pic needs NAME WxH STYLE");
      e.kind = Kind::Picture;
      parseSize(tok[2], lineNo, e.width, e.height);
      e.style = tok[3];
      rest = 4;
    } else if (k == "atlas") {
      if (tok.size() < 3) fail(lineNo, "atlas needs NAME GWxGH");
      e.kind = Kind::Atlas;
      parseSize(tok[2], lineNo, e.width, e.height);
      rest = 3;
    } else if (k == "sheet") {
      e.kind = Kind::Sheet;
    } else if (k == "sound" || k == "music") {
      if (tok.size() < 4) fail(lineNo, k + " needs PATH RECIPE SECONDS");
      e.kind = k == "sound" ? Kind::Sound : Kind::Music;
      e.style = tok[2];
      e.seconds = std::stod(tok[3]);
      if (e.seconds <= 0 || e.seconds > 60) fail(lineNo, "bad length");
      rest = 4;
    } else if (k == "particle") {
      if (tok.size() < 3) fail(lineNo, "particle needs NAME LOOK");
      e.kind = Kind::Particle;
      e.style = tok[2];
      rest = 3;
    } else if (k == "data") {
      if (tok.size() < 3) fail(lineNo, "data needs NAME CONTENT");
      e.kind = Kind::Data;
      e.style = tok[2];
      rest = 3;
    } else if (k == "fontmap") {
      if (tok.size() < 3) fail(lineNo, "fontmap needs NAME FONT");
      e.kind = Kind::FontMap;
      e.style = tok[2];
      rest = 3;
    } else {
      fail(lineNo, "unknown kind '" + k + "'");
    }
    for (size_t i = rest; i < tok.size(); ++i) {
      // Only the first '=' splits, so a value may contain more of them. A key given twice keeps
      // its last value.
      auto eq = tok[i].find('=');
      if (eq == std::string::npos) fail(lineNo, "expected key=value, got '" + tok[i] + "'");
      e.params[tok[i].substr(0, eq)] = tok[i].substr(eq + 1);
    }
    if (e.kind == Kind::Sheet) {
      splitList(e.param("frames"), e.frames);
      if (e.frames.empty()) fail(lineNo, "sheet without frames");
    }
    if (e.kind == Kind::Atlas && e.atlasCount() <= 0) fail(lineNo, "atlas without glyphs");
    // Names must be unique because find() returns the first match and the name is also the output
    // path.
    if (!seen.insert(e.name).second) fail(lineNo, "duplicate name " + e.name);
    m.entries.push_back(std::move(e));
  }
  // A frame of a sheet must be a picture of its own, since screens load it by file as well.
  for (const auto& e : m.entries)
    for (const auto& f : e.frames) {
      // This check waits until all lines are read, so a sheet may stand above the pictures it
      // uses. The stored line number lets the error still point at the sheet.
      const Entry* p = m.find(f);
      if (!p || p->kind != Kind::Picture) fail(e.line, "sheet frame " + f + " is not a picture of the pack");
    }
  return m;
}

Manifest loadManifest(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read manifest " + path);
  std::stringstream ss;
  ss << f.rdbuf();
  return parseManifest(ss.str());
}

std::vector<std::string> manifestNames(const Manifest& m) {
  std::set<std::string> names;
  for (const auto& e : m.entries) {
    names.insert(e.name);
    if (e.kind == Kind::Sheet) {
      // A sheet stands for two files, its own list and the picture beside it; the set removes
      // frames already added as pictures.
      names.insert(e.sheetPicture());
      names.insert(e.frames.begin(), e.frames.end());
    }
  }
  return {names.begin(), names.end()};
}

}  // namespace assetgen
