// Table views: which cells exist for an offset, reuse, the three layouts, dragging with the
// bounce, taps on cells.
#include <gtest/gtest.h>

#include <set>

#include "EngineFixture.h"
#include "WidgetTestSupport.h"
#include "eng/Layer.h"
#include "eng/Menu.h"
#include "eng/TableView.h"

namespace {

using eng::Size;
using eng::Vec2;

constexpr int kLabelTag = 5;

// Cells carry a child whose name is the index it was last filled for, as a game cell carries
// its labels.
class Source : public eng::TableViewDataSource, public eng::TableViewDelegate {
 public:
  int count = 20;
  Size fixed{600, 100};
  std::vector<float> lengths;  // per-cell length along the axis, when set
  bool horizontal = false;
  int created = 0;
  std::vector<int> touched, highlighted, unhighlighted, recycled;
  int scrolls = 0;
  std::function<void(eng::TableView*, eng::TableViewCell*)> onTouched;

  int numberOfCellsInTableView(eng::TableView*) override { return count; }
  Size cellSizeForTable(eng::TableView*) override { return fixed; }
  Size tableCellSizeForIndex(eng::TableView* t, int idx) override {
    if (lengths.empty()) return cellSizeForTable(t);
    const float l = lengths[static_cast<size_t>(idx)];
    return horizontal ? Size(l, fixed.height) : Size(fixed.width, l);
  }
  eng::TableViewCellPtr tableCellAtIndex(eng::TableView* t, int idx) override {
    auto cell = t->dequeueCell();
    if (!cell) {
      cell = eng::TableViewCell::create();
      cell->addChild(eng::Node::create(), 0, kLabelTag);
      ++created;
    }
    cell->getChildByTag(kLabelTag)->setName(std::to_string(idx));
    return cell;
  }
  void tableCellTouched(eng::TableView* t, eng::TableViewCell* cell) override {
    touched.push_back(cell->getIdx());
    if (onTouched) onTouched(t, cell);
  }
  void tableCellHighlight(eng::TableView*, eng::TableViewCell* c) override { highlighted.push_back(c->getIdx()); }
  void tableCellUnhighlight(eng::TableView*, eng::TableViewCell* c) override { unhighlighted.push_back(c->getIdx()); }
  void tableCellWillRecycle(eng::TableView*, eng::TableViewCell* c) override { recycled.push_back(c->getIdx()); }
  void scrollViewDidScroll(eng::ScrollView*) override { ++scrolls; }
};

class TableTest : public engtest::EngineFixture {
 protected:
  // A 600 x 500 view with its lower-left corner at (60, 100).
  eng::TableViewPtr make(eng::ScrollDirection dir = eng::ScrollDirection::Vertical,
                         eng::VerticalFillOrder order = eng::VerticalFillOrder::TopDown, Size view = {600, 500}) {
    auto t = eng::create<eng::TableView>();
    t->initWithViewSize(view);
    t->setDirection(dir);
    t->setVerticalFillOrder(order);
    t->setDataSource(&source);
    t->setDelegate(&source);
    t->setPosition(60, 100);
    scene()->addChild(t);
    t->reloadData();
    return t;
  }
  static std::set<int> live(const eng::TableView& t) {
    std::set<int> out;
    for (int i = 0; i < t.numberOfCells(); ++i)
      if (t.cellAtIndex(i)) out.insert(i);
    return out;
  }
  static std::set<int> range(int first, int last) {
    std::set<int> out;
    for (int i = first; i <= last; ++i) out.insert(i);
    return out;
  }
  // Drags with one frame between moves, as a finger does.
  void drag(Vec2 from, Vec2 to, int steps) {
    touchDown(from);
    for (int i = 1; i <= steps; ++i) {
      frame();
      touchMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }
  }
  Source source;
};

TEST_F(TableTest, TopDownStartsAtTheTopAndKeepsOnlyVisibleCells) {
  auto t = make();
  EXPECT_EQ(t->numberOfCells(), 20);
  EXPECT_EQ(t->getContentSize(), Size(600, 2000));
  EXPECT_EQ(t->getContentOffset(), Vec2(0, -1500));
  EXPECT_EQ(t->minContainerOffset(), Vec2(0, -1500));
  EXPECT_EQ(t->maxContainerOffset(), Vec2(0, 0));
  EXPECT_EQ(live(*t), range(0, 4));
  EXPECT_EQ(source.created, 5);
  // Cell 0's top edge is the view's top edge.
  auto* c0 = t->cellAtIndex(0);
  EXPECT_EQ(c0->getPosition(), Vec2(0, 1900));
  EXPECT_EQ(c0->convertToWorldSpace({0, 100}), Vec2(60, 600));
  EXPECT_EQ(c0->getChildByTag(kLabelTag)->getName(), "0");

  struct Case {
    float offsetY;
    std::set<int> cells;
  };
  for (const Case& c :
       {Case{-1450, range(0, 5)}, Case{-1400, range(1, 5)}, Case{0, range(15, 19)}, Case{-725, range(7, 12)}}) {
    SCOPED_TRACE(c.offsetY);
    t->setContentOffset({0, c.offsetY});
    EXPECT_EQ(live(*t), c.cells);
    EXPECT_EQ(t->liveCellCount(), c.cells.size());
    for (int i : c.cells) {
      EXPECT_EQ(t->cellAtIndex(i)->getIdx(), i);
      EXPECT_EQ(t->cellAtIndex(i)->getChildByTag(kLabelTag)->getName(), std::to_string(i));
      EXPECT_EQ(t->cellAtIndex(i)->getPositionY(), 2000 - 100.f * static_cast<float>(i + 1));
    }
  }
  // Never more cells than fit in the view at once, however far it went.
  EXPECT_LE(source.created, 6);
  EXPECT_GT(source.scrolls, 0);
}

TEST_F(TableTest, ARecycledCellComesBackWithTheNewIndex) {
  auto t = make();
  eng::TableViewCell* first = t->cellAtIndex(0);
  t->setContentOffset({0, -1400});  // cell 0 leaves, cell 5 arrives
  EXPECT_EQ(source.recycled, std::vector<int>{0});
  EXPECT_EQ(t->cellAtIndex(0), nullptr);
  ASSERT_EQ(t->cellAtIndex(5), first);
  EXPECT_EQ(first->getIdx(), 5);
  EXPECT_EQ(first->getChildByTag(kLabelTag)->getName(), "5");
  EXPECT_EQ(source.created, 5);
  EXPECT_EQ(first->getParent(), t->getContainer());
}

TEST_F(TableTest, BottomUpFillsFromTheBottom) {
  auto t = make(eng::ScrollDirection::Vertical, eng::VerticalFillOrder::BottomUp);
  EXPECT_EQ(t->getContentOffset(), Vec2(0, 0));
  EXPECT_EQ(live(*t), range(0, 4));
  EXPECT_EQ(t->cellAtIndex(0)->getPosition(), Vec2(0, 0));
  EXPECT_EQ(t->cellAtIndex(3)->getPosition(), Vec2(0, 300));
  t->setContentOffset({0, -1500});
  EXPECT_EQ(live(*t), range(15, 19));
}

TEST_F(TableTest, HorizontalLaysCellsLeftToRight) {
  source.fixed = {150, 200};
  source.count = 10;
  auto t = make(eng::ScrollDirection::Horizontal, eng::VerticalFillOrder::TopDown, {600, 200});
  EXPECT_EQ(t->getContentSize(), Size(1500, 200));
  EXPECT_EQ(t->getContentOffset(), Vec2(0, 0));
  EXPECT_EQ(t->minContainerOffset(), Vec2(-900, 0));
  EXPECT_EQ(live(*t), range(0, 3));
  EXPECT_EQ(t->cellAtIndex(2)->getPosition(), Vec2(300, 0));
  t->setContentOffset({-300, 0});
  EXPECT_EQ(live(*t), range(2, 5));
  // Tap on the second visible column.
  tap({60 + 200, 200});
  EXPECT_EQ(source.touched, std::vector<int>{3});
}

TEST_F(TableTest, CellsOfDifferentSizesLayOutOneAfterAnother) {
  source.count = 6;
  source.lengths = {50, 200, 120, 80, 300, 10};
  auto t = make();  // 760 high in a 500 view
  EXPECT_EQ(t->getContentSize().height, 760);
  EXPECT_EQ(t->getContentOffset(), Vec2(0, -260));
  // From the top: 0 [0,50) 1 [50,250) 2 [250,370) 3 [370,450) 4 [450,750) 5 [750,760).
  EXPECT_EQ(live(*t), range(0, 4));
  EXPECT_EQ(t->cellRect(1), eng::Rect(0, 510, 600, 200));
  EXPECT_EQ(t->cellAtIndex(4)->getPosition(), Vec2(0, 10));
  t->setContentOffset({0, 0});  // the bottom 500: from 260 to 760 from the top
  EXPECT_EQ(live(*t), range(2, 5));
  // A tap 5 units below the view's top edge lands in cell 2 (260..370 from the top).
  tap({300, 100 + 500 - 5});
  EXPECT_EQ(source.touched, std::vector<int>{2});
}

TEST_F(TableTest, ContentShorterThanTheViewRestsAtItsStart) {
  source.count = 3;
  auto top = make();
  EXPECT_EQ(top->getContentOffset(), Vec2(0, 200));
  EXPECT_EQ(top->minContainerOffset(), top->maxContainerOffset());
  EXPECT_EQ(top->cellAtIndex(0)->convertToWorldSpace({0, 100}), Vec2(60, 600));
  top->removeFromParent();
  auto bottom = make(eng::ScrollDirection::Vertical, eng::VerticalFillOrder::BottomUp);
  EXPECT_EQ(bottom->getContentOffset(), Vec2(0, 0));
  EXPECT_EQ(bottom->cellAtIndex(0)->convertToWorldSpace({0, 0}), Vec2(60, 100));
}

TEST_F(TableTest, ZeroCellsMakeAnEmptyTableThatStillBehaves) {
  source.count = 0;
  auto t = make();
  EXPECT_EQ(t->numberOfCells(), 0);
  EXPECT_EQ(t->liveCellCount(), 0u);
  EXPECT_EQ(t->getContentSize(), Size(600, 0));
  drag({300, 300}, {300, 400}, 5);
  touchUp({300, 400});
  advance(0.5);
  EXPECT_EQ(t->getContentOffset(), Vec2(0, 500));
  EXPECT_TRUE(source.touched.empty());
  t->updateCellAtIndex(0);
  t->scrollToIndex(3);
  EXPECT_EQ(t->liveCellCount(), 0u);
}

TEST_F(TableTest, DragFollowsTheFingerAndBouncesBackInAFifthOfASecond) {
  auto t = make();
  touchDown({300, 300});
  touchMove({300, 306});  // still a tap
  EXPECT_EQ(t->getContentOffset(), Vec2(0, -1500));
  touchMove({300, 320});  // leaves the tap zone: scrolling counts from here
  EXPECT_EQ(t->getContentOffset(), Vec2(0, -1500));
  touchMove({340, 420});  // only the vertical part moves a vertical table
  EXPECT_EQ(t->getContentOffset(), Vec2(0, -1400));
  EXPECT_EQ(live(*t), range(1, 5));
  // Pulled down past the top: the offset goes below view height minus content height.
  touchMove({340, 170});
  EXPECT_EQ(t->getContentOffset(), Vec2(0, -1650));
  EXPECT_LT(t->getContentOffset().y, 500 - t->getContentSize().height);
  advance(0.5);  // the finger rests: no fling
  EXPECT_EQ(t->getContentOffset(), Vec2(0, -1650));
  touchUp({340, 170});
  EXPECT_TRUE(source.touched.empty());
  advance(5.0 / 60);
  const float mid = t->getContentOffset().y;
  EXPECT_GT(mid, -1650);
  EXPECT_LT(mid, -1500);
  advance(4.0 / 60);  // 0.15 s in all
  EXPECT_EQ(t->getContentOffset(), Vec2(0, -1500));
  EXPECT_FALSE(t->isScrolling());
  EXPECT_EQ(live(*t), range(0, 4));
}

TEST_F(TableTest, AReloadDuringADragKeepsTheDragGoingFromTheNewPlace) {
  auto t = make();
  touchDown({300, 300});
  touchMove({300, 320});
  touchMove({300, 420});
  ASSERT_EQ(t->getContentOffset(), Vec2(0, -1400));
  source.count = 30;
  t->reloadData();  // the view still starts 100 below the top of the content
  EXPECT_EQ(t->getContentOffset(), Vec2(0, -2400));
  touchMove({300, 470});
  EXPECT_EQ(t->getContentOffset(), Vec2(0, -2350));
  touchUp({300, 470});
}

TEST_F(TableTest, AFlingKeepsGoingAndStopsInsideTheBounds) {
  auto t = make();
  t->setContentOffset({0, -1000});
  drag({300, 200}, {300, 500}, 10);  // 30 units a frame upwards: content moves up
  const float released = t->getContentOffset().y;
  touchUp({300, 500});
  advance(1.0 / 60);
  EXPECT_GT(t->getContentOffset().y, released);
  EXPECT_TRUE(t->isScrolling());
  advance(3);
  EXPECT_FALSE(t->isScrolling());
  const float rest = t->getContentOffset().y;
  EXPECT_GT(rest, released + 100);
  EXPECT_LE(rest, 0);
  // The cells that exist are exactly the ones in view.
  std::set<int> expect;
  for (int i = 0; i < 20; ++i) {
    const float top = 2000 - 100.f * static_cast<float>(i) + rest, bottom = top - 100;
    if (top > 0 && bottom < 500) expect.insert(i);
  }
  EXPECT_EQ(live(*t), expect);

  // A fling towards the end stops at the end, not beyond.
  drag({300, 200}, {300, 500}, 10);
  touchUp({300, 500});
  advance(3);
  EXPECT_EQ(t->getContentOffset(), Vec2(0, 0));

  // A finger on a sliding list stops it.
  t->setContentOffset({0, -1500});
  drag({300, 200}, {300, 400}, 4);
  touchUp({300, 400});
  advance(2.0 / 60);
  touchDown({300, 300});
  const float held = t->getContentOffset().y;
  advance(0.5);
  EXPECT_EQ(t->getContentOffset().y, held);
  touchUp({300, 300});
}

TEST_F(TableTest, TapTouchesTheCellUnderTheFinger) {
  auto t = make();
  // 150 below the view's top (y = 600): cell 1.
  tap({300, 450});
  EXPECT_EQ(source.touched, std::vector<int>{1});
  EXPECT_EQ(source.highlighted, std::vector<int>{1});
  EXPECT_EQ(source.unhighlighted, std::vector<int>{1});

  // A wobble inside the tap zone is still a tap; a drag is not.
  touchDown({300, 450});
  touchMove({305, 455});
  touchUp({305, 455});
  touchDown({300, 450});
  touchMove({300, 465});
  touchUp({300, 465});
  EXPECT_EQ(source.touched, (std::vector<int>{1, 1}));
  EXPECT_EQ(source.unhighlighted.size(), 3u);

  // After scrolling the index follows the content.
  t->setContentOffset({0, -1000});
  tap({300, 450});  // 150 below the top of the content's 500..1000 window: cell 6
  EXPECT_EQ(source.touched.back(), 6);
}

TEST_F(TableTest, TouchedHandlerMayReloadOrRemoveTheTable) {
  auto t = make();
  source.onTouched = [](eng::TableView* table, eng::TableViewCell*) {
    table->updateCellAtIndex(1);
    table->reloadData();
  };
  tap({300, 450});
  EXPECT_EQ(live(*t), range(0, 4));
  EXPECT_EQ(t->getContentOffset(), Vec2(0, -1500));
  eng::TableView* raw = t.get();
  source.onTouched = [](eng::TableView* table, eng::TableViewCell*) { table->removeFromParent(); };
  t.reset();
  tap({300, 450});
  EXPECT_FALSE(director_->getTouchDispatcher().isRegistered(raw));
  frame();
}

TEST_F(TableTest, ReloadKeepsThePlaceFromTheTop) {
  auto t = make();
  t->setContentOffset({0, -1000});  // 500 down from the top
  source.count = 30;
  t->reloadData();
  EXPECT_EQ(t->getContentOffset(), Vec2(0, -2000));
  EXPECT_EQ(live(*t), range(5, 9));
  source.count = 4;
  t->reloadData();
  EXPECT_EQ(t->getContentOffset(), Vec2(0, 100));
  EXPECT_EQ(live(*t), range(0, 3));
  // Cells went through the free list rather than being built again.
  EXPECT_LE(source.created, 6);
}

using engtest::ProbeLayer;

// Touch handling as a targeted handler: only inside the view, only while shown, priority and
// swallowing as set.

TEST_F(TableTest, TakesTouchesInsideItsViewWhileShown) {
  auto t = make();
  auto below = eng::create<ProbeLayer>();
  below->setTouchPriority(5);
  below->setTouchEnabled(true);
  scene()->addChild(below);
  EXPECT_EQ(director_->getTouchDispatcher().getPriority(t.get()), 0);

  tap({300, 50});  // under the view
  EXPECT_EQ(below->began, 1);
  EXPECT_TRUE(source.touched.empty());
  tap({300, 450});  // the watcher behind the list sees it too
  EXPECT_EQ(below->began, 2);
  t->setSwallowsTouches(true);
  tap({300, 450});
  EXPECT_EQ(below->began, 2);
  EXPECT_EQ(source.touched.size(), 2u);

  auto parent = eng::Node::create();
  t->removeFromParentAndCleanup(false);
  parent->addChild(t);
  scene()->addChild(parent);
  parent->setVisible(false);
  tap({300, 450});
  EXPECT_EQ(source.touched.size(), 2u);
  parent->setVisible(true);
  t->setTouchEnabled(false);
  tap({300, 450});
  EXPECT_EQ(source.touched.size(), 2u);
  t->setTouchEnabled(true);
  t->setTouchPriority(10);
  EXPECT_EQ(director_->getTouchDispatcher().getPriority(t.get()), 10);
  tap({300, 450});
  EXPECT_EQ(below->began, 5);
  EXPECT_EQ(source.touched.size(), 2u);
}

TEST_F(TableTest, DrawsInsideAClipOfItsView) {
  auto t = make();
  auto& renderer = backend_->countingRenderer();
  renderer.setRecording(true);
  frame();
  bool clipped = false;
  for (const auto& call : renderer.calls())
    if (call.kind == eng::CountingRenderer::Call::PushClip) {
      EXPECT_EQ(call.clip, eng::Rect(60, 100, 600, 500));
      clipped = true;
    }
  EXPECT_TRUE(clipped);
}

TEST_F(TableTest, ScrollToIndexBringsTheCellToTheStart) {
  auto t = make();
  t->scrollToIndex(7);
  EXPECT_EQ(t->getContentOffset(), Vec2(0, -800));
  EXPECT_EQ(*live(*t).begin(), 7);
  t->scrollToIndex(19);  // cannot pass the end
  EXPECT_EQ(t->getContentOffset(), Vec2(0, 0));
}

}  // namespace

