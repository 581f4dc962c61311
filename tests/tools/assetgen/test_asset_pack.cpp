// Holds the generated asset pack against the manifest: every name the game loads must be there,
// at the size the manifest gives, and sheets must describe frames that lie inside their picture.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "Manifest.h"

namespace fs = std::filesystem;
using assetgen::Kind;

namespace {

// The pack's folder is fixed when the test is compiled. Every name taken from the manifest is
// joined to this path, so those names are relative to the pack's root.
const fs::path kPack = QUILLET_ASSET_DIR;

// Returns the bytes unchanged, since binary mode stops any line-end translation. A file that can't
// be opened raises nothing and gives an empty string, so callers must test the content: pngInfo
// turns it into ok == false, and the data file test asserts on it.
std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The fields mean something only when ok is true. On any refusal they keep their zeros, so tests
// assert ok before they compare sizes.
struct PngInfo {
  bool ok = false;
  uint32_t width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
};

// Reads the IHDR chunk, the same way the headless engine learns picture sizes.
PngInfo pngInfo(const fs::path& p) {
  PngInfo info;
  std::string d = readFile(p);
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The 33 bytes are the 8-byte signature plus a whole IHDR chunk: 4 of length, 4 of type, 13 of
  // data and 4 of checksum. Checking this first keeps the fixed offsets below inside the string.
  // The explicit length 8 is needed because the signature array has no terminating zero.
  if (d.size() < 33 || d.compare(0, 8, std::string(reinterpret_cast<const char*>(sig), 8)) != 0) return info;
  if (d.compare(12, 4, "IHDR") != 0) return info;
  // PNG stores its integers with the high byte first. Each char goes through uint8_t before it is
  // widened, because a signed char of 0x80 or more would otherwise spread its sign over the upper
  // bits. The bytes 00 00 02 D0 give 2 * 256 + 208 = 720.
  auto be32 = [&](size_t o) {
    return (uint32_t(uint8_t(d[o])) << 24) | (uint32_t(uint8_t(d[o + 1])) << 16) | (uint32_t(uint8_t(d[o + 2])) << 8) |
           uint32_t(uint8_t(d[o + 3]));
  };
  // The chunk's data starts at 16, after the signature (8), the length (4) and the type (4). Width
  // takes bytes 16 to 19, height 20 to 23, then come one byte of bit depth and one of colour type.
  info.width = be32(16);
  info.height = be32(20);
  info.bitDepth = uint8_t(d[24]);
  info.colourType = uint8_t(d[25]);
  info.ok = true;
  return info;
}

// Position and size in pixels of the sheet's picture. The right and bottom edges are exclusive: x
// + w is the first column past the frame.
struct Rect {
  int x, y, w, h;
};

// Parses our sheet plists: frame name -> rectangle, plus the metadata's picture name and size.
struct SheetInfo {
  // Keyed by frame name, so if a sheet lists a name twice the later rectangle replaces the earlier
  // one.
  std::map<std::string, Rect> frames;
  std::string texture;
  // These stay 0 when the sheet has no size entry, which then shows up as a mismatch with the real
  // picture.
  int width = 0, height = 0;
};

SheetInfo parseSheet(const std::string& xml) {
  SheetInfo s;
  // Matches a frame only when its rectangle is the first key of its dict and is written without
  // spaces, as in {{2,4},{90,90}}, which gives x 2, y 4, w 90, h 90. An entry in another layout is
  // skipped, and the sheet test then reports that frame as missing. The offsets accept a minus
  // sign so that a frame starting outside the picture is still parsed and fails the bounds check
  // by name.
  static const std::regex frame(
      R"(<key>([^<]+)</key>\s*<dict>\s*<key>frame</key><string>\{\{(-?\d+),(-?\d+)\},\{(\d+),(\d+)\}\}</string>)");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), frame); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    s.frames[m[1]] = {std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]), std::stoi(m[5])};
  }
  std::smatch m;
  static const std::regex tex(R"(<key>textureFileName</key><string>([^<]+)</string>)");
  // Without a match the texture stays empty, and the comparison with the expected picture name
  // fails.
  if (std::regex_search(xml, m, tex)) s.texture = m[1];
  static const std::regex size(R"(<key>size</key><string>\{(\d+),(\d+)\}</string>)");
  if (std::regex_search(xml, m, size)) {
    s.width = std::stoi(m[1]);
    s.height = std::stoi(m[2]);
  }
  return s;
}

