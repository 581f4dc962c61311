// Pictures and sheets: PNG headers, the texture cache and the sprite-frame cache.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "eng/FileUtils.h"
#include "eng/Label.h"
#include "eng/Log.h"
#include "eng/SpriteFrameCache.h"
#include "eng/TextureCache.h"

namespace {

using eng::Rect;
using eng::SpriteFrameCache;
using eng::TextureCache;
using eng::Vec2;

// Builds the first 33 bytes of a PNG: 8 of signature, 4 of chunk length, 4 of type, 4 each of
// width and height, 5 of further header fields and 4 in the place of the CRC. Length and type can
// be set wrong on purpose. The type must have at least four characters, as exactly four are
// copied.
std::string pngHeader(uint32_t w, uint32_t h, uint32_t chunkLen = 13, const char* type = "IHDR") {
  std::string b("\x89PNG\r\n\x1a\n", 8);
  auto be32 = [&b](uint32_t v) {
    // Most significant byte first, as PNG requires: 0x0102 goes out as 00 00 01 02.
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<char>((v >> s) & 0xff));
  };
  be32(chunkLen);
  b += std::string(type, 4);
  be32(w);
  be32(h);
  b += std::string("\x08\x06\x00\x00\x00", 5);
  // The same four bytes close every header, whatever its sizes, and the good cases must still
  // pass, so the reader cannot depend on the CRC being right.
  be32(0x12345678);
  return b;
}

TEST(PngSize, ReadsWidthAndHeightOnlyFromAWellFormedHeader) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
    int w, h;
  };
  std::string good = pngHeader(720, 1280);
  std::string badSig = good;
  // Turns the P of the signature into a Q and leaves the rest valid, so nothing but the signature
  // can cause the refusal.
  badSig[1] = 'Q';
  // The cuts follow the layout: 20 bytes end after the width, and 32 are one short of the full 33.
  // Sizes 0x0102 and 0x0304 must read as 258 and 772; swapped byte order would give huge numbers.
  // A side may have 1 to 65536 pixels, and 0x80000000 is there because it turns negative in a
  // signed int.
  std::vector<Case> cases = {
      {"a header", good, true, 720, 1280},
      {"big-endian sizes", pngHeader(0x0102, 0x0304), true, 258, 772},
      {"with data after the header", good + std::string(100, '\0'), true, 720, 1280},
      {"smallest picture", pngHeader(1, 1), true, 1, 1},
      {"largest accepted side", pngHeader(65536, 3), true, 65536, 3},
      {"empty", "", false, 0, 0},
      {"signature only", good.substr(0, 8), false, 0, 0},
      {"cut inside the sizes", good.substr(0, 20), false, 0, 0},
      {"cut before the CRC", good.substr(0, 32), false, 0, 0},
      {"not a PNG", "GIF89a" + std::string(40, 'x'), false, 0, 0},
      {"a damaged signature", badSig, false, 0, 0},
      {"first chunk is not IHDR", pngHeader(10, 10, 13, "IDAT"), false, 0, 0},
      {"IHDR of the wrong length", pngHeader(10, 10, 14), false, 0, 0},
      {"zero width", pngHeader(0, 10), false, 0, 0},
      {"zero height", pngHeader(10, 0), false, 0, 0},
      {"absurd width", pngHeader(65537, 10), false, 0, 0},
      {"negative as signed", pngHeader(0x80000000u, 10), false, 0, 0},
  };
  for (const auto& c : cases) {
    // -1 is no possible size, so it shows whether a refused header left the output alone.
    int w = -1, h = -1;
    EXPECT_EQ(eng::readPngSizeFromMemory(c.bytes, w, h), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(w, c.w) << c.what;
      EXPECT_EQ(h, c.h) << c.what;
    } else {
      EXPECT_EQ(w, -1) << c.what << ": outputs untouched on failure";
    }
  }
}

class Pictures : public engtest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Installed after the base set-up, so logged_ starts with the test's own messages. The sink
    // holds a pointer to this fixture, which is why TearDown removes it before anything else.
    eng::setLogSink([this](const std::string& line) { logged_.push_back(line); });
  }
  void TearDown() override {
    eng::setLogSink(nullptr);
    EngineFixture::TearDown();
  }
  // Counts lines, not occurrences: each comparison adds 0 or 1, so a line naming the picture twice
  // still counts once.
  size_t loggedWith(const std::string& needle) const {
    size_t n = 0;
    for (const auto& l : logged_) n += l.find(needle) != std::string::npos;
    return n;
  }
  TextureCache* tc() { return TextureCache::getInstance(); }
  SpriteFrameCache* sfc() { return SpriteFrameCache::getInstance(); }
  std::vector<std::string> logged_;
};

