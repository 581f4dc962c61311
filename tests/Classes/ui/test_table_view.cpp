// The data-driven list: which descriptions show a table, the cell tags, how many cells show,
// what a recycled cell shows, the cell-size rule and the routing of cell buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/GameUtils.h"
#include "eng/Director.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/MenuItemImage.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Texture.h"
#include "ui/STBButton.h"
#include "ui/ZembaTableview.h"

namespace {

using Pos = std::vector<eng::Vec2>;

// A screen's list as far as its buttons go: it finds the pressed cell the way the screens do.
struct PressList : ZembaTableview {
  // Set by the last press; null until one arrives.
  eng::MenuItem* pressed = nullptr;
  // The index of the pressed cell: -1 means no press yet, -2 means a press whose button did not
  // sit three levels below a table cell.
  int pressedCell = -1;
  void menuAllCallback(eng::MenuItem* button) override {
    pressed = button;
    // The three steps up are menu, button group, cell. Another node put between the button and its
    // cell would make the cast give null and the index -2.
    auto* cell = dynamic_cast<eng::TableViewCell*>(button->getParent()->getParent()->getParent());
    pressedCell = cell ? cell->getIdx() : -2;
  }
};

LABEL label(const std::string& text, int size) {
  LABEL l;
  l.text = text;
  l.size = size;
  return l;
}

// Eleven cells: a sheet picture and a label each; cell 0 alone has a second picture and label,
// two button pairs and two digit-font labels.
struct Description {
  // The outer index is the cell, the inner one the item within that cell. Buttons take two picture
  // names each, so a cell has half as many button positions as button names.
  ZembaTableview::PerCell<std::string> pictures, buttons, digits;
  ZembaTableview::PerCell<LABEL> labels;
  ZembaTableview::PerCell<LABELA> fonts;
  ZembaTableview::PerCell<eng::Vec2> picturePos, labelPos, buttonPos, digitPos;
  // Left empty by eleven(); it only fills its place in the initCell call.
  ZembaTableview::PerCell<int> carried;

  // Builds the full description that the tests then cut down or change. Each pass of the loop adds
  // one entry to every list except carried, so index k means cell k in all of them.
  static Description eleven() {
    Description d;
    for (int k = 0; k < 11; ++k) {
      d.pictures.push_back({"x_CrytalIcon.png"});
      d.picturePos.push_back({{40, 30}});
      d.labels.push_back({label("row " + std::to_string(k), 20)});
      d.labelPos.push_back({{100, 30}});
      // The empty entry holds the cell's place. Without it the later cells would have no entry
      // here, and d.buttons[0] below would have nothing to assign to.
      d.buttons.emplace_back();
      d.buttonPos.emplace_back();
      d.digits.emplace_back();
      d.fonts.emplace_back();
      d.digitPos.emplace_back();
    }
    // A picture and its position go in together, as the two lists are matched by index. This is
    // the second picture of cell 0, found later under tag 101.
    d.pictures[0].push_back("x_MintMax.png");
    d.picturePos[0].push_back({80, 30});
    LABEL boxed = label("boxed", 18);
    // The box is 200 wide with height 0, and alignment 1 comes out as centred text; the tag test
    // reads all of this back from the label.
    boxed.boxed = true;
    boxed.box = {200, 0};
    boxed.alignment = 1;
    d.labels[0].push_back(boxed);
    d.labelPos[0].push_back({150, 20});
    // Four names make two buttons, so only two positions follow. The tag counts names, not
    // buttons: the first button gets 222 and the second 224.
    d.buttons[0] = {"h_sure_off.png", "h_sure_off.png", "x_CancelDown.png", "x_CancelDown.png"};
    d.buttonPos[0] = {{150, 30}, {450, 30}};
    // Each digit is 20 by 30 in the font picture, which starts at '0'. The text "12" therefore
    // measures 2 x 20 = 40 by 30, the size a later test expects.
    LABELA font;
    font.font = "h_pass_num.png";
    font.width = 20;
    font.height = 30;
    font.first = '0';
    d.digits[0] = {"12", "345"};
    d.fonts[0] = {font, font};
    d.digitPos[0] = {{300, 30}, {340, 30}};
    return d;
  }
  // Flag 1, the default, gives cells made from sheet frames with STBButton buttons; flag 0 gives
  // pictures and plain image buttons loaded from single files.
  void applyTo(ZembaTableview& list, int flag = 1) const {
    list.initCell(pictures, labels, buttons, picturePos, labelPos, buttonPos, digits, carried, fonts, digitPos, flag);
  }
};

class TableViewTest : public ::testing::Test {
 protected:
  // The launch handler does not run here, so the fixture supplies an empty scene of its own. The
  // frame lets that scene take over before a test adds a list to it.
  void SetUp() override {
    app.director().runWithScene(eng::Scene::create());
    app.frame();
  }
  template <class T = ZembaTableview>
  T* show(const Description& d, eng::Size size = {600, 0}) {
    auto list = eng::create<T>();
    d.applyTo(*list);
    // Height 0 asks for a view of two and a half rows of cell 1. That is far less than eleven
    // rows, so cells have to be recycled. The description must be applied first, since the row
    // size is worked out from it.
    if (size.height == 0) size.height = list->tableCellSizeForIndex(nullptr, 1).height * 2.5f;
    list->initNum(size, {360, 640});
    app.scene()->addChild(list);
    app.frame();
    return list.get();
  }
  static std::string labelText(eng::Node* cell, int tag) {
    auto* l = cell ? cell->getChildByTag(ZembaTableview::kLabelGroupTag)->getChildByTag<eng::Label>(tag) : nullptr;
    return l ? l->getString() : "<none>";
  }

