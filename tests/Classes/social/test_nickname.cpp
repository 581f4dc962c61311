// The nickname editor: the random name on opening and from the dice, the checks on every change,
// the head picture chooser, the request it sends and the server's answers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Base/GameUtils.h"
#include "Base/LoadingGame.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/VisibleRect.h"
#include "LoadingTestSupport.h"
#include "data/UserManager.h"
#include "eng/FileUtils.h"
#include "eng/Label.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "net/HttpManager.h"
#include "social/AlterBox.h"
#include "ui/STBButton.h"

namespace {

// In C++20 a u8 literal consists of char8_t, which std::string does not accept. The cast reads the
// same UTF-8 bytes as plain char.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// The cases read the editor straight after this call without running a frame, so they rely on the
// observers being called before it returns.
void post(const char* name, const eng::NotificationPayload& payload = {}) {
  eng::NotificationCenter::getInstance()->postNotification(name, payload);
}

// Every name the dice can draw from the dictionary of the asset pack.
std::set<std::string> possibleNames() {
  auto xml = eng::FileUtils::getInstance()->getContents("GameFont/sjqm.plist");
  // An ASSERT cannot be used in a function that returns a value. The failure is recorded here and
  // the next line goes on with an empty text.
  EXPECT_TRUE(xml.has_value());
  auto lists = AlterBox::readNameParts(xml ? *xml : "");
  std::set<std::string> names;
  // A form uses only two of the three parts, so the loops build many names repeatedly and the set
  // folds them. Lists of 2, 3 and 2 lines give 48 combinations but only 6 + 4 + 6 + 6 = 22 names.
  for (int a = 0; a < GetCount(lists[0], '\n'); ++a)
    for (int b = 0; b < GetCount(lists[1], '\n'); ++b)
      for (int c = 0; c < GetCount(lists[2], '\n'); ++c)
        for (int form = 0; form < 4; ++form) names.insert(AlterBox::composeName(lists, a, b, c, form));
  return names;
}

}  // namespace

TEST(NicknameRules, FourFormsOfTheRandomName) {
  // Each entry names its own list and line, so a wrong pick can be read off the result. Form 0
  // joins a and b, form 1 a and c, form 2 puts a "v" between b and c, and form 3 does so with c
  // first. {1, 2, 0, 2} therefore takes B2 and C0 and gives "B2vC0", and a plays no part.
  const std::array<std::string, 3> lists = {"A0\nA1", "B0\nB1\nB2", "C0\nC1"};
  struct Case {
    int a, b, c, form;
    const char* name;
  } cases[] = {
      {1, 0, 1, 0, "A1B0"},
      {1, 0, 1, 1, "A1C1"},
      {1, 2, 0, 2, "B2vC0"},
      {0, 2, 1, 3, "C1vB2"},
      // A line that is not there reads empty rather than another line.
      {5, 0, 0, 0, "B0"},
  };
  for (const Case& c : cases) EXPECT_EQ(AlterBox::composeName(lists, c.a, c.b, c.c, c.form), c.name) << c.form;
}

TEST(NicknameRules, TheDictionaryReadsItsThreeListsAndNothingFromADamagedFile) {
  // The middle key is left out on purpose. The last list must still land in slot 2, which shows
  // that the key decides the slot and not the order in the file.
  auto lists = AlterBox::readNameParts(
      "<plist><dict><key>sjqm_0</key><string>a\nb</string><key>sjqm_2</key><string>c</string></dict></plist>");
  EXPECT_EQ(lists[0], "a\nb");
  EXPECT_EQ(lists[1], "");
  EXPECT_EQ(lists[2], "c");
  for (const char* bad : {"", "<plist><dict><key>sjqm_0</key>", "not xml at all", "<plist><array/></plist>"}) {
    auto none = AlterBox::readNameParts(bad);
    // The joined text is empty only if all three lists are, so one comparison covers them.
    EXPECT_EQ(none[0] + none[1] + none[2], "") << bad;
  }
}

