// The nickname editor: the random name on opening and from the dice, the checks on every change,
// the head picture chooser, the request it sends and the server's answers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/VisibleRect.h"
#include "data/UserManager.h"
#include "eng/FileUtils.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "net/HttpManager.h"
#include "social/AlterBox.h"
#include "test_loading_support.h"
#include "ui/STBButton.h"

namespace {

// In C++20 a u8 literal is made of char8_t, which std::string does not take; the cast keeps the
// same UTF-8 bytes.
std::string U8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

void post(const char* name, const eng::NotificationPayload& payload = {}) {
  eng::NotificationCenter::getInstance()->postNotification(name, payload);
}

// Every name the dice can draw from the dictionary of the asset pack.
std::set<std::string> possibleNames() {
  // A missing file fails the test here but does not stop it: the value is checked again below
  // before it is read, and an empty text is parsed instead.
  auto xml = eng::FileUtils::getInstance()->getContents("GameFont/sjqm.plist");
  EXPECT_TRUE(xml.has_value());
  auto lists = AlterBox::readNameParts(xml ? *xml : "");
  std::set<std::string> names;
  // Each form leaves one of the three lists out, so the same name comes up once for every line of
  // the unused list; the set keeps it once. Callers only ask whether a shown name is among them,
  // since the draw itself is random.
  for (int a = 0; a < GetCount(lists[0], '\n'); ++a)
    for (int b = 0; b < GetCount(lists[1], '\n'); ++b)
      for (int c = 0; c < GetCount(lists[2], '\n'); ++c)
        for (int form = 0; form < 4; ++form) names.insert(AlterBox::composeName(lists, a, b, c, form));
  return names;
}

}  // namespace

// Form 0 joins a line of the first list to one of the second, form 1 the first to the third; forms
// 2 and 3 put a "v" between the second and third lists, in that order and reversed. The case {0,
// 2, 1, 3} therefore takes C1 and B2 and gives "C1vB2", whatever its first index.
TEST(NicknameRules, FourFormsOfTheRandomName) {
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
  // The middle key is left out on purpose: its slot must stay empty, and the text of sjqm_2 must
  // still land in slot 2 instead of moving up.
  auto lists = AlterBox::readNameParts(
      "<plist><dict><key>sjqm_0</key><string>a\nb</string><key>sjqm_2</key><string>c</string></dict></plist>");
  EXPECT_EQ(lists[0], "a\nb");
  EXPECT_EQ(lists[1], "");
  EXPECT_EQ(lists[2], "c");
  // In turn: no text, a document cut off in the middle, something that is not XML, and a
  // well-formed list whose root is an array where a dictionary is needed.
  for (const char* bad : {"", "<plist><dict><key>sjqm_0</key>", "not xml at all", "<plist><array/></plist>"}) {
    auto none = AlterBox::readNameParts(bad);
    EXPECT_EQ(none[0] + none[1] + none[2], "") << bad;
  }
}

TEST(NicknameRules, ColumnsAndHalvesOfTheChooser) {
  // Pictures are numbered from 1 down each column, then on to the next: column * 2 + 1 above and
  // column * 2 + 2 below, so column 2 gives 6 for its lower half.
  EXPECT_EQ(AlterBox::pictureOf(0, true), 1);
  EXPECT_EQ(AlterBox::pictureOf(0, false), 2);
  EXPECT_EQ(AlterBox::pictureOf(2, false), 6);
  EXPECT_EQ(AlterBox::pictureOf(5, false), 12);
  // The edges belong to the area: both corners (176, 478) and (557, 715) count, while one point
  // further left, below or above does not.
  EXPECT_TRUE(AlterBox::inChooserArea({176, 478}));
  EXPECT_TRUE(AlterBox::inChooserArea({557, 715}));
  EXPECT_FALSE(AlterBox::inChooserArea({175, 600}));
  EXPECT_FALSE(AlterBox::inChooserArea({300, 477}));
  EXPECT_FALSE(AlterBox::inChooserArea({300, 716}));
  // The boundary line itself, y = 597, counts as the upper half.
  EXPECT_TRUE(AlterBox::inUpperHalf({300, 597}));
  EXPECT_FALSE(AlterBox::inUpperHalf({300, 596.5f}));
}