  AppHarness app{AppHarness::Options{.launch = false}};
};

// Each of the three descriptions lacks at least one required list, and one missing list is enough
// to get no table. The given height of 300 also keeps show() from measuring cell 1, which the
// empty description does not have.
TEST_F(TableViewTest, ShowsNoTableUnlessPicturesLabelsAndButtonsAreAllDescribed) {
  Description none;
  Description noButtons = Description::eleven();
  noButtons.buttons.clear();
  Description noLabels = Description::eleven();
  noLabels.labels.clear();
  for (const Description* d : {&none, &noButtons, &noLabels}) {
    auto* list = show(*d, {600, 300});
    EXPECT_EQ(list->getTable(), nullptr);
    EXPECT_EQ(list->getChildByTag(ZembaTableview::kTableTag), nullptr);
  }
  EXPECT_EQ(show(none, {600, 300})->numberOfCellsInTableView(nullptr), 0);
}

// Tags are looked up level by level, so the table and the picture group can both use 10 under
// different parents. Within a cell the groups are 10 for pictures, 11 for labels, 22 for buttons
// and 33 for digits. Items count up inside their group: pictures from 100, labels from 111,
// buttons from 222 in steps of two. The second digit label is 334.
TEST_F(TableViewTest, CellsCarryTheirGroupsUnderFixedTags) {
  auto* list = show(Description::eleven());
  eng::TableView* table = list->getTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->getTag(), 10);
  // initNum takes the centre of the view, while the table stands by its lower left corner. With a
  // width of 600 around x = 360 that corner is at x = 60.
  EXPECT_EQ(table->getPosition(), eng::Vec2(360 - 300, 640 - table->getViewSize().height / 2));
  EXPECT_EQ(table->getDirection(), eng::ScrollDirection::Vertical);
  EXPECT_EQ(table->numberOfCells(), 11);

  eng::TableViewCell* cell = table->cellAtIndex(0);
  ASSERT_NE(cell, nullptr);
  eng::Node* pictures = cell->getChildByTag(10);
  ASSERT_NE(pictures, nullptr);
  auto* second = pictures->getChildByTag<eng::Sprite>(101);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getPictureName(), "x_MintMax.png");
  EXPECT_EQ(second->getPosition(), eng::Vec2(80, 30));
  EXPECT_NE(pictures->getChildByTag<eng::Sprite>(100), nullptr);

  EXPECT_EQ(labelText(cell, 111), "row 0");
  auto* boxed = cell->getChildByTag(11)->getChildByTag<eng::Label>(112);
  ASSERT_NE(boxed, nullptr);
  EXPECT_EQ(boxed->getDimensions(), eng::Size(200, 0));
  EXPECT_EQ(boxed->getHorizontalAlignment(), eng::TextHAlign::Center);
  EXPECT_EQ(boxed->getFontName(), heitiFont());

  eng::Node* buttons = cell->getChildByTag(22);
  ASSERT_NE(buttons, nullptr);
  // A button and the menu around it carry the same tag, so the lookup asks for 222 or 224 twice,
  // once at each level. The position is on the menu.
  for (auto [tag, pos] : {std::pair{222, eng::Vec2(150, 30)}, std::pair{224, eng::Vec2(450, 30)}}) {
    auto* menu = buttons->getChildByTag<eng::Menu>(tag);
    ASSERT_NE(menu, nullptr) << tag;
    EXPECT_EQ(menu->getPosition(), pos);
    EXPECT_NE(menu->getChildByTag<STBButton>(tag), nullptr) << tag;
  }
  auto* digits = cell->getChildByTag(33);
  ASSERT_NE(digits, nullptr);
  auto* d334 = digits->getChildByTag<eng::LabelAtlas>(334);
  ASSERT_NE(d334, nullptr);
  EXPECT_EQ(d334->getString(), "345");
  EXPECT_EQ(d334->getPosition(), eng::Vec2(340, 30));
}