// Column k holds picture 2k + 1 above and 2k + 2 below, so column 2 gives 6 for its lower half and
// column 5 gives 12.
TEST(NicknameRules, ColumnsOfTheChooser) {
  EXPECT_EQ(AlterBox::pictureOf(0, true), 1);
  EXPECT_EQ(AlterBox::pictureOf(0, false), 2);
  EXPECT_EQ(AlterBox::pictureOf(2, false), 6);
  EXPECT_EQ(AlterBox::pictureOf(5, false), 12);
}

// Opens the editor over the settled loading screen for every case. Text goes in through the edit
// box and taps go through the app, while requests collect in the transport, where a case reads the
// address and answers by index. An answer needs a frame before its effect is checked.
class NicknameEditor : public LoginFixture {
 protected:
  void SetUp() override {
    LoginFixture::SetUp();
    ASSERT_NE(toSettledLoading(), nullptr);
    // The 7 is the uid that the confirm request carries later on.
    UserManager::shareManager()->freshUserData("7%%3");
    // Cleared directly before the editor opens, so that the first entry in the log is the first
    // post made by opening it.
    eng::NotificationCenter::getInstance()->clearPostLog();
    SceneManager::sharedManager()->showModifyName();
    editor = dynamic_cast<AlterBox*>(app->find({TAG_MODIFYNAME}));
    ASSERT_NE(editor, nullptr);
    box = editor->getEditBox();
  }
  std::string text() const { return box->getText(); }
  eng::Node* confirmButton() const {
    return app->find({TAG_MODIFYNAME, AlterBox::kTagFrame, AlterBox::kTagConfirmMenu, AlterBox::kTagConfirm});
  }
  eng::Node* dice() const {
    return app->find({TAG_MODIFYNAME, AlterBox::kTagFrame, AlterBox::kTagDiceMenu, AlterBox::kTagDice});
  }
  // Gives an empty text when the button or its image is not of the expected type, so a comparison
  // fails with a message instead of a crash.
  std::string confirmPicture() const {
    auto* b = dynamic_cast<STBButton*>(confirmButton());
    auto* s = b ? dynamic_cast<eng::Sprite*>(b->getNormalImage()) : nullptr;
    return s ? s->getPictureName() : "";
  }
  // Where the picture with the tick is, as (column, upper); (-1, false) when no live cell has one.
  std::pair<int, bool> tick() const {
    std::pair<int, bool> at{-1, false};
    int ticks = 0;
    for (int k = 0; k < AlterBox::kColumns; ++k) {
      eng::Node* cell = editor->getChooser()->cellAtIndex(k);
      if (!cell) continue;
      for (int tag : {AlterBox::kTagUpperPicture, AlterBox::kTagLowerPicture}) {
        eng::Node* picture = cell->getChildByTag(tag);
        if (picture && picture->getChildByTag(AlterBox::kTagTick)) {
          at = {k, tag == AlterBox::kTagUpperPicture};
          ++ticks;
        }
      }
    }
    // The tick has to move and not multiply. Every case that asks for its place also checks this.
    EXPECT_LE(ticks, 1);
    return at;
  }
  // Starting to edit empties the box, so the text replaces the random name instead of following
  // it. Editing stays open afterwards, which lets a case go on with backspaces.
  void type(const std::string& s) {
    box->beginEditing();
    box->typeText(s);
  }
  // A point in column k of the chooser as it opened, in its upper or lower half.
  eng::Vec2 inColumn(int k, bool upper) const {
    // The x comes from the strip of columns and the y from the backing, since the backing decides
    // which half was touched. With a height of 237 the points lie 59.25 and 177.75 above its lower
    // edge, well clear of the middle at 118.5.
    const eng::Rect table = editor->getChooser()->worldBoundingBox();
    const eng::Rect area = editor->chooserArea();
    return {table.minX() + AlterBox::kCellWidth * (k + 0.5f), area.minY() + area.size.height * (upper ? 0.75f : 0.25f)};
  }
  // The part of the chooser on screen (its bounding box is the whole strip of columns).
  eng::Rect chooserView() const {
    eng::TableView* t = editor->getChooser();
    return {t->convertToWorldSpace({0, 0}), t->getViewSize()};
  }
  static bool within(const eng::Rect& outer, const eng::Rect& inner) {
    // Leaves room for float rounding in the world transforms.
    constexpr float e = 0.01f;
    return inner.minX() >= outer.minX() - e && inner.maxX() <= outer.maxX() + e && inner.minY() >= outer.minY() - e &&
           inner.maxY() <= outer.maxY() + e;
  }