class NicknameEditor : public LoginFixture {
 protected:
  void SetUp() override {
    LoginFixture::SetUp();
    ASSERT_NE(toSettledLoading(), nullptr);
    UserManager::shareManager()->freshUserData("7%%3");
    // Cleared just before the editor opens, so that the first post in the log is one the opening
    // made and not a leftover from loading.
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
  // Gives an empty name when the button or its sprite is not found, so a comparison fails with a
  // message instead of the test crashing on null.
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
      // A table column may have no live cell at the moment, so a null here is skipped and not
      // taken as an error.
      if (!cell) continue;
      for (int tag : {AlterBox::kTagUpperPicture, AlterBox::kTagLowerPicture}) {
        eng::Node* picture = cell->getChildByTag(tag);
        if (picture && picture->getChildByTag(AlterBox::kTagTick)) {
          at = {k, tag == AlterBox::kTagUpperPicture};
          ++ticks;
        }
      }
    }
    // The position found last overwrites an earlier one, so the count is what reveals an old tick
    // that was not removed when the choice moved.
    EXPECT_LE(ticks, 1);
    return at;
  }
  // Starting to edit empties the box, so the typed text replaces the random name and is not added
  // to it.
  void type(const std::string& s) {
    box->beginEditing();
    box->typeText(s);
  }

  AlterBox* editor = nullptr;
  eng::EditBox* box = nullptr;
};

TEST_F(NicknameEditor, OpensShieldedInTheMiddleWithARandomNameConfirmOnAndPictureOneTicked) {
  ASSERT_FALSE(app->posts().empty());
  EXPECT_EQ(app->posts().front().name, Notify::kMainLayerShielded);
  EXPECT_EQ(app->posts().front().payload.asInt(-1), 0);
  EXPECT_EQ(editor->getZOrder(), 4);
  EXPECT_EQ(editor->getPosition(), VisibleRect::center());
  EXPECT_EQ(editor->getFrame()->getContentSize(), eng::Size(489, 619));

  // The name is drawn at random, so it is checked for membership in the set of possible names, not
  // against a fixed text.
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
    // The case before left its editing session open and perhaps a refusal in the box; ending it
    // lets type() begin a new session with an empty box.
    box->endEditing();
    type(c.typed);
    for (int i = 0; i < c.backspaces; ++i) box->typeKey(eng::EditBox::kKeyBackspace);
    EXPECT_EQ(text(), c.shown);
    EXPECT_EQ(editor->isConfirmEnabled(), c.confirm);
    EXPECT_EQ(confirmPicture(), c.confirm ? "x_alterButton2.png" : "x_alterButton1.png");
  }
}

TEST_F(NicknameEditor, TheLowerHalfOfTheThirdColumnChoosesPictureSixAndTakesTheTick) {
  // The chooser's third column starts 2 x 142.8 points into the table.
  const eng::Rect table = editor->getChooser()->worldBoundingBox();
  // Two and a half column widths, 357 points from the table's left edge, is the middle of column
  // 2, and y = 520 lies below the 597 boundary: 2 * 2 + 2 = 6.
  app->tapPoint({table.minX() + 142.8f * 2.5f, 520});
  EXPECT_EQ(editor->getPicNumber(), 6);
  EXPECT_EQ(editor->getChosenColumn(), 2);
  EXPECT_FALSE(editor->isUpperTouch());
  EXPECT_EQ(tick(), std::make_pair(2, false));

  app->tapPoint({table.minX() + 142.8f * 0.5f, 650});
  EXPECT_EQ(editor->getPicNumber(), 1);
  EXPECT_EQ(tick(), std::make_pair(0, true));
  // Same column as the tap before, but the other half: the tick has to move within one cell, not
  // only between cells.
  app->tapPoint({table.minX() + 142.8f * 0.5f, 500});
  EXPECT_EQ(editor->getPicNumber(), 2);
  EXPECT_EQ(tick(), std::make_pair(0, false));
}