TEST_F(Pictures, PngSizeFromAFile) {
  std::string path = writeAsset("p.png", pngHeader(33, 44));
  int w = 0, h = 0;
  EXPECT_TRUE(eng::readPngSize(path, w, h));
  EXPECT_EQ(w, 33);
  EXPECT_EQ(h, 44);
  // 25 bytes hold both sizes complete, as they end at byte 24, yet the file must be refused
  // because the header itself is cut short.
  std::string cut = writeAsset("cut.png", pngHeader(33, 44).substr(0, 25));
  EXPECT_FALSE(eng::readPngSize(cut, w, h));
  EXPECT_FALSE(eng::readPngSize(tempDir_ + "/assets/none.png", w, h));
}

TEST_F(Pictures, TexturesAreLoadedOnceByResolvedPath) {
  std::string full = writePng("ui/button.png", 120, 48);
  auto a = tc()->addImage("ui/button.png");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->getPixelsWide(), 120);
  EXPECT_EQ(a->getPixelsHigh(), 48);
  EXPECT_EQ(a->getPath(), full);
  // The full path and the relative name must give the same object, not just an equal one. The
  // cache goes by the resolved path, so both spellings share a single entry.
  EXPECT_EQ(tc()->addImage(full), a);
  EXPECT_EQ(tc()->textureForKey("ui/button.png"), a);
  EXPECT_EQ(tc()->textureForKey(full), a);
  EXPECT_EQ(tc()->size(), 1u);

  writePng("other.png", 2, 2);
  // The returned pointer is dropped at the end of this statement, so the cache is the only owner
  // of other.png and the clean-up below may discard it.
  ASSERT_TRUE(tc()->addImage("other.png"));
  EXPECT_EQ(tc()->size(), 2u);
  tc()->removeUnusedTextures();  // `a` is still held here
  EXPECT_EQ(tc()->size(), 1u);
  EXPECT_EQ(tc()->textureForKey("ui/button.png"), a);
  // Empties the cache even of pictures in use. The object itself lives on through the pointer held
  // here, so a texture must not rely on its cache entry.
  tc()->removeAllTextures();
  EXPECT_EQ(tc()->size(), 0u);
  EXPECT_EQ(a->getPixelsWide(), 120);  // what is on screen keeps its picture
}

TEST_F(Pictures, MissingOrMalformedPicturesAreNullAndLoggedOnce) {
  // The text is longer than the 33 bytes of a header, so it is turned down for its content and not
  // for its length.
  writeAsset("fake.png", "this is no picture at all, just text that is long enough");
  // Three rounds show that a failure is repeated as null each time but reported only the first
  // time, so that drawing code asking again and again does not flood the log.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(tc()->addImage("missing.png"), nullptr);
    EXPECT_EQ(tc()->addImage("fake.png"), nullptr);
    EXPECT_EQ(tc()->addImage("../escape.png"), nullptr);
  }
  EXPECT_EQ(tc()->addImage(""), nullptr);
  EXPECT_EQ(loggedWith("missing.png"), 1u);
  EXPECT_EQ(loggedWith("fake.png"), 1u);
  EXPECT_EQ(tc()->size(), 0u);
}

// Wraps entries made by frameEntry() into a complete list. The metadata goes in beside the frames
// dictionary, so it has to bring its own key and value; left empty, the sheet has none.
std::string sheetPlist(const std::string& frames, const std::string& metadata = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
         "</dict>" + metadata + "</dict></plist>\n";
}
// The key parameter exists because a frame's rectangle may be given as "frame" or as
// "textureRect".
std::string frameEntry(const std::string& name, const std::string& rect, const std::string& key = "frame") {
  return "<key>" + name + "</key><dict><key>" + key + "</key><string>" + rect + "</string></dict>";
}

