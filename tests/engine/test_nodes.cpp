// Drawable nodes on the headless backend: their sizes, anchors and bounding boxes, and exactly
// what each one hands the renderer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NodeTestSupport.h"
#include "eng/ClippingNode.h"
#include "eng/LabelAtlas.h"
#include "eng/LayerColor.h"
#include "eng/Log.h"
#include "eng/ProgressTimer.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"

using namespace eng;
using engtest::LoggedEngineFixture;

namespace {

// Keeps every call, so a test can check what a node drew and in which order.
class Recorder : public Renderer {
 public:
  // One renderer call. Which fields are filled depends on `kind`; the others keep their defaults.
  // Corners run bottom left, bottom right, top right, top left, in world coordinates.
  struct Call {
    std::string kind;  // "tex", "color", "tri", "push", "pop"
    std::string path;
    Rect src;
    Vec2 c[4];
    Color4B color;
    Rect clip;
    size_t vertices = 0;
  };
  std::vector<Call> calls;

  // The corners are copied one by one because an array parameter is really a pointer, and the
  // recorded call has to outlive the caller's array.
  void drawTexture(const Texture& tex, const Rect& src, const Vec2 corners[4], Color4B tint) override {
    Call k{"tex", tex.getPath(), src, {corners[0], corners[1], corners[2], corners[3]}, tint, {}, 0};
    calls.push_back(k);
  }
  void drawColor(const Vec2 corners[4], Color4B color) override {
    calls.push_back({"color", "", {}, {corners[0], corners[1], corners[2], corners[3]}, color, {}, 0});
  }
  // `tex` may be null for untextured triangles, which leaves the path empty. Of the vertices only
  // their number is kept.
  void drawTriangles(const Texture* tex, const std::vector<Vertex>& v) override {
    calls.push_back({"tri", tex ? tex->getPath() : "", {}, {}, {}, {}, v.size()});
  }
  void pushClip(const Rect& r) override { calls.push_back({"push", "", {}, {}, {}, r, 0}); }
  void popClip() override { calls.push_back({"pop", "", {}, {}, {}, {}, 0}); }

  // Reduces the record to the kinds in call order, so a whole draw sequence can be compared in one
  // line.
  std::vector<std::string> kinds() const {
    std::vector<std::string> k;
    for (auto& c : calls) k.push_back(c.kind);
    return k;
  }
  // Visits `n` as the root with a default context, so the node's own position and scale are the
  // first to count. A parent that the node hangs under is not applied.
  static Recorder draw(Node& n) {
    Recorder r;
    n.visit(r, DrawContext{});
    return r;
  }
};

// The tolerance of 1e-3 absorbs float rounding from scaling and rotating; `what` names the corner
// when a check fails.
void expectNear(Vec2 got, Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

void expectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.origin.x, want.origin.x, 1e-3);
  EXPECT_NEAR(got.origin.y, want.origin.y, 1e-3);
  EXPECT_NEAR(got.size.width, want.size.width, 1e-3);
  EXPECT_NEAR(got.size.height, want.size.height, 1e-3);
}

class NodesTest : public LoggedEngineFixture {
 protected:
  // A sheet "sheet.plist" over a 64 x 32 picture with two frames.
  void writeSheet() {
    writePng("sheet.png", 64, 32);
    // Each frame string reads {{x,y},{width,height}}, with y counted down from the top of the
    // picture. So b.png covers x 20 to 60 and y 4 to 20 of the sheet.
    writeAsset("sheet.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>frames</key><dict>
    <key>a.png</key><dict><key>frame</key><string>{{0,0},{20,30}}</string></dict>
    <key>b.png</key><dict><key>frame</key><string>{{20,4},{40,16}}</string></dict>
  </dict>
  <key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></dict>
</dict></plist>)");
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
  }
};

// ---- Sprite -----------------------------------------------------------------------------------

