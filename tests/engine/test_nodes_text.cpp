// TrueType labels: font names, sizes that follow the text and the box, wrapping (CJK included),
// alignment in the rendered pixels, and text that is not valid UTF-8.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NodeTestSupport.h"
#include "common/TextRasterizer.h"
#include "eng/Label.h"
#include "eng/Log.h"
#include "eng/Utf8.h"

using namespace eng;
using engtest::LoggedEngineFixture;

namespace {

// The CJK font the game's "黑体" maps to: the pack's mapping, else what fontconfig finds.
std::string cjkFontPath() {
  static const std::string found = [] {
    std::ifstream in(std::string(QUILLET_ASSET_DIR) + "/fonts.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("黑体=", 0) == 0) {
        std::string p = line.substr(std::string("黑体=").size());
        if (std::filesystem::exists(p)) return p;
      }
    }
    std::string out;
    if (FILE* f = popen("fc-match -f '%{file}' 'WenQuanYi Zen Hei' 2>/dev/null", "r")) {
      char buf[512];
      while (fgets(buf, sizeof buf, f)) out += buf;
      pclose(f);
    }
    return std::filesystem::exists(out) ? out : std::string();
  }();
  return found;
}

class LabelTest : public LoggedEngineFixture {
 protected:
  void mapFonts(const std::string& heiti) { writeAsset("fonts.txt", "# fonts\n黑体=" + heiti + "\nRound=round.ttf\n"); }
  void requireFont() {
    if (cjkFontPath().empty()) GTEST_SKIP() << "no CJK font installed";
    mapFonts(cjkFontPath());
  }
};

// ---- UTF-8 --------------------------------------------------------------------------------------

TEST(Utf8, MalformedSequencesBecomeReplacementCharacters) {
  const std::string R = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"abc", "abc"},
      {"开始游戏", "开始游戏"},
      {"\xFF"
       "a",
       R + "a"},
      {"a\xE5\xBC", "a" + R + R},           // truncated at the end
      {"\xC0\x80", R + R},                  // overlong NUL
      {"\xED\xA0\x80", R + R + R},          // a surrogate
      {"\xF4\x90\x80\x80", R + R + R + R},  // past U+10FFFF
      {"\xE5"
       "x\xBC",
       R + "x" + R},  // broken in the middle
      {R, R},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four bytes, valid
  };
  for (auto& c : cases) {
    EXPECT_EQ(sanitizeUtf8(c.in), c.out) << c.in;
  }
  EXPECT_EQ(utf8Length("开始a"), 3u);
}

// ---- font names ---------------------------------------------------------------------------------

TEST_F(LabelTest, FontNamesResolveThroughFontsTxtOrAsFiles) {
  mapFonts("/fonts/heiti.ttc");
  std::string own = writeAsset("fonts/own.ttf", "not really a font");
  captureLog();
  EXPECT_EQ(Label::resolveFont("黑体"), "/fonts/heiti.ttc");
  EXPECT_EQ(Label::resolveFont("Round"), "round.ttf");
  EXPECT_EQ(Label::resolveFont("fonts/own.ttf"), own);
  EXPECT_TRUE(logLines.empty());
  // An unknown name falls back to the CJK font, with one line however often it is asked for.
  EXPECT_EQ(Label::resolveFont("Marker Felt"), "/fonts/heiti.ttc");
  EXPECT_EQ(Label::resolveFont("Marker Felt"), "/fonts/heiti.ttc");
  EXPECT_EQ(Label::resolveFont("fonts/gone.ttf"), "/fonts/heiti.ttc");
  ASSERT_EQ(logLines.size(), 2u);
  EXPECT_NE(logLines[0].find("Marker Felt"), std::string::npos);
}

// ---- sizes without a font file (estimated) -------------------------------------------------------