TEST_F(Pictures, SheetFramesWithBadOnesSkippedAndLogged) {
  // The picture is 128 by 64, and the frames below are measured against it. edge.png ends at
  // 127+1=128 and 63+1=64 and just fits. wide.png reaches 100+29=129 and below.png 60+5=65, so
  // each is one pixel too large.
  writePng("sheets/cats.png", 128, 64);
  writeAsset("sheets/cats.plist",
             sheetPlist(frameEntry("cat_a.png", "{{0,0},{64,64}}") +
                            frameEntry("cat_b.png", "{ {64 , 0} , {64,32} }", "textureRect") +
                            frameEntry("edge.png", "{{127,63},{1,1}}") + frameEntry("wide.png", "{{100,0},{29,10}}") +
                            frameEntry("below.png", "{{0,60},{10,5}}") + frameEntry("negative.png", "{{-1,0},{5,5}}") +
                            frameEntry("empty.png", "{{0,0},{0,5}}") + frameEntry("garbled.png", "{{0,0},{5}}") +
                            "<key>notadict.png</key><string>{{0,0},{1,1}}</string>" +
                            "<key>rotated.png</key><dict><key>frame</key><string>{{0,0},{4,4}}</string>"
                            "<key>rotated</key><true/></dict>",
                        "<key>metadata</key><dict><key>textureFileName</key><string>cats.png</string></dict>"));
  ASSERT_TRUE(sfc()->addSpriteFramesWithFile("sheets/cats.plist"));  // picture from the metadata, beside the list
  EXPECT_TRUE(sfc()->isSheetLoaded("sheets/cats.plist"));
  // Ten entries, of which cat_a, cat_b and edge survive. A bad frame costs only itself, not the
  // sheet.
  EXPECT_EQ(sfc()->frameCount(), 3u);
  auto b = sfc()->spriteFrameByName("cat_b.png");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->rect, Rect(64, 0, 64, 32));
  EXPECT_EQ(b->texture->getPixelsWide(), 128);
  EXPECT_EQ(b->name, "cat_b.png");
  EXPECT_TRUE(sfc()->hasFrame("edge.png"));
  for (const char* bad :
       {"wide.png", "below.png", "negative.png", "empty.png", "garbled.png", "notadict.png", "rotated.png"}) {
    EXPECT_FALSE(sfc()->hasFrame(bad)) << bad;
    // The name must appear in the message, so that whoever made the sheet can tell which frame was
    // dropped.
    EXPECT_EQ(loggedWith(bad), 1u) << bad;
  }
  // Loading the same sheet again changes nothing.
  logged_.clear();
  // The second call also names the picture outright. The sheet is known by its list, so it returns
  // true without reading again, and the seven bad frames are not reported anew.
  EXPECT_TRUE(sfc()->addSpriteFramesWithFile("sheets/cats.plist", "sheets/cats.png"));
  EXPECT_EQ(sfc()->frameCount(), 3u);
  EXPECT_TRUE(logged_.empty());

  sfc()->removeSpriteFramesFromFile("sheets/cats.plist");
  EXPECT_FALSE(sfc()->isSheetLoaded("sheets/cats.plist"));
  EXPECT_EQ(sfc()->frameCount(), 0u);
  // After removal the lookup falls back to a picture called cat_a.png. There is none, so the
  // answer is null and not an old frame.
  EXPECT_EQ(sfc()->spriteFrameByName("cat_a.png"), nullptr);
}

// The picture is chosen in this order: the one passed in, as with one.plist, and without an
// argument or metadata the list's own name with .png, so plain.plist uses plain.png.
TEST_F(Pictures, SheetPictureFromTheArgumentOrNamedAfterTheList) {
  writePng("pics/atlas.png", 10, 10);
  writePng("plain.png", 10, 10);
  writeAsset("one.plist", sheetPlist(frameEntry("f1", "{{0,0},{5,5}}")));
  writeAsset("plain.plist", sheetPlist(frameEntry("f2", "{{5,5},{5,5}}")));
  EXPECT_TRUE(sfc()->addSpriteFramesWithFile("one.plist", "pics/atlas.png"));
  EXPECT_EQ(sfc()->spriteFrameByName("f1")->texture->getPath(), tempDir_ + "/assets/pics/atlas.png");
  EXPECT_TRUE(sfc()->addSpriteFramesWithFile("plain.plist"));  // no metadata: plain.png
  EXPECT_EQ(sfc()->spriteFrameByName("f2")->texture->getPath(), tempDir_ + "/assets/plain.png");
  sfc()->removeSpriteFrames();
  EXPECT_EQ(sfc()->frameCount(), 0u);
  // Clearing the frames must also clear the record of loaded sheets, or a later request for
  // one.plist would report success with no frames behind it.
  EXPECT_FALSE(sfc()->isSheetLoaded("one.plist"));
}