TEST_F(NodesTest, SpriteFromFileTakesThePictureSizeAndCentresOnItsPosition) {
  writePng("cat.png", 40, 20);
  auto s = Sprite::create("cat.png");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->getContentSize(), Size(40, 20));
  EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));
  EXPECT_EQ(s->getPictureName(), "cat.png");
  s->setPosition(100, 200);
  // With the anchor in the middle the box starts half a size before the position: 100 - 20 = 80
  // and 200 - 10 = 190.
  expectRect(s->boundingBox(), Rect(80, 190, 40, 20));
  s->setScale(2);
  // Scaling works around the anchor, so the box grows to 80 x 40 and its corner moves to 100 - 40
  // = 60 and 200 - 20 = 180, while the centre stays.
  expectRect(s->boundingBox(), Rect(60, 180, 80, 40));

  // With a rectangle the sprite takes the size of that part, not of the 40 x 20 picture.
  auto part = Sprite::create("cat.png", Rect(10, 5, 8, 6));
  EXPECT_EQ(part->getContentSize(), Size(8, 6));
  EXPECT_EQ(part->getTextureRect(), Rect(10, 5, 8, 6));
}

TEST_F(NodesTest, SpriteFromSheetFrameAndFallbackToTheFileOfThatName) {
  writeSheet();
  // Not listed in the sheet, so asking for it by frame name has to fall back to the file.
  writePng("loose.png", 12, 14);
  auto a = Sprite::createWithSpriteFrameName("b.png");
  EXPECT_EQ(a->getContentSize(), Size(40, 16));
  EXPECT_EQ(a->getTextureRect(), Rect(20, 4, 40, 16));
  ASSERT_TRUE(a->getTexture());
  // The texture is the whole 64 x 32 sheet. Only the texture rectangle picks out the frame.
  EXPECT_EQ(a->getTexture()->getContentSize(), Size(64, 32));

  auto loose = Sprite::createWithSpriteFrameName("loose.png");
  EXPECT_EQ(loose->getContentSize(), Size(12, 14));

  // Switching frames follows the new rectangle; the displayed frame is recognised.
  a->setSpriteFrame("a.png");
  EXPECT_EQ(a->getContentSize(), Size(20, 30));
  EXPECT_TRUE(a->isFrameDisplayed(SpriteFrameCache::getInstance()->spriteFrameByName("a.png")));
  EXPECT_FALSE(a->isFrameDisplayed(SpriteFrameCache::getInstance()->spriteFrameByName("b.png")));
}

TEST_F(NodesTest, MissingPictureGivesAnEmptySpriteAndOneLogLine) {
  // Capture starts before the first create, so that the line it logs is counted.
  captureLog();
  auto s1 = Sprite::create("nowhere.png");
  // Asks for the same file again: the failure must be remembered and not logged a second time.
  auto s2 = Sprite::create("nowhere.png");
  auto s3 = Sprite::createWithSpriteFrameName("nowhere_frame.png");
  ASSERT_TRUE(s1);
  ASSERT_TRUE(s2);
  ASSERT_TRUE(s3);
  EXPECT_EQ(s1->getContentSize(), Size());
  EXPECT_EQ(s3->getContentSize(), Size());
  EXPECT_FALSE(s1->getTexture());
  EXPECT_TRUE(Recorder::draw(*s1).calls.empty());
  int aboutFile = 0, aboutFrame = 0;
  for (auto& l : logLines) {
    // Each comparison adds 0 or 1. "nowhere.png" is not a part of "nowhere_frame.png", so the two
    // counts don't mix.
    aboutFile += l.find("nowhere.png") != std::string::npos;
    aboutFrame += l.find("nowhere_frame.png") != std::string::npos;
  }
  EXPECT_EQ(aboutFile, 1);
  EXPECT_EQ(aboutFrame, 1);
  // An empty sprite still works as a parent.
  s1->addChild(Node::create());
  EXPECT_EQ(s1->getChildrenCount(), 1u);
}