class AssetPack : public ::testing::Test {
 protected:
  // The manifest is parsed once for the whole suite. GoogleTest builds a new fixture object for
  // each test, so the shared copy has to be static; tests should only read it, or they would
  // affect one another.
  static void SetUpTestSuite() { manifest = new assetgen::Manifest(assetgen::loadManifest(QUILLET_ASSET_MANIFEST)); }
  static void TearDownTestSuite() {
    delete manifest;
    manifest = nullptr;
  }
  static assetgen::Manifest* manifest;
};

assetgen::Manifest* AssetPack::manifest = nullptr;

}  // namespace

TEST_F(AssetPack, EveryNameTheManifestPromisesIsAFileOfThePack) {
  auto names = assetgen::manifestNames(*manifest);
  // A floor on the count, so that a manifest which parsed to almost nothing can't pass by leaving
  // the loop with little to check.
  EXPECT_GT(names.size(), 700u);
  for (const auto& n : names) {
    std::error_code ec;
    // The error_code overloads keep a missing file from throwing and ending the test, so all the
    // bad names are listed in one run. For a missing file file_size returns the largest uintmax_t,
    // so this line reports the absence and the next one speaks only for files that exist but are
    // empty.
    EXPECT_TRUE(fs::is_regular_file(kPack / n, ec)) << n;
    EXPECT_GT(fs::file_size(kPack / n, ec), 0u) << n;
  }
}

TEST_F(AssetPack, EveryPictureExistsAsRgbaPngOfItsManifestSize) {
  int checked = 0;
  for (const auto* e : manifest->ofKind(Kind::Picture)) {
    PngInfo p = pngInfo(kPack / e->name);
    // An assertion rather than an expectation: without a valid header the size comparisons below
    // would only add noise.
    ASSERT_TRUE(p.ok) << e->name << " is missing or not a PNG";
    EXPECT_EQ(p.width, uint32_t(e->width)) << e->name;
    EXPECT_EQ(p.height, uint32_t(e->height)) << e->name;
    EXPECT_EQ(p.bitDepth, 8) << e->name;
    // Colour type 6 is PNG's truecolour with alpha; together with a depth of 8 it means four bytes
    // a pixel.
    EXPECT_EQ(p.colourType, 6) << e->name << " is not RGBA";
    ++checked;
  }
  // Guards against a run that found few pictures in the manifest and so proved little.
  EXPECT_GT(checked, 500);
}

TEST_F(AssetPack, GlyphAtlasIsOneRowOfItsGlyphs) {
  for (const auto* e : manifest->ofKind(Kind::Atlas)) {
    PngInfo p = pngInfo(kPack / e->name);
    ASSERT_TRUE(p.ok) << e->name;
    // The manifest gives the size of one glyph, not of the picture: 14 glyphs of 8x9 need a
    // picture 112 wide and 9 high.
    EXPECT_EQ(p.width, uint32_t(e->width * e->atlasCount())) << e->name;
    EXPECT_EQ(p.height, uint32_t(e->height)) << e->name;
    // Every atlas carries the digits, whatever character it starts at.
    EXPECT_LE(e->atlasFirst(), '0') << e->name;
    // The last character is first + count - 1. An atlas starting at ',' (44) with 14 glyphs ends
    // at 57, which is '9'; one starting at '0' needs at least 10.
    EXPECT_GE(e->atlasFirst() + e->atlasCount() - 1, '9') << e->name;
  }
}