TEST_F(Pictures, BrokenSheetsAreRefusedAndLogged) {
  writePng("ok.png", 8, 8);
  struct Case {
    const char* what;
    std::string plist;  // empty: no file at all
    std::string png;
  } cases[] = {
      {"no list file", "", "ok.png"},
      {"malformed list", "<plist><dict><key>frames</key><dict>", "ok.png"},
      {"no frames dictionary", "<plist><dict><key>other</key><dict/></dict></plist>", "ok.png"},
      {"frames is not a dictionary", "<plist><dict><key>frames</key><array/></dict></plist>", "ok.png"},
      {"missing picture", sheetPlist(frameEntry("x", "{{0,0},{1,1}}")), "nope.png"},
      {"picture escapes the folders",
       sheetPlist(frameEntry("x", "{{0,0},{1,1}}"),
                  "<key>metadata</key><dict><key>textureFileName</key>"
                  "<string>../ok.png</string></dict>"),
       ""},
  };
  int i = 0;
  for (const auto& c : cases) {
    // Every case gets a file name of its own, so no earlier attempt at the same list can affect
    // the result.
    std::string name = "broken" + std::to_string(i++) + ".plist";
    if (!c.plist.empty()) writeAsset(name, c.plist);
    // Emptied for each case, so the message demanded below has to come from this sheet and not
    // from an earlier one.
    logged_.clear();
    EXPECT_FALSE(sfc()->addSpriteFramesWithFile(name, c.png)) << c.what;
    EXPECT_FALSE(sfc()->isSheetLoaded(name)) << c.what;
    EXPECT_FALSE(logged_.empty()) << c.what;
  }
  // Sheets fail as a whole: a list with a valid frame but no usable picture leaves no frame
  // behind.
  EXPECT_EQ(sfc()->frameCount(), 0u);
}

TEST_F(Pictures, AFrameNotInASheetFallsBackToThePictureOfThatName) {
  writePng("logo.png", 720, 1280);
  auto f = sfc()->spriteFrameByName("logo.png");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->rect, Rect(0, 0, 720, 1280));
  EXPECT_TRUE(sfc()->hasFrame("logo.png"));  // the stand-in is cached
  EXPECT_EQ(sfc()->spriteFrameByName("logo.png"), f);

  for (int i = 0; i < 3; ++i) EXPECT_EQ(sfc()->spriteFrameByName("nothing.png"), nullptr);
  EXPECT_EQ(loggedWith("nothing.png"), 1u);
  // A failed lookup must not be cached as a frame, or hasFrame() would claim something that cannot
  // be drawn.
  EXPECT_FALSE(sfc()->hasFrame("nothing.png"));

  // A sheet frame of the same name wins over the stand-in once loaded.
  writePng("s.png", 100, 100);
  writeAsset("s.plist", sheetPlist(frameEntry("logo.png", "{{1,2},{3,4}}")));
  ASSERT_TRUE(sfc()->addSpriteFramesWithFile("s.plist", "s.png"));
  EXPECT_EQ(sfc()->spriteFrameByName("logo.png")->rect, Rect(1, 2, 3, 4));

  auto own = eng::SpriteFrame::create(f->texture, Rect(0, 0, 1, 1), "mine");
  sfc()->addSpriteFrame(own, "mine");
  EXPECT_EQ(sfc()->spriteFrameByName("mine"), own);
  // A null frame is ignored rather than stored, so a name that hasFrame() confirms has a frame
  // behind it.
  sfc()->addSpriteFrame(nullptr, "null");
  EXPECT_FALSE(sfc()->hasFrame("null"));
}