TEST_F(NodesTest, SpriteDrawsOneQuadWithItsWorldTransformAndTint) {
  writePng("cat.png", 40, 20);
  auto parent = Node::create();
  parent->setPosition(100, 100);
  parent->setScale(2);
  auto s = Sprite::create("cat.png", Rect(0, 0, 40, 20));
  s->setPosition(10, 0);
  s->setColor({255, 0, 128});
  s->setOpacity(100);
  parent->addChild(s);

  auto rec = Recorder::draw(*parent);
  // The parent is a plain node and draws nothing itself, so the one call comes from the sprite.
  ASSERT_EQ(rec.calls.size(), 1u);
  auto& q = rec.calls[0];
  EXPECT_EQ(q.kind, "tex");
  EXPECT_NE(q.path.find("cat.png"), std::string::npos);
  EXPECT_EQ(q.src, Rect(0, 0, 40, 20));
  // Sprite centre at parent (10, 0) -> world (120, 100); half extents doubled: 40 x 20.
  expectNear(q.c[0], {80, 80}, "bottom left");
  expectNear(q.c[1], {160, 80}, "bottom right");
  expectNear(q.c[2], {160, 120}, "top right");
  expectNear(q.c[3], {80, 120}, "top left");
  // The colour comes from setColor and the alpha from setOpacity, joined into one tint.
  EXPECT_EQ(q.color, (Color4B{255, 0, 128, 100}));

  // A quarter turn clockwise: the picture's bottom left goes to the top left on screen.
  s->setRotation(90);
  rec = Recorder::draw(*parent);
  // From the centre (120, 100) the bottom left corner lies at (-40, -20). A clockwise quarter turn
  // maps (x, y) to (y, -x), which gives (-20, 40) and so (100, 140).
  expectNear(rec.calls[0].c[0], {100, 140}, "rotated bottom left");
  expectNear(rec.calls[0].c[2], {140, 60}, "rotated top right");

  // A flipped picture hands the renderer its corners mirrored.
  s->setRotation(0);
  // Corner 0 still stands for the left bottom of the picture but now lands on the right side, at x
  // 160. The quad covers the same area, so only the corner order tells the flip.
  s->setFlipX(true);
  rec = Recorder::draw(*parent);
  expectNear(rec.calls[0].c[0], {160, 80}, "flipped x");
  expectNear(rec.calls[0].c[3], {160, 120}, "flipped x top");
  s->setFlipX(false);
  s->setFlipY(true);
  rec = Recorder::draw(*parent);
  expectNear(rec.calls[0].c[0], {80, 120}, "flipped y");

  // Hiding the sprite must leave no call at all, not a quad with zero alpha.
  s->setVisible(false);
  EXPECT_TRUE(Recorder::draw(*parent).calls.empty());
}

// ---- Scale9Sprite -------------------------------------------------------------------------------

TEST_F(NodesTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
  writePng("frame.png", 30, 60);
  auto s9 = Scale9Sprite::create("frame.png");
  ASSERT_TRUE(s9);
  EXPECT_EQ(s9->getContentSize(), Size(30, 60));
  // Without given insets the borders are a third of the picture on each side: 30 / 3 = 10 across
  // and 60 / 3 = 20 up.
  EXPECT_EQ(s9->getCapInsets(), Rect(10, 20, 10, 20));  // the middle third
  s9->setAnchorPoint({0, 0});
  s9->setPreferredSize(Size(100, 200));
  EXPECT_EQ(s9->getContentSize(), Size(100, 200));
  expectRect(s9->boundingBox(), Rect(0, 0, 100, 200));

  auto rec = Recorder::draw(*s9);
  ASSERT_EQ(rec.calls.size(), 9u);
  // Rows bottom up, columns left to right: node quads and the source slices they show.
  const float nx[4] = {0, 10, 90, 100}, ny[4] = {0, 20, 180, 200};
  const float sx[4] = {0, 10, 20, 30}, syTopDown[4] = {0, 20, 40, 60};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      auto& q = rec.calls[static_cast<size_t>(row * 3 + col)];
      SCOPED_TRACE("row " + std::to_string(row) + " col " + std::to_string(col));
      expectNear(q.c[0], {nx[col], ny[row]}, "bottom left");
      expectNear(q.c[2], {nx[col + 1], ny[row + 1]}, "top right");
      // Nodes count rows from the bottom and textures from the top, so row 0 takes the source
      // slice at 40 and row 2 the one at 0. Each slice is 20 high.
      expectRect(q.src, Rect(sx[col], syTopDown[2 - row], sx[col + 1] - sx[col], 20));
    }
  }
}