TEST_F(NicknameEditor, ConfirmSendsTheNameAndThePicture) {
  type(U8(u8"小猫"));
  const eng::Rect table = editor->getChooser()->worldBoundingBox();
  app->tapPoint({table.minX() + 142.8f * 1.5f, 650});
  ASSERT_EQ(editor->getPicNumber(), 3);
  // Counted after the picture has been tapped, so that the one sound added below can only come
  // from the confirm button.
  const size_t sounds = app->audio("playEffect").size();
  ASSERT_TRUE(app->tap(confirmButton()));
  ASSERT_EQ(transport->size(), 1u);
  // The uid is the 7 given in SetUp, the name travels as percent-encoded UTF-8, three bytes for
  // each character, and img carries the picture number 3, not the column index 1.
  EXPECT_EQ(transport->urls()[0],
            HttpManager::getRequestAddress(HTTP_EDITNAME) + "?uid=7&uname=%E5%B0%8F%E7%8C%AB&img=3");
  ASSERT_EQ(app->audio("playEffect").size(), sounds + 1);
  EXPECT_EQ(app->audio("playEffect").back(), MusicManager::effectFile(32));
}

TEST_F(NicknameEditor, ADisabledConfirmSendsNothing) {
  box->beginEditing();
  ASSERT_FALSE(editor->isConfirmEnabled());
  // The result of the tap is not asserted; what matters is that no request reaches the transport.
  app->tap(confirmButton());
  EXPECT_EQ(transport->size(), 0u);
}

TEST_F(NicknameEditor, TheServersRefusalStandsInTheBoxUntilTheDiceDrawsANewName) {
  // No typing is needed first: the random name of the opening already has confirm on.
  ASSERT_TRUE(app->tap(confirmButton()));
  ASSERT_EQ(transport->size(), 1u);
  const std::string refusal = U8(u8"昵称已被使用");
  transport->answer(0, "head=6?result=0?error=" + refusal);
  // The answer is checked only after a frame has run.
  app->frame();
  EXPECT_EQ(text(), refusal);
  EXPECT_FALSE(editor->isConfirmEnabled());
  // The refusal is shown in the editor alone: no message frame opens over it, the waiting overlay
  // is gone, and the player stays on the loading scene.
  EXPECT_EQ(app->find({TAG_FRAME}), nullptr);
  EXPECT_EQ(app->find({TAG_WAITING}), nullptr);
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_LOADING);

  ASSERT_TRUE(app->tap(dice()));
  EXPECT_TRUE(editor->isConfirmEnabled());
  EXPECT_EQ(possibleNames().count(text()), 1u) << text();
}

TEST_F(NicknameEditor, TheJavaInputIsShownAsItCameAndConfirmKeepsItsState) {
  // Ten characters, twice what typing allows: text arriving by this notification skips the length
  // check, so it is shown whole and confirm stays on.
  const std::string long_text = U8(u8"这是一个很长的名字呀");
  post(Notify::kInputStr, long_text);
  EXPECT_EQ(text(), long_text);
  EXPECT_TRUE(editor->isConfirmEnabled());
  // Beginning to edit turns confirm off, which sets up the opposite case: even an acceptable text
  // such as "ok" must not turn it on again.
  box->beginEditing();
  box->endEditing();
  post(Notify::kInputStr, "ok");
  EXPECT_EQ(text(), "ok");
  EXPECT_FALSE(editor->isConfirmEnabled());
}

TEST_F(NicknameEditor, AnAcceptedNameLeadsToTheMainMenuAndTheEditorLetsGo) {
  ASSERT_TRUE(app->tap(confirmButton()));
  transport->answer(0, U8(u8"head=6?result=1?uname=小猫;img=3"));
  app->frame();
  EXPECT_EQ(UserManager::shareManager()->getUserInfo().nickName, U8(u8"小猫"));
  EXPECT_EQ(SceneManager::sharedManager()->getCurrentScene(), SCENE_MAINMENU);
  // The scene has already changed after one frame, but the editor is looked for only once another
  // second has passed.
  app->advance(1);
  EXPECT_EQ(app->find({TAG_MODIFYNAME}), nullptr);
  auto* nc = eng::NotificationCenter::getInstance();
  // An observer left registered would be called on an editor that no longer exists at the next
  // such post.
  EXPECT_EQ(nc->observerCount(Notify::kInputStr), 0u);
  EXPECT_EQ(nc->observerCount(Notify::kAlterNameFail), 0u);
  EXPECT_FALSE(eng::SpriteFrameCache::getInstance()->isSheetLoaded("plistR_19.plist"));
}