  // Both pointers are borrowed from the scene tree and must not be used once the editor has left
  // it.
  AlterBox* editor = nullptr;
  eng::EditBox* box = nullptr;
};

TEST_F(NicknameEditor, OpensShieldedInTheMiddleWithARandomNameConfirmOnAndPictureOneTicked) {
  ASSERT_FALSE(app->posts().empty());
  EXPECT_EQ(app->posts().front().name, Notify::kMainLayerShielded);
  // The fallback of -1 keeps a payload without a number from passing as 0.
  EXPECT_EQ(app->posts().front().payload.asInt(-1), 0);
  EXPECT_EQ(editor->getZOrder(), 4);
  EXPECT_EQ(editor->getPosition(), VisibleRect::center());
  EXPECT_EQ(editor->getFrame()->getContentSize(), eng::Size(489, 619));

  // The name is random, so the case can only check that the dictionary is able to produce it.
  EXPECT_EQ(possibleNames().count(text()), 1u) << text();
  EXPECT_TRUE(editor->isConfirmEnabled());
  EXPECT_EQ(confirmPicture(), "x_alterButton2.png");
  EXPECT_EQ(editor->getPicNumber(), 1);
  EXPECT_EQ(tick(), std::make_pair(0, true));

  EXPECT_EQ(box->getPlaceHolder(), a2u("请输入昵称"));
  EXPECT_EQ(box->getMaxLength(), 15);
  EXPECT_EQ(box->getInputFlag(), eng::EditBoxInputFlag::Sensitive);
  EXPECT_EQ(box->getReturnType(), eng::KeyboardReturnType::Done);
  EXPECT_EQ(box->getFontColor(), (eng::Color3B{166, 166, 166}));
  EXPECT_FLOAT_EQ(box->getFontSize(), 30);
}

TEST_F(NicknameEditor, EditingEmptiesTheBoxAndTurnsConfirmOff) {
  box->beginEditing();
  EXPECT_EQ(text(), "");
  EXPECT_FALSE(editor->isConfirmEnabled());
  EXPECT_EQ(confirmPicture(), "x_alterButton1.png");
}