// The view holds fewer cells than there are rows, so scrolling down and back makes cells change
// their index. Each must then show only what its new row describes, without leftovers from the old
// one.
TEST_F(TableViewTest, AllElevenCellsShowAndARecycledCellShowsItsNewIndex) {
  Description d = Description::eleven();
  // A picture of another size in the last row lets the reload check tell a row measured by its own
  // picture from one measured by a neighbour's.
  d.pictures[10] = {"w_getRewardTitle.png"};
  auto* list = show(d);
  eng::TableView* table = list->getTable();
  ASSERT_NE(table, nullptr);
  // The later cells have no buttons but still show, with an empty button group.
  eng::TableViewCell* second = table->cellAtIndex(1);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->getChildByTag(22), nullptr);
  EXPECT_TRUE(second->getChildByTag(22)->getChildren().empty());
  EXPECT_LT(table->liveCellCount(), 11u);

  // One row at a time, with a frame after each scroll so that the table can fill the cell before
  // it is read. The empty button group matters most here: the cell may have belonged to row 0,
  // which had two buttons.
  for (int idx = 2; idx <= 10; ++idx) {
    table->scrollToIndex(idx);
    app.frame();
    eng::TableViewCell* cell = table->cellAtIndex(idx);
    ASSERT_NE(cell, nullptr) << idx;
    EXPECT_EQ(labelText(cell, 111), "row " + std::to_string(idx));
    EXPECT_TRUE(cell->getChildByTag(22)->getChildren().empty()) << idx;
  }
  EXPECT_LT(table->liveCellCount(), 11u);
  // A reload measures every row by its own first picture, not by what a recycled cell showed.
  eng::Size icon = eng::Sprite::createWithSpriteFrameName("x_CrytalIcon.png")->getContentSize();
  eng::Size title = eng::Sprite::createWithSpriteFrameName("w_getRewardTitle.png")->getContentSize();
  // With equal sizes the two checks after the reload would pass whichever picture was measured.
  ASSERT_NE(icon, title);
  table->reloadData();
  app.frame();
  for (int idx = 1; idx < 10; ++idx) EXPECT_EQ(table->cellRect(idx).size, icon) << idx;
  EXPECT_EQ(table->cellRect(10).size, title);
  // Back at the top, cell 0 has its buttons again, whatever cell it lives in now.
  table->scrollToIndex(0);
  app.frame();
  ASSERT_NE(table->cellAtIndex(0), nullptr);
  EXPECT_EQ(labelText(table->cellAtIndex(0), 112), "boxed");
  // Two children for four button names: the group holds one menu per button.
  EXPECT_EQ(table->cellAtIndex(0)->getChildByTag(22)->getChildren().size(), 2u);
}

TEST_F(TableViewTest, ATapOnACellButtonReachesTheSubclassWithThatButton) {
  auto* list = show<PressList>(Description::eleven());
  ASSERT_NE(list->getTable(), nullptr);
  // The first 224 is the menu and the one below it the button inside, as both share the tag.
  eng::Node* menu = list->getTable()->cellAtIndex(0)->getChildByTag(22)->getChildByTag(224);
  auto* button = menu->getChildByTag<STBButton>(224);
  ASSERT_NE(button, nullptr);
  // A true result only says that the touch was sent to the button's centre. The two checks that
  // follow show that it arrived, with the right button and from cell 0.
  ASSERT_TRUE(app.tap(button));
  EXPECT_EQ(list->pressed, button);
  EXPECT_EQ(list->pressedCell, 0);
}

// The first picture decides even in cell 0, which has two. Once the pictures are gone, the labels
// give 581 by 50 whatever their text or font size.
TEST_F(TableViewTest, CellSizeFollowsTheFirstPictureElseLabelsGiveAFixedRow) {
  Description d = Description::eleven();
  auto list = ZembaTableview::create();
  d.applyTo(*list);
  eng::Size icon = eng::Sprite::createWithSpriteFrameName("x_CrytalIcon.png")->getContentSize();
  ASSERT_GT(icon.height, 0);
  EXPECT_EQ(list->tableCellSizeForIndex(nullptr, 0), icon);
  EXPECT_EQ(list->tableCellSizeForIndex(nullptr, 10), icon);

  d.pictures.clear();
  // The same list is described a second time, so this also shows that initCell replaces the
  // earlier pictures. The count stays at eleven without them.
  d.applyTo(*list);
  EXPECT_EQ(list->numberOfCellsInTableView(nullptr), 11);
  EXPECT_EQ(list->tableCellSizeForIndex(nullptr, 3), eng::Size(581, 50));
}

