#pragma once
// The asset manifest: one line per asset the game loads by name. The generator draws from it and
// the tests hold the generated pack against it, so it is the single list both sides agree on.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

enum class Kind { Picture, Atlas, Sheet, Sound, Music, Particle, Data, FontMap };

struct Entry {
  Kind kind = Kind::Picture;
  std::string name;  // path inside the pack, e.g. "Background/bejing.png"
  int width = 0;     // pictures: pixel size; atlases: size of one glyph
  int height = 0;
  std::string style;   // pictures: drawing style; sounds: recipe; music: mood; particles: look
  double seconds = 0;  // sounds and music
  std::map<std::string, std::string> params;
  std::vector<std::string> frames;  // sheets only
  int line = 0;

  std::string param(const std::string& key, const std::string& fallback = "") const;
  int intParam(const std::string& key, int fallback = 0) const;
  // Glyph atlases: the first character and how many follow it in ASCII order.
  char atlasFirst() const;
  int atlasCount() const;
  // Sheets: the name of the sheet's picture ("X.plist" -> "X.png").
  std::string sheetPicture() const;
};

struct Manifest {
  std::vector<Entry> entries;
  const Entry* find(const std::string& name) const;
  std::vector<const Entry*> ofKind(Kind k) const;
};

// Parses the manifest text; throws std::runtime_error naming the line on malformed input.
Manifest parseManifest(const std::string& text);
Manifest loadManifest(const std::string& path);

// Every name the manifest promises in the pack: files, sheet pictures and sheet frames (frames are
// also loose files, so they appear once). Sorted and unique.
std::vector<std::string> manifestNames(const Manifest& m);

}  // namespace assetgen