// The name's length is measured in bytes: five Chinese characters take 15 and pass, six take 18
// and are refused. A refused text is replaced in the box by the reason, and confirm goes off with
// it.
TEST_F(NicknameEditor, EveryChangeIsCheckedForLengthEmptinessAndSensitiveWords) {
  struct Case {
    std::string typed;
    int backspaces;
    std::string shown;  // what the box holds afterwards
    bool confirm;
  } cases[] = {
      {U8(u8"五个字名字"), 0, U8(u8"五个字名字"), true},
      {U8(u8"六个字的名字"), 0, a2u("昵称不能超过5个字"), false},
      // The box itself stops at fifteen characters, which in ASCII are fifteen bytes.
      {"abcdefghijklmnopq", 0, "abcdefghijklmno", true},
      {"ab", 2, a2u("请输入昵称"), false},
      {U8(u8"我是admin"), 0, a2u("含有敏感词,请重新输入"), false},
      {U8(u8"小色情猫"), 0, a2u("含有敏感词,请重新输入"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Ends the editing left open by the case before, so that type() begins a new one and the box
    // starts out empty.
    box->endEditing();
    type(c.typed);
    // Two backspaces after "ab" leave nothing, and the box then shows the prompt as its text.
    for (int i = 0; i < c.backspaces; ++i) box->typeKey(eng::EditBox::kKeyBackspace);
    EXPECT_EQ(text(), c.shown);
    EXPECT_EQ(editor->isConfirmEnabled(), c.confirm);
    // The flag and the button's picture are checked together, since a player sees only the
    // picture.
    EXPECT_EQ(confirmPicture(), c.confirm ? "x_alterButton2.png" : "x_alterButton1.png");
  }
}

TEST_F(NicknameEditor, TheLowerHalfOfTheThirdColumnChoosesPictureSixAndTakesTheTick) {
  app->tapPoint(inColumn(2, false));
  EXPECT_EQ(editor->getPicNumber(), 6);
  EXPECT_EQ(editor->getChosenColumn(), 2);
  EXPECT_FALSE(editor->isUpperTouch());
  EXPECT_EQ(tick(), std::make_pair(2, false));

  app->tapPoint(inColumn(0, true));
  EXPECT_EQ(editor->getPicNumber(), 1);
  EXPECT_EQ(tick(), std::make_pair(0, true));
  // Same column, other half: the tick has to move within one cell, not only from cell to cell.
  app->tapPoint(inColumn(0, false));
  EXPECT_EQ(editor->getPicNumber(), 2);
  EXPECT_EQ(tick(), std::make_pair(0, false));
}

TEST_F(NicknameEditor, TheHalfOfATouchIsReadOnTheChoosersBacking) {
  const eng::Rect area = editor->chooserArea();
  EXPECT_EQ(area.size, eng::Size(381, 237));
  // The corners themselves count as inside, and one unit beyond an edge does not.
  EXPECT_TRUE(editor->inChooserArea(area.origin));
  EXPECT_TRUE(editor->inChooserArea({area.maxX(), area.maxY()}));
  EXPECT_FALSE(editor->inChooserArea({area.minX() - 1, area.midY()}));
  EXPECT_FALSE(editor->inChooserArea({area.midX(), area.minY() - 1}));
  EXPECT_FALSE(editor->inChooserArea({area.midX(), area.maxY() + 1}));
  // The exact middle belongs to the lower half, and half a unit above it is already the upper one.
  EXPECT_TRUE(editor->inUpperHalf({area.midX(), area.midY() + 0.5f}));
  EXPECT_FALSE(editor->inUpperHalf({area.midX(), area.midY()}));
}

TEST_F(NicknameEditor, StandsWholeBelowTheLogoAndInsideTheVisibleArea) {
  const eng::Rect frame = editor->getFrame()->worldBoundingBox();
  EXPECT_TRUE(within(VisibleRect::getVisibleRect(), frame));
  auto* logo = app->find({1, LoadingGame::kTagLogo});
  ASSERT_NE(logo, nullptr);
  // The logo breathes up to 1.1 times its size.
  const float logoBottom = logo->getPositionY() - logo->getContentSize().height * 1.1f / 2;
  // The edge is taken at the logo's largest size, measured from its centre. A logo 200 high at y
  // 1000 would reach down to 1000 - 110 = 890.
  EXPECT_LT(frame.maxY(), logoBottom);
  EXPECT_FLOAT_EQ(LoadingGame::logoBottom(), logoBottom);
  // What is inside the frame is inside it.
  for (eng::Node* n : {static_cast<eng::Node*>(box), dice(), confirmButton()})
    EXPECT_TRUE(within(frame, n->worldBoundingBox())) << n->getTag();
  EXPECT_TRUE(within(frame, chooserView()));
}

TEST_F(NicknameEditor, TheChooserOpensOnThreeWholeColumnsAndTheTickSitsOnTheMiddleOfTheChosenHead) {
  const eng::Rect table = chooserView();
  const eng::Rect backing = editor->chooserArea();
  for (int k = 0; k < AlterBox::kVisibleColumns; ++k) {
    eng::Node* cell = editor->getChooser()->cellAtIndex(k);
    ASSERT_NE(cell, nullptr) << k;
    for (int tag : {AlterBox::kTagUpperPicture, AlterBox::kTagLowerPicture}) {
      eng::Node* head = cell->getChildByTag(tag);
      ASSERT_NE(head, nullptr);
      // The head has to fit both areas: the table's view, which shows it, and the backing, on
      // which touches are read.
      EXPECT_TRUE(within(table, head->worldBoundingBox())) << k;
      EXPECT_TRUE(within(backing, head->worldBoundingBox())) << k;
    }
  }
  // The fourth column begins where the table ends: nothing of it peeks in.
  if (eng::Node* fourth = editor->getChooser()->cellAtIndex(AlterBox::kVisibleColumns)) {
    EXPECT_GE(fourth->worldBoundingBox().minX(), table.maxX() - 0.01f);
  }

  // The first pair is already ticked when the editor opens, so this also covers a tap on the head
  // that is chosen. The others change both column and half.
  for (auto [k, upper] : {std::pair{0, true}, {2, false}, {1, true}}) {
    app->tapPoint(inColumn(k, upper));
    ASSERT_EQ(tick(), std::make_pair(k, upper));
    eng::Node* head = editor->getChooser()->cellAtIndex(k)->getChildByTag(upper ? AlterBox::kTagUpperPicture
                                                                                : AlterBox::kTagLowerPicture);
    // Head and tick have different parents, so their boxes are compared in world coordinates.
    const eng::Rect h = head->worldBoundingBox();
    const eng::Rect t = head->getChildByTag(AlterBox::kTagTick)->worldBoundingBox();
    EXPECT_NEAR(t.midX(), h.midX(), 0.01f);
    EXPECT_NEAR(t.midY(), h.midY(), 0.01f);
    EXPECT_TRUE(within(h, t));
  }
}

TEST_F(NicknameEditor, ConfirmSendsTheNameAndThePicture) {
  type(U8(u8"小猫"));
  app->tapPoint(inColumn(1, true));
  ASSERT_EQ(editor->getPicNumber(), 3);
  // The sounds are counted before the tap, because earlier steps may have played some. Confirm
  // must add exactly one.
  const size_t sounds = app->audio("playEffect").size();
  ASSERT_TRUE(app->tap(confirmButton()));
  ASSERT_EQ(transport->size(), 1u);
  // The name travels as percent-encoded UTF-8, three bytes for each of the two characters. The
  // picture is 3 because the upper half of column 1 was tapped.
  EXPECT_EQ(transport->urls()[0],
            HttpManager::getRequestAddress(HTTP_EDITNAME) + "?uid=7&uname=%E5%B0%8F%E7%8C%AB&img=3");
  ASSERT_EQ(app->audio("playEffect").size(), sounds + 1);
  EXPECT_EQ(app->audio("playEffect").back(), MusicManager::effectFile(32));
}

TEST_F(NicknameEditor, ADisabledConfirmSendsNothing) {
  box->beginEditing();
  ASSERT_FALSE(editor->isConfirmEnabled());
  // The result of the tap is ignored on purpose, as a button that is off need not take it. What
  // counts is that no request goes out.
  app->tap(confirmButton());
  EXPECT_EQ(transport->size(), 0u);
}

TEST_F(NicknameEditor, TheServersRefusalStandsInTheBoxUntilTheDiceDrawsANewName) {
  ASSERT_TRUE(app->tap(confirmButton()));
  ASSERT_EQ(transport->size(), 1u);
  const std::string refusal = U8(u8"昵称已被使用");
  // The fields of an answer are separated by question marks. A result of 0 is a refusal, and its
  // error text is meant for the player.
  transport->answer(0, "head=6?result=0?error=" + refusal);
  app->frame();
  EXPECT_EQ(text(), refusal);
  EXPECT_FALSE(editor->isConfirmEnabled());
  // The refusal appears in the box alone: no message frame opens, the waiting sign is gone and the
  // scene does not change.
  EXPECT_EQ(app->find({TAG_FRAME}), nullptr);
  EXPECT_EQ(app->find({TAG_WAITING}), nullptr);
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_LOADING);

  ASSERT_TRUE(app->tap(dice()));
  EXPECT_TRUE(editor->isConfirmEnabled());
  EXPECT_EQ(possibleNames().count(text()), 1u) << text();
}

TEST_F(NicknameEditor, ARefusalLongerThanTheBoxIsShownWholeInsideIt) {
  // Each case in turn: the player reads all of the server's words, not their end.
  for (const std::string& refusal :
       {U8(u8"这个昵称已经有人用了，换一个吧"), U8(u8"昵称已被使用"),
        U8(u8"这个昵称已经有人用了，换一个吧，或者点一下骰子让我们帮你想一个好听的名字")}) {
    SCOPED_TRACE(refusal);
    // Posted directly, without a request, so the cases differ only in the text. A long, a short
    // and a longer one follow each other to show that the fitting of one does not carry over to
    // the next.
    post(Notify::kAlterNameFail, refusal);
    EXPECT_EQ(text(), refusal);
    eng::Label* label = box->getTextLabel();
    // The last text is longer than the fifteen characters the box accepts from typing, so that
    // limit must not cut a refusal.
    EXPECT_EQ(label->getString(), refusal);
    EXPECT_TRUE(label->isVisibleInTree());
    EXPECT_TRUE(within(box->worldBoundingBox(), label->worldBoundingBox()));
  }
  // A line being typed keeps its size and shows its end, where the letters go.
  type("WWWWWWWWWWWWWWW");
  ASSERT_EQ(text(), "WWWWWWWWWWWWWWW");
  eng::Label* label = box->getTextLabel();
  // The refusals before had to be fitted into the box, and typing must bring the label back to its
  // full size.
  EXPECT_FLOAT_EQ(label->getScale(), 1);
  // Without a line wider than the box the next check would prove nothing about which end is shown.
  ASSERT_GT(label->getContentSize().width, box->getContentSize().width);
  EXPECT_NEAR(label->worldBoundingBox().maxX(), box->worldBoundingBox().maxX() - eng::EditBox::kTextPadding, 0.01f);
}

TEST_F(NicknameEditor, TheJavaInputIsShownAsItCameAndConfirmKeepsItsState) {
  // Ten Chinese characters make 30 bytes, which typing would refuse. Coming by this notification
  // the text is shown unchecked, and confirm stays on.
  const std::string long_text = U8(u8"这是一个很长的名字呀");
  post(Notify::kInputStr, long_text);
  EXPECT_EQ(text(), long_text);
  EXPECT_TRUE(editor->isConfirmEnabled());
  // Editing without typing anything turns confirm off and leaves it off. The good name that
  // follows must not turn it on again, so the notification changes the text and nothing else.
  box->beginEditing();
  box->endEditing();
  post(Notify::kInputStr, "ok");
  EXPECT_EQ(text(), "ok");
  EXPECT_FALSE(editor->isConfirmEnabled());
}

TEST_F(NicknameEditor, AnAcceptedNameLeadsToTheMainMenuAndTheEditorLetsGo) {
  ASSERT_TRUE(app->tap(confirmButton()));
  // A result of 1 accepts the name. The name and the picture follow in one field, separated by a
  // semicolon.
  transport->answer(0, U8(u8"head=6?result=1?uname=小猫;img=3"));
  app->frame();
  EXPECT_EQ(UserManager::shareManager()->getUserInfo().nickName, U8(u8"小猫"));
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_MAINMENU);
  // The main menu is already the current scene here, but the editor is only required to be gone
  // after this second.
  app->advance(1);
  EXPECT_EQ(app->find({TAG_MODIFYNAME}), nullptr);
  auto* nc = eng::NotificationCenter::getInstance();
  // An observer left behind would be called for an editor that no longer exists, so both
  // registrations must be gone along with the sprite sheet.
  EXPECT_EQ(nc->observerCount(Notify::kInputStr), 0u);
  EXPECT_EQ(nc->observerCount(Notify::kAlterNameFail), 0u);
  EXPECT_FALSE(eng::SpriteFrameCache::getInstance()->isSheetLoaded("plistR_19.plist"));
}