TEST_F(AssetPack, GlyphSizesTheScreensUse) {
  // The sizes and first characters the screens build their labels with.
  struct Case {
    const char* name;
    // The size of a single glyph, as the manifest states it, not of the whole atlas picture.
    int w, h;
    char first;
  };
  const Case cases[] = {{"GameFont/sz4.png", 23, 35, '0'},
                        {"GameFont/xx_sz_5.png", 28, 37, ','},
                        {"GameFont/xx_sz_6.png", 22, 28, '0'},
                        {"GameFont/zhuanpan_suzi1.png", 14, 20, '0'},
                        {"GameFont/zhuanpan_suzi2.png", 14, 20, '0'},
                        {"GameFont/sz_up.png", 21, 30, '/'},
                        {"GameFont/xx_sz_4.png", 17, 27, '0'},
                        {"GameFont/xx_sz_1.png", 19, 28, '+'},
                        {"GameFont/xx_shanghaishuzi.png", 21, 27, '0'},
                        {"GameFont/xx_jiesuan_3.png", 30, 42, ','},
                        {"GameFont/xx_jiesuan_2.png", 70, 101, ','},
                        {"GameFont/xx_jiesuan_1.png", 27, 34, '0'},
                        {"GameFont/xxw_zi_1.png", 32, 41, '0'},
                        {"GameFont/xx_grade.png", 23, 30, '%'},
                        {"GameFont/xx_setzi_2.png", 30, 41, ','},
                        {"GameFont/xx_upgrade2.png", 73, 96, '0'},
                        {"GameFont/xx_upgrade3.png", 38, 49, '0'},
                        {"GameFont/xx_upgrade1.png", 38, 49, '0'}};
  for (const auto& c : cases) {
    const auto* e = manifest->find(c.name);
    ASSERT_NE(e, nullptr) << c.name;
    // The kind is settled before atlasFirst is asked for, since only an atlas entry has a first
    // character.
    ASSERT_EQ(e->kind, Kind::Atlas) << c.name;
    EXPECT_EQ(e->width, c.w) << c.name;
    EXPECT_EQ(e->height, c.h) << c.name;
    EXPECT_EQ(e->atlasFirst(), c.first) << c.name;
  }
  // The hearts countdown "9:59" needs the colon right after the digits.
  EXPECT_GE(manifest->find("GameFont/sz_up.png")->atlasFirst() + manifest->find("GameFont/sz_up.png")->atlasCount() - 1,
            ':');
}

TEST_F(AssetPack, EverySheetListsItsFramesInsideItsPicture) {
  for (const auto* e : manifest->ofKind(Kind::Sheet)) {
    SCOPED_TRACE(e->name);
    SheetInfo s = parseSheet(readFile(kPack / e->name));
    PngInfo png = pngInfo(kPack / e->sheetPicture());
    ASSERT_TRUE(png.ok) << e->sheetPicture();
    // The sheet names its picture without a folder, so only the last part of the path is compared.
    EXPECT_EQ(s.texture, fs::path(e->sheetPicture()).filename().string());
    EXPECT_EQ(s.width, int(png.width));
    EXPECT_EQ(s.height, int(png.height));
    for (const auto& f : e->frames) {
      auto it = s.frames.find(f);
      // This must stop the test, because the iterator is dereferenced right after.
      ASSERT_NE(it, s.frames.end()) << f << " is not in the sheet";
      const Rect& r = it->second;
      EXPECT_GE(r.x, 0) << f;
      EXPECT_GE(r.y, 0) << f;
      // Equality is allowed as the edge is exclusive: in a picture 100 wide, a frame at x 10 may
      // be 90 wide.
      EXPECT_LE(r.x + r.w, int(png.width)) << f;
      EXPECT_LE(r.y + r.h, int(png.height)) << f;
      // Frames are neither trimmed nor rotated: the rectangle is the loose picture's size.
      const auto* pic = manifest->find(f);
      ASSERT_NE(pic, nullptr) << f;
      EXPECT_EQ(r.w, pic->width) << f;
      EXPECT_EQ(r.h, pic->height) << f;
    }
    // No two frames overlap.
    std::vector<Rect> rs;
    // Takes every rectangle found in the sheet, including frames the manifest doesn't list, so an
    // extra frame can't lie over a promised one unnoticed.
    for (const auto& [n, r] : s.frames) rs.push_back(r);
    for (size_t i = 0; i < rs.size(); ++i)
      for (size_t j = i + 1; j < rs.size(); ++j) {
        // Two rectangles are apart when one ends at or before the start of the other on either
        // axis. Shared edges count as apart: x 0 with w 10 and x 10 with w 5 pass through 10 <=
        // 10.
        bool apart = rs[i].x + rs[i].w <= rs[j].x || rs[j].x + rs[j].w <= rs[i].x || rs[i].y + rs[i].h <= rs[j].y ||
                     rs[j].y + rs[j].h <= rs[i].y;
        EXPECT_TRUE(apart) << "frames overlap in " << e->name;
      }
  }
}

