// The shared text, time and layout helpers: the exact results every parser and screen relies on.
#include <gtest/gtest.h>

#include <string>

#include "AppHarness.h"
#include "Base/GameUtils.h"
#include "Base/VisibleRect.h"
#include "eng/Clock.h"
#include "eng/Sprite.h"
#include "headless/HeadlessBackend.h"

TEST(Split, CountsAndPieces) {
  struct Case {
    std::string text;
    char sep;
    int count;
    std::vector<std::string> pieces;
  } cases[] = {
      {"", '$', 0, {""}},
      {"a", '$', 1, {"a", ""}},
      {"a$", '$', 2, {"a", "", ""}},
      {"a$$b", '$', 3, {"a", "", "b"}},
      {"$", '$', 2, {"", ""}},
      {"1%2%3", '%', 3, {"1", "2", "3", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetCount(c.text, c.sep), c.count) << c.text;
    for (size_t i = 0; i < c.pieces.size(); ++i)
      EXPECT_EQ(GetStrByIndex(c.text, static_cast<int>(i), c.sep), c.pieces[i]) << c.text << " #" << i;
  }
  // Out-of-range indexes read empty instead of reaching past the table.
  EXPECT_EQ(GetStrByIndex("a$b", -1, '$'), "");
  EXPECT_EQ(GetStrByIndex("a$b", kSplitSlots, '$'), "");
}

TEST(Split, TheCacheFollowsTheTextAndTheSeparator) {
  EXPECT_EQ(GetStrByIndex("a$b&c", 1, '$'), "b&c");
  EXPECT_EQ(GetStrByIndex("a$b&c", 1, '&'), "c");
  EXPECT_EQ(GetStrByIndex("x$y", 1, '$'), "y");  // a new text clears the old pieces
  EXPECT_EQ(GetStrByIndex("x$y", 2, '$'), "");
}

TEST(Split, TableLimitsHold) {
  // More pieces than slots: the first 20000 are read, the rest are dropped.
  std::string many;
  for (int i = 0; i < kSplitSlots + 50; ++i) many += std::to_string(i) + "$";
  EXPECT_EQ(GetStrByIndex(many, kSplitSlots - 1, '$'), std::to_string(kSplitSlots - 1));
  EXPECT_EQ(GetStrByIndex(many, kSplitSlots, '$'), "");
  // An over-long piece goes on in the next slot.
  std::string longPiece(kSplitPieceMax + 5, 'x');
  EXPECT_EQ(GetStrByIndex(longPiece + "$z", 0, '$').size(), kSplitPieceMax);
  EXPECT_EQ(GetStrByIndex(longPiece + "$z", 1, '$'), "xxxxx");
  EXPECT_EQ(GetStrByIndex(longPiece + "$z", 2, '$'), "z");
}

TEST(Split, HundredThousandSeparatorsStayFast) {
  std::string seps(100000, '&');
  // (<chrono> cannot be used here: its micro sign has no GBK form.)
  eng::RealClock clock;
  double start = clock.monotonicSeconds();
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(GetStrByIndex(seps, i, '&'), "");
  EXPECT_EQ(GetStrByValue(seps, "img", '&'), "0");
  EXPECT_EQ(GetAllStr(seps, '&').size(), static_cast<size_t>(kSplitSlots));
  EXPECT_LT(clock.monotonicSeconds() - start, 2.0);
}

TEST(Split, NamedValues) {
  EXPECT_EQ(GetStrByValue("a=1&img=3", "img", '&'), "3");
  EXPECT_EQ(GetStrByValue("a=1&img=3", "pic", '&'), "0");
  EXPECT_EQ(GetStrByValue("img=", "img", '&'), "");
  EXPECT_EQ(GetStrByValue("img", "img", '&'), "");
  // The match is on the name's bytes only: the first piece that starts with them wins, and one
  // character after the name is skipped, whatever it is.
  EXPECT_EQ(GetStrByValue("imgs=5&img=3", "img", '&'), "=5");
  EXPECT_EQ(GetStrByValue("", "img", '&'), "0");
}

TEST(Texts, TimeAndCommas) {
  EXPECT_EQ(getSecondsToTime(65), "1:05");
  EXPECT_EQ(getSecondsToTime(600), "10:00");
  EXPECT_EQ(getSecondsToTime(9), "0:09");
  EXPECT_EQ(getSecondsToTime(70), "1:10");
  struct {
    const char* in;
    const char* out;
  } commas[] = {
      {"", ""}, {"7", "7"}, {"123", "123"}, {"1234", "1,234"}, {"123456", "123,456"}, {"1234567", "1,234,567"}};
  for (auto& c : commas) {
    EXPECT_EQ(strAddComma(c.in), c.out);
    EXPECT_EQ(strDeleteComma(strAddComma(c.in)), c.in);
  }
}

TEST(Texts, GbkToUtf8) {
  EXPECT_EQ(a2u("开始游戏"), reinterpret_cast<const char*>(u8"开始游戏"));
  EXPECT_EQ(a2u("abc"), "abc");
  EXPECT_EQ(a2u(""), "");
  EXPECT_EQ(a2u(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(a2u("\x81\x20"), "");  // a lead byte without its trail byte
  EXPECT_EQ(a2u("ok\xff"), "");
  char out[4];
  EXPECT_EQ(code_convert("NOT-A-CHARSET", "UTF-8", "a", 1, out, sizeof out), -1);
}

TEST(Files, ExistenceNeedsAReadableFile) {
  EXPECT_FALSE(isFileExist(nullptr));
  EXPECT_FALSE(isFileExist(""));
  EXPECT_FALSE(isFileExist("/no/such/file.png"));
  AppHarness app;
  std::string path = app.dataDir() + "/x.txt";
  FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(isFileExist(path.c_str()));
}

TEST(Clock, TimeHourAndRandomComeFromTheEngineClock) {
  AppHarness::Options o;
  o.startEpochSeconds = 1798812000;  // 2027-01-01 14:00 UTC
  AppHarness app(o);
  EXPECT_EQ(getNowTimeSecond(), 1798812000);
  EXPECT_EQ(getHourTime(), 14);
  app.backend().virtualClock().setEpochMicros(1798837200LL * 1000000);  // 21:00
  EXPECT_EQ(getHourTime(), 21);
  // Re-seeded from the clock's milliseconds: within one millisecond two calls agree.
  int a = getRandNums(1000), b = getRandNums(1000);
  EXPECT_EQ(a, b);
  srand48(1798837200LL * 1000);
  EXPECT_EQ(a, static_cast<int>(lrand48() % 1000));
  EXPECT_EQ(getRandNums(0), 0);
  for (int i = 0; i < 50; ++i) {
    app.frame();
    int r = getRandNums(3);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 3);
  }
}

TEST(Layout, NineSliceCellsAndVisibleRect) {
  AppHarness app;
  auto node = PictureZoom9("jiugong/diban.png", eng::Size(600, 400));
  ASSERT_EQ(node->getChildrenCount(), 9u);
  EXPECT_EQ(node->getContentSize(), eng::Size(600, 400));
  auto* first = dynamic_cast<eng::Sprite*>(node->getChildren()[0].get());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->getTexture(), nullptr);
  float a = first->getTexture()->getPixelsWide() / 3.0f, b = first->getTexture()->getPixelsHigh() / 3.0f;
  // Top-left corner: unscaled, from the picture's top row.
  EXPECT_EQ(first->getPosition(), eng::Vec2(a / 2, 400 - b / 2));
  EXPECT_FLOAT_EQ(first->getTextureRect().origin.y, 0);
  // Centre: stretched both ways to fill what the borders leave.
  auto* centre = dynamic_cast<eng::Sprite*>(node->getChildren()[8].get());
  EXPECT_EQ(centre->getPosition(), eng::Vec2(300, 200));
  EXPECT_FLOAT_EQ(centre->getScaleX(), (600 - 2 * a) / a);
  EXPECT_FLOAT_EQ(centre->getScaleY(), (400 - 2 * b) / b);
  EXPECT_EQ(PictureZoom9("no-such-picture.png", eng::Size(10, 10))->getChildrenCount(), 0u);

  VisibleRect::reset();
  EXPECT_EQ(VisibleRect::center(), eng::Vec2(360, 640));
  EXPECT_EQ(VisibleRect::leftTop(), eng::Vec2(0, 1280));
  EXPECT_EQ(VisibleRect::right(), eng::Vec2(720, 640));
  EXPECT_EQ(VisibleRect::bottom(), eng::Vec2(360, 0));
}