TEST_F(NodesTest, NineSliceWithInsetsFromASheetFrameAndTooSmallASize) {
  writeSheet();
  // Frame b.png is 40 x 16 at (20, 4) of the sheet; the middle is x 5..35, y 4..12 of the frame.
  auto s9 = Scale9Sprite::createWithSpriteFrameName("b.png", Rect(5, 4, 30, 8));
  s9->setAnchorPoint({0, 0});
  // The borders are scaled by 8 / 10 to fit, so 5 becomes 4. The height has room, so the 4-point
  // borders stay and the middle takes 92.
  s9->setContentSize(Size(8, 100));  // narrower than both borders (5 + 5)
  auto rec = Recorder::draw(*s9);
  // The middle column vanishes; the borders shrink to 4 points each.
  ASSERT_EQ(rec.calls.size(), 6u);
  expectNear(rec.calls[0].c[0], {0, 0}, "first");
  expectNear(rec.calls[0].c[2], {4, 4}, "bottom left corner");
  // The source keeps its full 5 x 4 although it is drawn 4 wide: the corner is squeezed, not
  // cropped. Its bottom row starts at 4 + 12 = 16 in the sheet.
  expectRect(rec.calls[0].src, Rect(20, 16, 5, 4));
  // The second call is already the right column, since slices without width are skipped. Its
  // source starts at 20 + 35 = 55.
  expectNear(rec.calls[1].c[0], {4, 0}, "bottom right corner");
  expectRect(rec.calls[1].src, Rect(55, 16, 5, 4));
  expectNear(rec.calls[5].c[2], {8, 100}, "top right corner");

  // Started only here, so the single line expected below belongs to none9.png.
  captureLog();
  auto missing = Scale9Sprite::create("none9.png");
  ASSERT_TRUE(missing);
  missing->setPreferredSize(Size(50, 50));
  // The size that was set holds without a picture, so a layout built around the node doesn't
  // collapse.
  EXPECT_EQ(missing->getContentSize(), Size(50, 50));
  EXPECT_TRUE(Recorder::draw(*missing).calls.empty());
  EXPECT_EQ(logLines.size(), 1u);
}

// ---- LabelAtlas ---------------------------------------------------------------------------------

TEST_F(NodesTest, GlyphAtlasContentSizeIsCharactersTimesGlyphWidthByGlyphHeight) {
  writePng("sz4.png", 230, 35);  // '0'..'9', 23 x 35
  // `first` is the character of the leftmost glyph in the picture; `w` and `h` are the cell size
  // the caller gives, which need not match the file.
  struct Case {
    const char* text;
    const char* file;
    int w, h;
    char first;
    Size want;
  };
  const Case cases[] = {
      {"1234", "sz4.png", 23, 35, '0', {92, 35}},
      {"", "sz4.png", 23, 35, '0', {0, 35}},
      {"12,345", "sz4.png", 28, 37, ',', {168, 37}},
      {"7", "missing_atlas.png", 21, 30, '/', {21, 30}},  // the size holds without the picture
      {"99/99", "missing_atlas.png", 14, 20, '0', {70, 20}},
  };
  // The width is the character count times the cell width: "12,345" has 6 characters, so 6 * 28 =
  // 168. An empty text is 0 wide but keeps the height of a line.
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto l = LabelAtlas::create(c.text, c.file, c.w, c.h, c.first);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->getContentSize(), c.want);
  }
  auto l = LabelAtlas::create("1", "sz4.png", 23, 35, '0');
  EXPECT_EQ(l->getAnchorPoint(), Vec2(0, 0));
  l->setString("100");
  // A new string resizes the label at once: 3 * 23 = 69.
  EXPECT_EQ(l->getContentSize(), Size(69, 35));
  EXPECT_EQ(l->getString(), "100");
}