TEST_F(AssetPack, EverySoundDecodesAndFitsItsRole) {
  int n = 0;
  for (const auto& e : manifest->entries) {
    if (e.kind != Kind::Sound && e.kind != Kind::Music) continue;
    SCOPED_TRACE(e.name);
    OggVorbis_File vf;
    // On success vf owns the open file until ov_clear, so the checks between the two calls must
    // not return early.
    ASSERT_EQ(ov_fopen((kPack / e.name).string().c_str(), &vf), 0) << "not an Ogg Vorbis file";
    // The link number -1 asks for the length of the whole stream, in seconds.
    double secs = ov_time_total(&vf, -1);
    // Decode it all: a truncated or corrupt stream fails here rather than in the mixer.
    char buf[8192];
    int section = 0;
    long got = 0, total = 0;
    float peak = 0;
    // The arguments ask for little-endian, 2-byte, signed samples. ov_read gives the bytes
    // written, 0 at the end and a negative value on an error, so the loop stops for both and the
    // check of got afterwards tells them apart.
    while ((got = ov_read(&vf, buf, sizeof buf, 0, 2, 1, &section)) > 0) {
      total += got;
      for (long i = 0; i + 1 < got; i += 2) {
        // Puts the sample together low byte first, whatever the byte order of the machine: 00 40
        // becomes 0x4000, or 16384, a level of 0.5. Samples of several channels come interleaved,
        // so the peak covers all channels.
        int16_t v = static_cast<int16_t>(uint16_t(uint8_t(buf[i])) | uint16_t(uint8_t(buf[i + 1])) << 8);
        peak = std::max(peak, std::abs(v / 32768.0f));
      }
    }
    ov_clear(&vf);
    EXPECT_EQ(got, 0) << "decode error";
    EXPECT_GT(total, 0);
    EXPECT_GT(peak, 0.2f) << "silent";
    // The length bounds are in seconds, with separate ranges for short effects and for music
    // loops.
    if (e.kind == Kind::Sound) {
      EXPECT_GE(secs, 0.09);
      EXPECT_LE(secs, 1.6);
    } else {
      EXPECT_GE(secs, 8.0);
      EXPECT_LE(secs, 20.0);
    }
    ++n;
  }
  // Effects 0 to 53 (13 has no file of its own: it picks one of the three lasers), the two
  // preloaded copies under Music/MP3/, and the seven loops.
  EXPECT_EQ(n, 53 + 2 + 7);
  EXPECT_NE(manifest->find("Music/MP3/pet_diaoluo.ogg"), nullptr);
  EXPECT_NE(manifest->find("Music/MP3/pet_shengji.ogg"), nullptr);
}

