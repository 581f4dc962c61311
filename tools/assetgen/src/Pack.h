#pragma once
// Writes the whole pack: pictures, glyph atlases, sprite sheets, sounds, particles, data files and
// the font map, spread over all cores.
#include <string>

#include "Manifest.h"

namespace assetgen {

struct PackOptions {
  std::string outDir;
  unsigned threads = 0;    // 0 = every core
  std::string fontFile;    // CJK font to name in fonts.txt; empty = look it up through fontconfig
};

// Generates every manifest entry under outDir. Throws on the first failure.
void generatePack(const Manifest& m, const PackOptions& opt);

// Pictures of every cat, cube, monster, pet and button on one labelled PNG, for a person to look at.
void writeContactSheet(const Manifest& m, const std::string& packDir, const std::string& outPng);

// Finds the TrueType collection behind the game's "黑体" text (WenQuanYi Zen Hei).
std::string findCjkFont();

} // namespace assetgen