TEST_F(NodesTest, GlyphAtlasDrawsOneQuadPerKnownCharacterFromTheRow) {
  writePng("digits.png", 100, 20);  // ten glyphs of 10 x 20 from '0'
  // Mixes two known digits with two characters outside the row, to show that a slot without a
  // glyph still moves the next one along.
  auto l = LabelAtlas::create("3x9:", "digits.png", 10, 20, '0');
  l->setPosition(5, 7);
  auto rec = Recorder::draw(*l);
  // 'x' is past the row and ':' is just beyond '9': both take their width but draw nothing.
  ASSERT_EQ(rec.calls.size(), 2u);
  // The glyph index is the character minus the first one: '3' - '0' = 3, so the source starts at 3
  // * 10 = 30.
  EXPECT_EQ(rec.calls[0].src, Rect(30, 0, 10, 20));
  expectNear(rec.calls[0].c[0], {5, 7}, "'3'");
  EXPECT_EQ(rec.calls[1].src, Rect(90, 0, 10, 20));
  // Two slots of 10 come before it, so x is 5 + 2 * 10 = 25.
  expectNear(rec.calls[1].c[0], {25, 7}, "'9' in the third slot");
  expectNear(rec.calls[1].c[2], {35, 27}, "'9' top right");
  // All four characters count towards the width, drawn or not.
  EXPECT_EQ(l->getContentSize(), Size(40, 20));

  // '+' is code 43 and '0' is 48, so the index is -5. Checking only the upper end of the row would
  // let it through.
  auto below = LabelAtlas::create("+", "digits.png", 10, 20, '0');  // before the first glyph
  EXPECT_TRUE(Recorder::draw(*below).calls.empty());
}

// ---- LayerColor ---------------------------------------------------------------------------------

TEST_F(NodesTest, ColourLayerCoversItsSizeInItsColour) {
  auto dim = LayerColor::create(Color4B{0, 0, 0, 140});
  ASSERT_TRUE(dim);
  // Made without a size, a layer gets 720 x 1280.
  EXPECT_EQ(dim->getContentSize(), Size(720, 1280));
  EXPECT_EQ(dim->getOpacity(), 140);

  auto panel = LayerColor::create(Color4B{10, 20, 30, 200}, 300, 100);
  panel->setPosition(50, 60);  // a layer sits by its lower left corner
  expectRect(panel->boundingBox(), Rect(50, 60, 300, 100));
  auto rec = Recorder::draw(*panel);
  ASSERT_EQ(rec.kinds(), std::vector<std::string>{"color"});
  expectNear(rec.calls[0].c[0], {50, 60}, "bottom left");
  expectNear(rec.calls[0].c[2], {350, 160}, "top right");
  EXPECT_EQ(rec.calls[0].color, (Color4B{10, 20, 30, 200}));

  panel->changeWidth(10);
  panel->changeHeight(20);
  EXPECT_EQ(panel->getContentSize(), Size(10, 20));
  // A fully transparent layer is skipped altogether, so it costs the renderer no call.
  panel->setOpacity(0);
  EXPECT_TRUE(Recorder::draw(*panel).calls.empty());
}

// ---- ProgressTimer ------------------------------------------------------------------------------