TEST_F(AssetPack, NumberedFamiliesAndAnimationsAreComplete) {
  struct Family {
    const char* pattern;  // %d replaced by the number
    // Both ends are included.
    int from, to;
  };
  const Family families[] = {{"z_monster%d.png", 1, 30},
                             {"zy_monster%d.png", 1, 30},
                             {"h_pet_%d.png", 1, 15},
                             {"h_pet_h%d.png", 1, 15},
                             {"z_pethead%d.png", 1, 15},
                             {"z_pethead_s%d.png", 1, 15},
                             {"touxiang_%d.png", 1, 12},
                             {"jiguang%d.png", 1, 6},
                             {"Background/z_map%d.png", 1, 5},
                             {"x_freshman%d.png", 1, 2},
                             {"w_achieveBei%d.png", 1, 8},
                             {"h_point_bg%d_3.png", 1, 4},
                             {"x_props_%d.png", 1, 8},
                             {"x_propsTitle_%d.png", 1, 8},
                             {"x_propsTitleSelect_%d.png", 1, 8},
                             {"z_xiaochu%d.png", 1, 5},
                             {"z_zq_xiaochu%d.png", 1, 5},
                             {"z_tishixiaochu%d.png", 1, 5},
                             {"z_jiguang%d.png", 1, 5},
                             {"z_shijianbuzuheng%d.png", 1, 3},
                             {"z_shijianbuzuShu%d.png", 1, 3},
                             {"z_lianjimoshi%d.png", 1, 4},
                             {"z_fengkuanglianji%d.png", 1, 4},
                             {"z_xuetiao%d.png", 1, 3},
                             {"z_fishAni_%d.png", 1, 6},
                             {"n_shengji%d.png", 1, 7},
                             {"z_bestScoreAni%d.png", 1, 5},
                             {"n_cubechange%d.png", 1, 6},
                             {"n_comboup%d.png", 1, 7},
                             {"bossjuguang%d.png", 1, 5},
                             {"bosstongyong%d.png", 1, 4},
                             {"tigertexiao%d.png", 1, 6},
                             {"Background/bosscomingheng%d.png", 1, 3},
                             {"Background/bosscomingshu%d.png", 1, 3},
                             {"z_doudong%d.png", 1, 4},
                             {"z_guangshu%d.png", 1, 4},
                             {"z_petAngry%d.png", 1, 3},
                             {"loveAni_%d.png", 1, 6},
                             {"z_tili%d.png", 1, 6},
                             {"crytalAni_%d.png", 1, 7},
                             {"mintAni_%d.png", 1, 4},
                             {"x_expericeAni_%d.png", 1, 6},
                             {"upLevel_%d.png", 1, 4},
                             {"xinshouyindao%d.png", 1, 5},
                             {"z_petyan%d.png", 1, 4},
                             {"z_petgongji%d.png", 1, 3}};
  for (const auto& f : families)
    for (int i = f.from; i <= f.to; ++i) {
      // The replacement holds digits only, so it has no $ that regex_replace would read as a group
      // reference.
      std::string name = std::regex_replace(f.pattern, std::regex("%d"), std::to_string(i));
      const auto* e = manifest->find(name);
      ASSERT_NE(e, nullptr) << name << " is not in the manifest";
      EXPECT_TRUE(fs::exists(kPack / name)) << name;
    }
  // The sheets the screens load by name.
  for (int i = 1; i <= 20; ++i) EXPECT_NE(manifest->find("plistR_" + std::to_string(i) + ".plist"), nullptr) << i;
  // Differs from plistR_6.plist, looked up in the loop above, only by its capital P.
  EXPECT_NE(manifest->find("PlistR_6.plist"), nullptr);
}

TEST_F(AssetPack, BoardGeometryFitsTheDesign) {
  // Seven 90-wide columns inside the board frame, and the hit box every monster shares.
  const auto* cell = manifest->find("z_TigerBall.png");
  const auto* frame = manifest->find("z_youxidikuang.png");
  ASSERT_TRUE(cell && frame);
  // Pins the cell itself to 90, so the comparisons with cell below hold the other balls to 90 as
  // well.
  EXPECT_EQ(cell->width, 90);
  EXPECT_EQ(cell->height, 90);
  EXPECT_GE(frame->width, 7 * cell->width);
  EXPECT_LE(frame->width, 720);
  // Eight rows from 8 % of the frame's height must stay inside the frame.
  EXPECT_LE(0.08 * frame->height + 7.5 * cell->height, frame->height);
  for (const char* c : {"z_blue.png", "z_green.png", "z_pink.png", "z_red.png", "z_yellow.png", "z_grey.png",
                        "z_TcolorBall.png", "z_TBomoboBall.png", "z_TsuperBall.png", "h_pet_touxiang.png"}) {
    const auto* e = manifest->find(c);
    ASSERT_NE(e, nullptr) << c;
    EXPECT_EQ(e->width, cell->width) << c;
    EXPECT_EQ(e->height, cell->height) << c;
  }
  for (const char* bg :
       {"Background/bejing.png", "Background/x_LoadingBackground.png", "Background/x_GameDayBackground.png",
        "Background/x_GameNightBackground.png", "logo.png", "logorun.png"}) {
    const auto* e = manifest->find(bg);
    ASSERT_NE(e, nullptr) << bg;
    EXPECT_EQ(e->width, 720) << bg;
    EXPECT_EQ(e->height, 1280) << bg;
  }
}