// Completes the order of the size rule: picture, label, digits, button, and an empty size when a
// cell has none of them. Each step clears the list that decided before and applies the description
// again.
TEST_F(TableViewTest, WithoutPicturesOrLabelsACellTakesTheSizeOfItsDigitsElseOfItsButton) {
  Description d = Description::eleven();
  d.pictures.clear();
  d.labels.clear();
  auto list = ZembaTableview::create();
  d.applyTo(*list);
  // Cell 0 has two digit labels and two buttons; the first of each decides.
  auto digits = eng::LabelAtlas::create("12", "h_pass_num.png", 20, 30, '0');
  EXPECT_EQ(list->tableCellSizeForIndex(nullptr, 0), digits->getContentSize());
  EXPECT_EQ(list->tableCellSizeForIndex(nullptr, 0), eng::Size(40, 30));

  d.digits.clear();
  d.applyTo(*list);
  // Built only to be measured, so it needs neither a position nor a callback.
  eng::Size button = STBButton::create("h_sure_off.png", "h_sure_off.png", {}, nullptr)->getContentSize();
  ASSERT_GT(button.width, 0);
  EXPECT_EQ(list->tableCellSizeForIndex(nullptr, 0), button);
  // Only the first cell has buttons; the others have nothing to be measured by.
  EXPECT_EQ(list->numberOfCellsInTableView(nullptr), 11);
  // Cell 5 still counts as a row, because its entries exist and are merely empty, but its size is
  // zero.
  EXPECT_EQ(list->tableCellSizeForIndex(nullptr, 5), eng::Size());
}

// The list is built by hand here because show() always applies the default flag.
TEST_F(TableViewTest, FlagZeroTakesPicturesAndButtonsFromFilesAlsoInARecycledCell) {
  Description d = Description::eleven();
  d.pictures[10] = {"w_getRewardTitle.png"};
  auto list = eng::create<ZembaTableview>();
  d.applyTo(*list, 0);
  list->initNum({600, 200}, {360, 640});
  app.scene()->addChild(list);
  app.frame();
  eng::TableView* table = list->getTable();
  ASSERT_NE(table, nullptr);
  // The picture name alone cannot tell a file from a sheet frame, as both may carry the same one.
  // The texture path can: it contains the name only if the picture was loaded from its own file. A
  // null node or one that is not a sprite gives false.
  auto fromFile = [](eng::Node* n, const std::string& name) {
    auto* s = dynamic_cast<eng::Sprite*>(n);
    return s && s->getPictureName() == name && s->getTexture() &&
           s->getTexture()->getPath().find(name) != std::string::npos;
  };
  eng::TableViewCell* first = table->cellAtIndex(0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(fromFile(first->getChildByTag(10)->getChildByTag(100), "x_CrytalIcon.png"));
  // Not a sheet's frame: the same name from a sheet draws from the sheet's picture.
  eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("plistR_9.plist");
  // The counter-check for fromFile: this sprite has the same name, yet its texture path does not
  // contain it.
  auto framed = eng::Sprite::createWithSpriteFrameName("x_CrytalIcon.png");
  ASSERT_NE(framed->getTexture(), nullptr);
  EXPECT_EQ(framed->getTexture()->getPath().find("x_CrytalIcon.png"), std::string::npos);
  // Plain picture buttons, still routed by tag.
  eng::Node* menu = first->getChildByTag(22)->getChildByTag(222);
  ASSERT_NE(menu, nullptr);
  auto* button = menu->getChildByTag<eng::MenuItemImage>(222);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(dynamic_cast<STBButton*>(menu->getChildByTag(222)), nullptr);
  EXPECT_TRUE(fromFile(button->getNormalImage(), "h_sure_off.png"));

  // The last cell, shown in a recycled cell, loads its own file where the old one was.
  table->scrollToIndex(10);
  app.frame();
  eng::TableViewCell* last = table->cellAtIndex(10);
  ASSERT_NE(last, nullptr);
  eng::Node* picture = last->getChildByTag(10)->getChildByTag(100);
  EXPECT_TRUE(fromFile(picture, "w_getRewardTitle.png"));
  // Loading another file into the recycled cell must leave the picture centred on its described
  // position, here still (40, 30).
  EXPECT_EQ(picture->getPosition(), eng::Vec2(40, 30));
  EXPECT_EQ(picture->getAnchorPoint(), eng::Vec2(0.5f, 0.5f));
}

}  // namespace