namespace {

// Rows with a button each, as the game's lists have: a row half scrolled out of the view keeps
// its button only where it is drawn.
class ButtonRows : public Source {
 public:
  std::vector<int> pressed;
  eng::TableViewCellPtr tableCellAtIndex(eng::TableView* t, int idx) override {
    auto cell = eng::TableViewCell::create();
    auto item = eng::MenuItem::create([this, cell = cell.get()](eng::MenuItem*) { pressed.push_back(cell->getIdx()); });
    item->setContentSize({200, 80});
    item->setPosition(300, 50);
    cell->addChild(eng::Menu::create({item}));
    return cell;
  }
};

class TableButtonTest : public engtest::EngineFixture {};

TEST_F(TableButtonTest, ButtonsReactOnlyInsideTheView) {
  ButtonRows rows;
  auto t = eng::TableView::create(&rows, {600, 500});
  t->setDelegate(&rows);
  t->setPosition(60, 100);
  scene()->addChild(t);
  // Row 0 now spans y 550..650 on screen, 50 above the view's top edge (600); its button
  // spans 560..640.
  t->setContentOffset({0, -1450});
  tap({360, 630});
  EXPECT_TRUE(rows.pressed.empty());
  EXPECT_TRUE(rows.touched.empty());  // above the view: nobody's
  tap({360, 580});
  EXPECT_EQ(rows.pressed, std::vector<int>{0});
  // The menu swallowed it: the row itself was not touched.
  EXPECT_TRUE(rows.touched.empty());
}

}  // namespace