TEST_F(AssetPack, DataFilesHaveTheFormatsTheGameReads) {
  std::string words = readFile(kPack / "GameFont/minggan.xml");
  // Must stop the test when the file is missing or empty, since back() on an empty string is
  // undefined.
  ASSERT_FALSE(words.empty());
  EXPECT_NE(words.back(), '\n') << "a trailing line break would refuse every name";
  EXPECT_EQ(words.find("\n\n"), std::string::npos) << "an empty line would refuse every name";
  std::string names = readFile(kPack / "GameFont/sjqm.plist");
  for (int k = 0; k < 3; ++k) {
    std::smatch m;
    // The class [^<] also takes in line breaks, so a value that spans several lines is captured
    // whole.
    std::regex key("<key>sjqm_" + std::to_string(k) + "</key>\\s*<string>([^<]+)</string>");
    ASSERT_TRUE(std::regex_search(names, m, key)) << "sjqm_" << k;
    EXPECT_NE(std::string(m[1]).find('\n'), std::string::npos) << "one name part per line";
  }
  std::string fonts = readFile(kPack / "fonts.txt");
  // rfind with position 0 can match only at the start, which makes this a test for the prefix.
  ASSERT_EQ(fonts.rfind("黑体=", 0), 0u) << fonts;
  // The prefix is cut by its length in bytes, so its multibyte characters are removed whole. All
  // that follows is taken as one path apart from trailing line breaks; a second entry in the file
  // would become part of it and fail the checks.
  std::string path = fonts.substr(std::string("黑体=").size());
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  // An absolute path keeps the existence check below independent of the folder the test runs in.
  EXPECT_TRUE(fs::path(path).is_absolute()) << path;
  EXPECT_TRUE(fs::exists(path)) << path;
}

TEST_F(AssetPack, ParticleFilesNameATextureOfThePack) {
  for (const auto* e : manifest->ofKind(Kind::Particle)) {
    // A missing file reads as an empty string, so it shows up as lacking every key. Only the
    // presence of the keys is checked, not their values.
    std::string x = readFile(kPack / e->name);
    for (const char* key : {"maxParticles",
                            "duration",
                            "emissionRate",
                            "particleLifespan",
                            "particleLifespanVariance",
                            "speed",
                            "speedVariance",
                            "angle",
                            "angleVariance",
                            "gravityx",
                            "gravityy",
                            "startParticleSize",
                            "finishParticleSize",
                            "startColorRed",
                            "startColorGreen",
                            "startColorBlue",
                            "startColorAlpha",
                            "finishColorRed",
                            "finishColorGreen",
                            "finishColorBlue",
                            "finishColorAlpha",
                            "textureFileName"})
      EXPECT_NE(x.find(std::string("<key>") + key + "</key>"), std::string::npos) << e->name << " lacks " << key;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(x, m, std::regex("<key>textureFileName</key><string>([^<]+)</string>"))) << e->name;
    // The texture is looked up from the pack's root, not from the folder of the particle file, and
    // it must have a valid PNG header as well as exist.
    EXPECT_TRUE(pngInfo(kPack / std::string(m[1])).ok) << m[1];
  }
}

TEST(Manifest, RejectsMalformedLinesAndFramesWithoutPictures) {
  // The four refusals are, in order: a size without its height, a name given twice, a sheet whose
  // frame has no picture entry, and an unknown kind of line.
  EXPECT_THROW(assetgen::parseManifest("pic a.png 10 cat\n"), std::runtime_error);
  EXPECT_THROW(assetgen::parseManifest("pic a.png 10x10 cat\npic a.png 10x10 cat\n"), std::runtime_error);
  EXPECT_THROW(assetgen::parseManifest("sheet s.plist frames=missing.png\n"), std::runtime_error);
  EXPECT_THROW(assetgen::parseManifest("blob x\n"), std::runtime_error);
  auto m = assetgen::parseManifest(
      "# c\npic a.png 10x12 cat color=red\nsheet s.plist frames=a.png\n"
      "atlas f.png 8x9 first=, count=14\n");
  // The comment line makes no entry, so three remain, in the order they were written. The
  // assertion protects the indexing below.
  ASSERT_EQ(m.entries.size(), 3u);
  EXPECT_EQ(m.entries[0].param("color"), "red");
  // The comma is the value itself here, not a separator, and must not swallow the count that
  // follows.
  EXPECT_EQ(m.entries[2].atlasFirst(), ',');
  EXPECT_EQ(m.entries[2].atlasCount(), 14);
  // Three entries give four names, because a sheet also promises its picture s.png. The expected
  // list is in alphabetical order, so f.png comes before the sheet although it was declared after
  // it.
  EXPECT_EQ(assetgen::manifestNames(m), (std::vector<std::string>{"a.png", "f.png", "s.plist", "s.png"}));
}