// Blanks may stand between the parts but not between a sign and its digits, so "- 1" is refused. A
// dot may lead or trail, as in ".5" and "4.", while exponents, nan and inf are not numbers here.
// The whole text must be used up: the last case is 13 valid characters plus a NUL, and its length
// of 14 gives it away.
TEST(RectStrings, StrictParsing) {
  struct Case {
    std::string text;
    bool ok;
    Rect r;
  } rects[] = {
      {"{{1,2},{3,4}}", true, Rect(1, 2, 3, 4)},
      {" { { 1 , 2 } , { 3 , 4 } } ", true, Rect(1, 2, 3, 4)},
      {"{{-1.5,+2},{0.25,4.}}", true, Rect(-1.5f, 2, 0.25f, 4)},
      {"{{.5,2},{3,4}}", true, Rect(0.5f, 2, 3, 4)},
      {"", false, {}},
      {"{{1,2},{3,4}", false, {}},
      {"{{1,2},{3,4}}}", false, {}},
      {"{{1,2},{3,4}} x", false, {}},
      {"{{1,2,3},{4,5}}", false, {}},
      {"{{1;2},{3,4}}", false, {}},
      {"{{a,2},{3,4}}", false, {}},
      {"{{1,2},{3,4e2}}", false, {}},
      {"{{- 1,2},{3,4}}", false, {}},
      {"{{+-1,2},{3,4}}", false, {}},
      {"{{1,2}{3,4}}", false, {}},
      {"{{nan,2},{3,4}}", false, {}},
      {"{{inf,2},{3,4}}", false, {}},
      {"{1,2}", false, {}},
      {std::string("{{1,2},{3,4}}\0", 14), false, {}},
  };
  for (const auto& c : rects) {
    // Starts from a rectangle that no case expects, so a parser that returned true without filling
    // it in would be caught.
    Rect r(9, 9, 9, 9);
    EXPECT_EQ(eng::parseRectString(c.text, r), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(r, c.r) << c.text;
    }
  }
  struct PCase {
    std::string text;
    bool ok;
    Vec2 p;
  } points[] = {
      {"{3,4}", true, Vec2(3, 4)}, {" {-3 , 0.5} ", true, Vec2(-3, 0.5f)},
      {"{3}", false, {}},          {"{3,4", false, {}},
      {"3,4", false, {}},          {"{{3,4}}", false, {}},
  };
  for (const auto& c : points) {
    Vec2 p(9, 9);
    EXPECT_EQ(eng::parsePointString(c.text, p), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(p, c.p) << c.text;
    }
  }
}

// ---- asset folders given relative to the working directory -------------------------------------

// The desktop game is started from the repository with "--assets build/assets": every name found
// through such a folder must be readable as found, and never be joined onto the folder again.
class RelativeRoot : public Pictures {
 protected:
  // The base set-up has to run first because it provides tempDir_. The old working directory is
  // noted before it is changed.
  void SetUp() override {
    Pictures::SetUp();
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directories(tempDir_ + "/elsewhere");
    std::filesystem::current_path(tempDir_);
  }
  void TearDown() override {
    // The working directory belongs to the whole process, so it is put back, or tests running
    // later would start inside this test's folder. Going back first also means that the base class
    // does not tear down while the process stands in there.
    std::filesystem::current_path(previous_);
    Pictures::TearDown();
  }
  eng::FileUtils* files() { return eng::FileUtils::getInstance(); }
  std::filesystem::path previous_;
};

TEST_F(RelativeRoot, FoldersAreTakenAgainstTheWorkingDirectoryOnceAndResultsResolveToThemselves) {
  const std::string full = writeAsset("sub/a.txt", "first");
  // All three spellings mean the same folder, tempDir_/assets: plain, with "./" and a trailing
  // slash, and by way of ".." from a sibling folder.
  const struct {
    const char* from;  // working directory below the test's folder
    const char* root;  // the search path as given
  } cases[] = {{"", "assets"}, {"", "./assets/"}, {"elsewhere", "../assets"}};
  for (const auto& c : cases) {
    std::filesystem::current_path(std::filesystem::path(tempDir_) / c.from);
    // The order of these steps is the point: the root is set in one working directory and used
    // from another. It must become absolute here, or "assets" would later be looked for under
    // elsewhere.
    files()->setSearchPaths({c.root});
    std::filesystem::current_path(tempDir_ + "/elsewhere");  // a later change of folder changes nothing
    ASSERT_EQ(files()->getSearchPaths(), std::vector<std::string>{tempDir_ + "/assets/"}) << c.root;
    const std::string found = files()->fullPathForFilename("sub/a.txt");
    EXPECT_EQ(found, full) << c.root;
    // A result passed in again must come back unchanged. Joined onto the root a second time, it
    // would name a path that does not exist.
    EXPECT_EQ(files()->fullPathForFilename(found), found) << c.root;
    EXPECT_EQ(files()->getContents(found).value_or(""), "first") << c.root;
  }
  // The process now stands in elsewhere, so the same kind of relative path resolves there. That
  // folder was never created, which shows that a search path is accepted without having to exist.
  files()->addSearchPath("assets/sub", true);
  EXPECT_EQ(files()->getSearchPaths().front(), tempDir_ + "/elsewhere/assets/sub/");
  files()->setWritablePath("data");
  EXPECT_EQ(files()->getWritablePath(), tempDir_ + "/elsewhere/data/");
  EXPECT_TRUE(std::filesystem::is_directory(tempDir_ + "/elsewhere/data"));
}

