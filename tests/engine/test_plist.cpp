// The property-list reader: what sheets, particle files and the settings store are read with.
#include <gtest/gtest.h>

#include <string>

#include "eng/Plist.h"

namespace {

using eng::parsePlist;
using eng::PlistValue;

// Puts a fragment inside the XML declaration, the DOCTYPE and the plist element, so that a case
// spells out just its own value. The fragment is not checked or altered: a test can pass two
// values, a stray key or a dict that never closes, and exactly that reaches the parser.
std::string wrap(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">" +
         body + "</plist>\n";
}

TEST(Plist, ReadsASheetShapedDocument) {
  std::string xml = wrap(R"(
  <!-- written by the asset generator -->
  <dict>
    <key>frames</key>
    <dict>
      <key>cat_1.png</key>
      <dict><key>frame</key><string>{{2,4},{64,32}}</string><key>rotated</key><false/></dict>
      <key>cat_2.png</key>
      <dict><key>frame</key><string>{{66,4},{64,32}}</string><key>rotated</key><false/></dict>
    </dict>
    <key>metadata</key>
    <dict>
      <key>format</key><integer>2</integer>
      <key>scale</key><real>1.5</real>
      <key>textureFileName</key><string>sheet.png</string>
      <key>premultiplied</key><true/>
      <key>list</key><array><integer>-3</integer><string/><array/><dict/></array>
    </dict>
  </dict>)");
  std::string err;
  // The result is tested before it is dereferenced, since a rejected document gives nothing to
  // look into. The second argument receives the reason and may be left out, as several tests here
  // do.
  auto v = parsePlist(xml, &err);
  ASSERT_TRUE(v) << err;
  ASSERT_TRUE(v->isDict());
  const PlistValue* frames = v->get("frames");
  ASSERT_TRUE(frames && frames->isDict());
  EXPECT_EQ(frames->dict()->size(), 2u);
  EXPECT_EQ(frames->get("cat_2.png")->get("frame")->asString(), "{{66,4},{64,32}}");
  EXPECT_FALSE(frames->get("cat_1.png")->get("rotated")->asBool());
  const PlistValue* meta = v->get("metadata");
  EXPECT_EQ(meta->get("format")->asInt(), 2);
  EXPECT_DOUBLE_EQ(meta->get("scale")->asDouble(), 1.5);
  EXPECT_EQ(meta->get("scale")->asString(), "1.5");
  EXPECT_EQ(meta->get("textureFileName")->asString(), "sheet.png");
  EXPECT_TRUE(meta->get("premultiplied")->asBool());
  // The pointer is asserted before it is followed, and the size before the indexes below, because
  // a failed ASSERT ends the test while a failed EXPECT would carry on into a bad access.
  const eng::PlistArray* list = meta->get("list")->array();
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 4u);
  EXPECT_EQ((*list)[0].asInt(), -3);
  // A self-closed element is a present value of its own type, not a missing one: <string/> is a
  // string holding no characters, and the array and dict after it keep their types as well.
  EXPECT_TRUE((*list)[1].isString());
  EXPECT_EQ((*list)[1].asString(), "");
  EXPECT_TRUE((*list)[2].isArray());
  EXPECT_TRUE((*list)[3].isDict());
  EXPECT_EQ(v->get("absent"), nullptr);
  EXPECT_EQ(frames->get("cat_1.png")->get("frame")->get("x"), nullptr);  // not a dict
}

// Keys and strings are not trimmed: the key keeps the blank on each side of a&b, and the string
// begins with its line break. Numeric references become UTF-8, so &#65; is the one byte A and
// &#x1F431; the four bytes F0 9F 90 B1. CDATA is taken literally, and its text joins what stands
// before and after it.
TEST(Plist, TextKeepsWhitespaceEntitiesAndUtf8) {
  auto v =
      parsePlist(wrap("<dict><key> a&amp;b </key><string>\n 黑体 &lt;&gt;&quot;&apos; &#65;&#x4e2d;&#x1F431;"
                      "<![CDATA[<raw & text>]]>line1\nline2</string></dict>"));
  ASSERT_TRUE(v);
  const PlistValue* s = v->get(" a&b ");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->asString(), "\n 黑体 <>\"' A中\xF0\x9F\x90\xB1<raw & text>line1\nline2");
}

TEST(Plist, AcceptsAByteOrderMarkAndABareRoot) {
  auto v = parsePlist("\xEF\xBB\xBF<dict><key>k</key><integer> 7 </integer></dict>");
  ASSERT_TRUE(v);
  // Numbers, unlike strings, may have blanks around their digits: " 7 " reads as 7.
  EXPECT_EQ(v->get("k")->asInt(), 7);
}

// Each value is read through accessors of other types too. Text gives its leading number, so
// "12.5px" is 12.5, and text without one gives 0, yet "YES" still counts as true. Numbers print in
// a plain form: +42 loses its sign and 1e3 becomes 1000. A boolean has no text and the number 0,
// even when it is true.
TEST(Plist, ScalarConversions) {
  struct Case {
    std::string body;
    std::string asString;
    double asDouble;
    bool asBool;
  } cases[] = {
      {"<string>12.5px</string>", "12.5px", 12.5, true},
      {"<string>YES</string>", "YES", 0, true},
      {"<string>abc</string>", "abc", 0, false},
      {"<integer>-9223372036854775808</integer>", "-9223372036854775808", -9223372036854775808.0, true},
      {"<integer>+42</integer>", "42", 42, true},
      {"<real>-0.25</real>", "-0.25", -0.25, true},
      {"<real>1e3</real>", "1000", 1000, true},
      {"<true/>", "", 0, true},
      {"<false></false>", "", 0, false},
  };
  for (const auto& c : cases) {
    std::string err;
    auto v = parsePlist(wrap(c.body), &err);
    ASSERT_TRUE(v) << c.body << ": " << err;
    EXPECT_EQ(v->asString(), c.asString) << c.body;
    EXPECT_DOUBLE_EQ(v->asDouble(), c.asDouble) << c.body;
    EXPECT_EQ(v->asBool(), c.asBool) << c.body;
  }
}