TEST_F(NodesTest, ProgressBarFromTheLeftShowsTheLeftPartOfThePicture) {
  writePng("bar.png", 200, 20);
  auto bar = ProgressTimer::create(Sprite::create("bar.png"));
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->getContentSize(), Size(200, 20));
  EXPECT_EQ(bar->getType(), ProgressType::Bar);
  // The midpoint is the place the bar grows from, as a fraction of its size: x 0 is the left edge.
  bar->setMidpoint({0, 0.5f});
  // The change rate says which direction follows the percentage. Here the width does and the
  // height stays full.
  bar->setBarChangeRate({1, 0});
  bar->setAnchorPoint({0, 0});

  EXPECT_EQ(bar->getPercentage(), 0);
  EXPECT_TRUE(Recorder::draw(*bar).calls.empty());  // empty draws nothing

  // Values outside 0 to 100 are clamped and fractions are kept, so 12.5 is read back unchanged.
  const struct { float set, read; } clampCases[] = {{50, 50}, {-5, 0}, {150, 100}, {12.5f, 12.5f}};
  for (auto& c : clampCases) {
    bar->setPercentage(c.set);
    EXPECT_FLOAT_EQ(bar->getPercentage(), c.read);
  }

  bar->setPercentage(25);
  // A quarter of 200 is 50. The picture is cropped to that width, not squeezed into it, as the
  // matching source rectangle shows.
  expectRect(bar->visibleRect(), Rect(0, 0, 50, 20));
  auto rec = Recorder::draw(*bar);
  ASSERT_EQ(rec.calls.size(), 1u);
  expectRect(rec.calls[0].src, Rect(0, 0, 50, 20));
  expectNear(rec.calls[0].c[0], {0, 0}, "bottom left");
  expectNear(rec.calls[0].c[2], {50, 20}, "top right");

  bar->setPercentage(100);
  expectRect(Recorder::draw(*bar).calls[0].src, Rect(0, 0, 200, 20));
}

TEST_F(NodesTest, ProgressBarFromTheBottomShowsTheLowerPartOfThePicture) {
  writePng("pet.png", 40, 100);
  auto pet = ProgressTimer::create(Sprite::create("pet.png"));
  // The fixed place is now the bottom edge, so the bar fills upwards.
  pet->setMidpoint({0.5f, 0});
  pet->setBarChangeRate({0, 1});
  pet->setAnchorPoint({0.5f, 0});
  pet->setPosition(100, 300);
  pet->setPercentage(30);
  // In node coordinates y counts up from the bottom, so the visible part starts at 0. In the
  // texture the same part starts at 100 - 30 = 70.
  expectRect(pet->visibleRect(), Rect(0, 0, 40, 30));
  auto rec = Recorder::draw(*pet);
  ASSERT_EQ(rec.calls.size(), 1u);
  // The lower 30 % of the picture: texture rows 70..100 (rows count from the top).
  expectRect(rec.calls[0].src, Rect(0, 70, 40, 30));
  // The anchor is at the bottom centre, so the 40 wide bar starts at 100 - 20 = 80.
  expectNear(rec.calls[0].c[0], {80, 300}, "bottom left");
  expectNear(rec.calls[0].c[2], {120, 330}, "top right");
  expectRect(pet->boundingBox(), Rect(80, 300, 40, 100));  // the whole picture, full or not
}

TEST_F(NodesTest, ProgressBarCarriesTheTintOfBarAndSprite) {
  writePng("bar.png", 100, 10);
  auto sprite = Sprite::create("bar.png");
  // Opacity is set on the sprite and colour on the bar, so the result shows that both reach the
  // tint.
  sprite->setOpacity(128);
  auto bar = ProgressTimer::create(sprite);
  bar->setColor({255, 0, 0});
  // At 0 percent nothing would be drawn and there would be no tint to check.
  bar->setPercentage(50);
  auto rec = Recorder::draw(*bar);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].color, (Color4B{255, 0, 0, 128}));
}

// ---- ClippingNode -------------------------------------------------------------------------------