TEST_F(RelativeRoot, SheetsAndTheFontListLoadThroughARelativeRoot) {
  writePng("sheets/cats.png", 64, 64);
  writeAsset("sheets/cats.plist",
             sheetPlist(frameEntry("cat_a.png", "{{0,0},{32,32}}"),
                        "<key>metadata</key><dict><key>textureFileName</key><string>cats.png</string></dict>"));
  writePng("plain.png", 8, 8);
  writeAsset("plain.plist", sheetPlist(frameEntry("dot.png", "{{0,0},{8,8}}")));
  const std::string font = writeAsset("fonts/heiti.ttc", "not really a font");
  // Each line of the list maps a font name to a file. The name is not a file name itself, so
  // resolveFont() can find it only through this list, whereas own.ttf below is found directly on
  // the search path.
  writeAsset("fonts.txt", "黑体=" + font + "\n");
  // The contents do not matter, since resolving a font yields a path and does not open it as a
  // font.
  writeAsset("own.ttf", "not really a font either");
  files()->setSearchPaths({"assets"});

  ASSERT_TRUE(sfc()->addSpriteFramesWithFile("sheets/cats.plist"));
  ASSERT_TRUE(sfc()->addSpriteFramesWithFile("plain.plist"));
  EXPECT_EQ(sfc()->spriteFrameByName("cat_a.png")->texture->getPath(), tempDir_ + "/assets/sheets/cats.png");
  EXPECT_EQ(sfc()->spriteFrameByName("dot.png")->texture->getPath(), tempDir_ + "/assets/plain.png");
  EXPECT_TRUE(sfc()->isSheetLoaded("sheets/cats.plist"));
  EXPECT_EQ(eng::Label::resolveFont("黑体"), font);
  EXPECT_EQ(eng::Label::resolveFont("own.ttf"), tempDir_ + "/assets/own.ttf");
  // front() is evaluated only if the check fails, and then there is at least one line; on an empty
  // vector it would be undefined.
  EXPECT_TRUE(logged_.empty()) << logged_.front();
}

TEST_F(RelativeRoot, ASheetsPictureIsTheOneBesideTheListNotTheFirstOfThatName) {
  // The list lives in the second folder; the first holds another picture of the same name.
  std::filesystem::create_directories(tempDir_ + "/pack/sheets");
  writePng("sheets/cats.png", 16, 16);
  const std::string beside = tempDir_ + "/pack/sheets/cats.png";
  // A plain copy, so both pictures are 16 by 16 and the 8 by 8 frame fits either. Only the path
  // can tell which one was used.
  std::filesystem::copy_file(tempDir_ + "/assets/sheets/cats.png", beside);
  // writeAsset() works from the assets folder, so the leading ".." places the list in the second
  // folder, beside the copied picture.
  writeAsset("../pack/sheets/cats.plist",
             sheetPlist(frameEntry("cat_a.png", "{{0,0},{8,8}}"),
                        "<key>metadata</key><dict><key>textureFileName</key><string>cats.png</string></dict>"));
  // With assets first, a search for "sheets/cats.png" would find the wrong picture. The list
  // itself is found only in pack, and its picture has to be taken from the same place.
  files()->setSearchPaths({"assets", "pack"});
  ASSERT_TRUE(sfc()->addSpriteFramesWithFile("sheets/cats.plist"));
  EXPECT_EQ(sfc()->spriteFrameByName("cat_a.png")->texture->getPath(), beside);
}

}  // namespace