TEST_F(LabelTest, WithoutTheFontFileSizesAreEstimatedFromTheCharacterCount) {
  mapFonts((std::filesystem::path(tempDir_) / "no-such-font.ttc").string());
  captureLog();
  const struct {
    std::string text;
    float size;
    Size box;
    Size want;
  } cases[] = {
      {"abc", 20, {}, {36, 20}},             // 3 x 20 x 0.6
      {"开始游戏", 30, {}, {72, 30}},        // characters, not bytes
      {"", 20, {}, {0, 20}},                 // an empty line keeps its height
      {"ab\ncdef", 10, {}, {24, 20}},        // the widest of two lines
      {"abcdef", 20, {30, 0}, {30, 60}},     // two characters a line, three lines
      {"ab cd", 10, {100, 0}, {100, 10}},    // the box width, the text's height
      {"abcdef", 20, {50, 200}, {50, 200}},  // a full box is the size
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto l = Label::create(c.text, "黑体", c.size, c.box, TextHAlign::Left);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getContentSize(), c.want);
  }
  int fontLines = 0;
  for (auto& l : logLines) fontLines += l.find("no-such-font") != std::string::npos;
  EXPECT_EQ(fontLines, 1);
}

TEST_F(LabelTest, LabelRendersAgainOnlyWhenItsTextOrLayoutChanges) {
  mapFonts("/nowhere/font.ttc");
  auto l = Label::create("12", "黑体", 20);
  EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
  auto first = l->getTexture();
  ASSERT_TRUE(first);
  l->setString("12");
  l->setColor({255, 0, 0});
  l->setOpacity(10);
  l->setHorizontalAlignment(TextHAlign::Left);
  l->setFontSize(20);
  EXPECT_EQ(l->getTexture(), first);

  l->setString("1234");
  EXPECT_NE(l->getTexture(), first);
  EXPECT_GT(l->getContentSize().width, first->getContentSize().width);
  auto second = l->getTexture();
  l->setFontSize(40);
  EXPECT_NE(l->getTexture(), second);
  EXPECT_EQ(l->getContentSize().height, 40);
  second = l->getTexture();
  l->setDimensions(Size(300, 0));
  EXPECT_NE(l->getTexture(), second);
  EXPECT_EQ(l->getContentSize().width, 300);
  second = l->getTexture();
  l->setVerticalAlignment(TextVAlign::Bottom);
  EXPECT_NE(l->getTexture(), second);
}

TEST_F(LabelTest, InvalidUtf8IsReplacedNotFatal) {
  mapFonts("/nowhere/font.ttc");
  // GBK bytes that slipped through unconverted.
  auto l = Label::create("\xBF\xAA\xCA\xBC", "黑体", 20);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->getString(), sanitizeUtf8("\xBF\xAA\xCA\xBC"));
  EXPECT_EQ(sanitizeUtf8(l->getString()), l->getString());
  EXPECT_EQ(l->getString().substr(0, 6), "\xEF\xBF\xBD\xEF\xBF\xBD");
  l->setString(std::string("ok\0\xFF", 4));
  EXPECT_EQ(l->getString().find('\xFF'), std::string::npos);
}

// ---- with the real CJK font ----------------------------------------------------------------------

TEST_F(LabelTest, ChineseLabelSizeGrowsWithTheTextAndFollowsTheBox) {
  requireFont();
  auto l = Label::create("开始", "黑体", 30);
  Size two = l->getContentSize();
  EXPECT_GT(two.width, 30);
  EXPECT_GE(two.height, 30);
  l->setString("开始游戏");
  EXPECT_NEAR(l->getContentSize().width, 2 * two.width, 2);
  EXPECT_EQ(l->getContentSize().height, two.height);

  // No spaces: the text breaks between characters to stay inside the box.
  const std::string ten = "一二三四五六七八九十";
  Size one = measureText(TextSpec{"一", cjkFontPath(), 30, {}, TextHAlign::Left, TextVAlign::Top});
  auto boxed = Label::create(ten, "黑体", 30, Size(one.width * 3.5f, 0), TextHAlign::Center);
  EXPECT_EQ(boxed->getContentSize().width, one.width * 3.5f);
  EXPECT_EQ(boxed->getContentSize().height, 4 * one.height);  // 3 + 3 + 3 + 1

  auto fixed = Label::create(ten, "黑体", 30, Size(200, 70), TextHAlign::Right, TextVAlign::Center);
  EXPECT_EQ(fixed->getContentSize(), Size(200, 70));
}