TEST_F(NodesTest, ClippingNodePushesItsWorldRectAroundItsChildren) {
  writePng("big.png", 500, 500);
  auto holder = Node::create();
  holder->setPosition(100, 50);
  auto clip = ClippingNode::create(Rect(0, 0, 200, 100));
  clip->setPosition(10, 20);
  holder->addChild(clip);
  // Children are drawn by z order, and the push has to come before even the one with a negative z.
  clip->addChild(Sprite::create("big.png"), -1);
  clip->addChild(Sprite::create("big.png"), 1);
  holder->addChild(Sprite::create("big.png"), 5);  // outside the clip

  auto rec = Recorder::draw(*holder);
  ASSERT_EQ(rec.kinds(), (std::vector<std::string>{"push", "tex", "tex", "pop", "tex"}));
  // The offsets of holder and clip add up: 100 + 10 = 110 and 50 + 20 = 70.
  expectRect(rec.calls[0].clip, Rect(110, 70, 200, 100));
  expectRect(clip->worldClippingRect(), Rect(110, 70, 200, 100));

  // Nested clips push and pop in order; a scaled parent scales the clip.
  auto inner = ClippingNode::create(Rect(-5, -5, 10, 10));
  inner->addChild(Sprite::create("big.png"));
  // With z 2 the inner clip comes after both sprites, so its push and pop lie inside the outer
  // pair.
  clip->addChild(inner, 2);
  holder->setScale(2);
  rec = Recorder::draw(*holder);
  ASSERT_EQ(rec.kinds(), (std::vector<std::string>{"push", "tex", "tex", "push", "tex", "pop", "pop", "tex"}));
  // The holder doubles the clip's offset as well as its size: 100 + 2 * 10 = 120, 50 + 2 * 20 =
  // 90, and 200 x 100 becomes 400 x 200.
  expectRect(rec.calls[0].clip, Rect(120, 90, 400, 200));
  // The inner corner at -5 is doubled too: 120 - 10 = 110 and 90 - 10 = 80. The rectangle is
  // passed on whole, not cut to the outer clip, which starts at (120, 90).
  expectRect(rec.calls[3].clip, Rect(110, 80, 20, 20));

  // A hidden clip must leave out its push and its pop together, or the clip stack would be
  // unbalanced for what follows.
  clip->setVisible(false);
  EXPECT_EQ(Recorder::draw(*holder).kinds(), std::vector<std::string>{"tex"});
}

TEST_F(NodesTest, ClippingNodeWithAStencilClipsToTheStencilsBoundingBox) {
  writePng("mask.png", 60, 40);
  auto stencil = Sprite::create("mask.png");
  stencil->setPosition(30, 20);
  stencil->setScale(0.5f);
  auto clip = ClippingNode::create(stencil);
  // At half scale the 60 x 40 mask is 30 x 20 around (30, 20), so it starts at 30 - 15 = 15 and 20
  // - 10 = 10.
  expectRect(clip->getClippingRect(), Rect(15, 10, 30, 20));
  auto rec = Recorder::draw(*clip);
  // The stencil is a shape, not a picture: nothing of it is drawn.
  ASSERT_EQ(rec.kinds(), (std::vector<std::string>{"push", "pop"}));
  expectRect(rec.calls[0].clip, Rect(15, 10, 30, 20));

  // The stencil runs with the clipping node, so a moving mask moves the clip.
  scene()->addChild(clip);
  EXPECT_TRUE(stencil->isRunning());
  clip->removeFromParent();
  // Leaving the scene must stop the stencil too, although it is not drawn like a child.
  EXPECT_FALSE(stencil->isRunning());

  // Without a rectangle or stencil the clip is the node's own content.
  auto plain = ClippingNode::create();
  plain->setContentSize(Size(70, 80));
  expectRect(plain->getClippingRect(), Rect(0, 0, 70, 80));
}

}  // namespace