TEST(Plist, RejectsMalformedInputWithAReason) {
  // The intact document serves three times: with text appended as a bad case, cut at each length
  // below, and whole as the control that must parse.
  const std::string good = wrap("<dict><key>a</key><string>x</string></dict>");
  const std::string cases[] = {
      "",
      "   ",
      "not xml at all",
      "<plist version=\"1.0\"/>",
      "<plist></plist>",
      wrap("<dict><key>a</key></dict>"),             // key without a value
      wrap("<dict><string>x</string></dict>"),       // value without a key
      wrap("<dict><key>a</key><string>x</string>"),  // dict never closed
      wrap("<array><string>x</array>"),              // mismatched end tag
      wrap("<string>a &bogus; b</string>"),          // unknown entity
      wrap("<string>a & b</string>"),                // bare ampersand
      wrap("<string>&#xD800;</string>"),             // surrogate
      wrap("<string>&#x110000;</string>"),           // beyond Unicode
      wrap("<string>&#;</string>"),
      wrap("<string>&#99999999999999999999;</string>"),
      wrap("<integer>12abc</integer>"),
      wrap("<integer></integer>"),
      wrap("<integer/>"),
      wrap("<integer>99999999999999999999</integer>"),  // out of range
      wrap("<integer>--1</integer>"),
      wrap("<real>1.5.5</real>"),
      wrap("<real>1e999</real>"),
      wrap("<true>yes</true>"),
      wrap("<date>2027-01-01T00:00:00Z</date>"),  // not a type we read
      wrap("<key>a</key>"),
      wrap("<string>a</string><string>b</string>"),  // two roots
      wrap("<string>x<b>bold</b></string>"),
      "<!-- never closed <plist>",
      "<?xml version=\"1.0\"",
      "<!DOCTYPE plist [ <!ELEMENT x ANY> ",
      "<plist version=\"1.0>",
      "<plist version=1.0><string/></plist>",
      good + "trailing",
  };
  for (std::string input : cases) {
    std::string err;
    EXPECT_FALSE(parsePlist(input, &err)) << input;
    EXPECT_FALSE(err.empty()) << input;
  }
  // Every prefix of a good document is truncated, hence malformed (and must not read past its end).
  for (size_t n = 0; n < good.size() - 1; ++n) {
    EXPECT_FALSE(parsePlist(good.substr(0, n))) << n;
  }
  EXPECT_TRUE(parsePlist(good));
}

TEST(Plist, NestingIsBoundedNotRecursedWithoutLimit) {
  // Opens depth arrays inside each other and closes them all, so the text is well formed at any
  // depth and a refusal can come from the nesting alone: 200 levels must pass, 100000 must not.
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<array>";
    for (int i = 0; i < depth; ++i) s += "</array>";
    return s;
  };
  EXPECT_TRUE(parsePlist(wrap(nested(200))));
  std::string err;
  EXPECT_FALSE(parsePlist(wrap(nested(100000)), &err));
  // Checks the reason too, so that a refusal for some other cause does not pass for the depth
  // limit.
  EXPECT_NE(err.find("deep"), std::string::npos) << err;
  // Unclosed openers only: must fail on depth, not on the stack.
  std::string unclosed(200000, '<');
  unclosed += "dict>";  // appended, not operator+: GCC 12 misreads that temporary's bounds
  EXPECT_FALSE(parsePlist(unclosed));
  std::string opens;
  // Every key is followed by the next dict as its value, so no opener breaks the grammar before
  // the nesting gets too deep.
  for (int i = 0; i < 50000; ++i) opens += "<dict><key>k</key>";
  EXPECT_FALSE(parsePlist(opens));
}

// 9007199254740993 is 2^53 + 1, which a double would round to 2^53, so integers must not pass
// through one. Values beyond 64 bits stop at the nearest limit, nan gives 0, and fractions are cut
// toward zero: -2.9 becomes -2.
TEST(Plist, IntegersReadExactlyAndHugeNumbersSaturate) {
  struct Case {
    std::string body;
    long long asInt;
  } cases[] = {
      {"<integer>9007199254740993</integer>", 9007199254740993LL},  // not representable as a double
      {"<real>1e300</real>", 9223372036854775807LL},
      {"<real>-1e300</real>", -9223372036854775807LL - 1},
      {"<string>3333333333333333333333333333</string>", 9223372036854775807LL},
      {"<real>nan</real>", 0},
      {"<real>-2.9</real>", -2},
  };
  for (const auto& c : cases) {
    auto v = parsePlist(wrap(c.body));
    ASSERT_TRUE(v) << c.body;
    EXPECT_EQ(v->asInt(), c.asInt) << c.body;
  }
}

TEST(Plist, LastDuplicateKeyWins) {
  auto v = parsePlist(wrap("<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>"));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->get("a")->asInt(), 2);
}

}  // namespace