TEST_F(LabelTest, WordsWrapAtSpacesAndOverlongWordsAreCut) {
  requireFont();
  const std::string font = cjkFontPath();
  auto size = [&](const std::string& t, float boxW) {
    return measureText(TextSpec{t, font, 20, {boxW, 0}, TextHAlign::Left, TextVAlign::Top});
  };
  const float lineH = size("x", 0).height;
  const float helloWorld = size("hello world", 0).width;
  EXPECT_EQ(size("hello world again", helloWorld + 1).height, 2 * lineH);
  // A word never splits when the line can break at a space before it.
  EXPECT_EQ(size("hello worldwide", size("hello worldwid", 0).width).height, 2 * lineH);
  // A single word wider than the box is cut by characters rather than overflowing.
  const float third = size("abcdefghijklmnopqrstuvwxyz", 0).width / 3 + 1;
  EXPECT_GE(size("abcdefghijklmnopqrstuvwxyz", third).height, 3 * lineH);
  // A box narrower than any glyph still gives one glyph a line, and terminates.
  EXPECT_EQ(size("abc", 1).height, 3 * lineH);
}

TEST_F(LabelTest, PunctuationStaysWithTheWordsItBelongsTo) {
  requireFont();
  const std::string font = cjkFontPath();
  const float one = measureText(TextSpec{"一", font, 30, {}, TextHAlign::Left, TextVAlign::Top}).width;
  auto lines = [&](const std::string& t) {
    return wrapText(TextSpec{t, font, 30, {one * 3.5f, 0}, TextHAlign::Left, TextVAlign::Top});
  };
  struct Case {
    const char* text;
    std::vector<std::string> want;
  } cases[] = {
      {"一二三四五", {"一二三", "四五"}},          // characters alone break anywhere
      {"一二三，四五", {"一二", "三，四", "五"}},  // a comma never starts a line
      {"一二三。", {"一二", "三。"}},              // nor a full stop at the very end
      {"一二（三四）", {"一二", "（三", "四）"}},  // an opening bracket never ends one
      {"一二三！？四", {"一二", "三！？", "四"}},  // a run of closers moves as one
  };
  for (const Case& c : cases) EXPECT_EQ(lines(c.text), c.want) << c.text;
}

TEST_F(LabelTest, RenderedSurfaceIsWhiteTextAlignedInsideItsBox) {
  requireFont();
  TextSpec block{"游戏", cjkFontPath(), 32, {300, 200}, TextHAlign::Right, TextVAlign::Bottom};
  SDL_Surface* s = renderTextSurface(block);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
  Size measured = measureText(block);
  EXPECT_EQ(s->w, static_cast<int>(measured.width));
  EXPECT_EQ(s->h, static_cast<int>(measured.height));
  int minX = s->w, maxX = -1, minY = s->h, maxY = -1;
  bool allWhite = true;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      const Uint8* px = row + x * 4;
      if (px[3] == 0) continue;
      if (px[0] != 255 || px[1] != 255 || px[2] != 255) allWhite = false;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  SDL_FreeSurface(s);
  ASSERT_GE(maxX, 0) << "no ink at all";
  EXPECT_TRUE(allWhite);
  // Right and bottom alignment: the ink is in the lower right corner of the box.
  EXPECT_GT(minX, 300 - 2 * 40);
  EXPECT_GT(maxX, 300 - 8);
  EXPECT_GT(minY, 200 - 50);

  block.hAlign = TextHAlign::Left;
  block.vAlign = TextVAlign::Top;
  s = renderTextSurface(block);
  ASSERT_TRUE(s);
  int firstInkX = s->w;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < s->w; ++x)
      if ((static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x * 4 + 3]) firstInkX = std::min(firstInkX, x);
  SDL_FreeSurface(s);
  EXPECT_LT(firstInkX, 10);
}

TEST_F(LabelTest, MissingFontRendersATransparentBlockOfTheEstimatedSize) {
  TextSpec block{"abcd", "/nowhere/font.ttf", 10, {}, TextHAlign::Left, TextVAlign::Top};
  SDL_Surface* s = renderTextSurface(block);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->w, 24);
  EXPECT_EQ(s->h, 10);
  bool clear = true;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) clear &= (static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x * 4 + 3] == 0;
  EXPECT_TRUE(clear);
  SDL_FreeSurface(s);
}

}  // namespace
