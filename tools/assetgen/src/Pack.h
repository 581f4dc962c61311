#pragma once
// Writes the whole pack: pictures, glyph atlases, sprite sheets, sounds, particles, data files and
// the font map, spread over all cores.
#include <string>
#include <vector>

#include "Manifest.h"

namespace assetgen {

struct PackOptions {
  std::string outDir;
  unsigned threads = 0;  // 0 = every core
  std::string fontFile;  // CJK font to name in fonts.txt; empty = look it up through fontconfig
};

// Generates every manifest entry under outDir. Throws on the first failure.
void generatePack(const Manifest& m, const PackOptions& opt);

// Pictures of every cat, cube, monster, pet and button on one labelled PNG, for a person to look at.
// `onlyStyles` picks other drawing styles instead (one group each; "atlas" for glyph atlases).
void writeContactSheet(const Manifest& m, const std::string& packDir, const std::string& outPng,
                       const std::vector<std::string>& onlyStyles = {}, int cell = 128);

// Finds the TrueType collection behind the game's "黑体" text (WenQuanYi Zen Hei).
std::string findCjkFont();

}  // namespace assetgen
