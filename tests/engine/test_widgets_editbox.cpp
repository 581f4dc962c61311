// The edit box: focus by tap, typing through the director, the length limit in characters,
// backspace over multi-byte characters, return, and the order of the delegate calls.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "WidgetTestSupport.h"
#include "eng/EditBox.h"
#include "eng/Layer.h"
#include "eng/Scale9Sprite.h"

namespace {

using eng::Vec2;

// Writes down the delegate calls in order, so tests can check both which notifications came and
// which did not.
class Recorder : public eng::EditBoxDelegate {
 public:
  std::vector<std::string> calls;
  // Optional hook, empty unless a test sets it. It runs inside the change notification, after the
  // call is logged, and may alter the box from there.
  std::function<void(eng::EditBox*, const std::string&)> onChanged;
  void editBoxEditingDidBegin(eng::EditBox*) override { calls.push_back("begin"); }
  void editBoxEditingDidEnd(eng::EditBox*) override { calls.push_back("end"); }
  void editBoxTextChanged(eng::EditBox* box, const std::string& text) override {
    calls.push_back("changed:" + text);
    if (onChanged) onChanged(box, text);
  }
  void editBoxReturn(eng::EditBox*) override { calls.push_back("return"); }
};

using engtest::ProbeLayer;

class EditBoxTest : public engtest::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    writePng("board.png", 60, 60);
    box = eng::EditBox::create({300, 83}, "board.png");
    ASSERT_TRUE(box);
    box->setPosition(360, 640);  // centred: spans x 210..510, y 598.5..681.5
    box->setDelegate(&rec);
    box->setPlaceHolder("请输入昵称");
    scene()->addChild(box);
  }
  // Input goes to the director rather than to the box, so it reaches whichever box has the focus,
  // or none.
  void type(const std::string& s) { director_->textInput(s); }
  void key(int k) { director_->keyEdit(k); }
  eng::EditBoxPtr box;
  Recorder rec;
};

TEST_F(EditBoxTest, ShowsThePlaceholderUntilThereIsText) {
  EXPECT_EQ(box->getContentSize(), eng::Size(300, 83));
  auto* bg = dynamic_cast<eng::Scale9Sprite*>(box->getBackground());
  ASSERT_NE(bg, nullptr);
  // The 60 by 60 picture is stretched to the size of the box.
  EXPECT_EQ(bg->getPreferredSize(), eng::Size(300, 83));
  EXPECT_TRUE(box->isShowingPlaceholder());
  EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
  EXPECT_FALSE(box->getTextLabel()->isVisible());
  EXPECT_EQ(box->getPlaceholderLabel()->getString(), "请输入昵称");
  EXPECT_EQ(box->getTextLabel()->getFontName(), "黑体");

  box->setFontColor({166, 166, 166});
  box->setText("已有名字");
  EXPECT_TRUE(box->getTextLabel()->isVisible());
  EXPECT_FALSE(box->getPlaceholderLabel()->isVisible());
  EXPECT_EQ(box->getTextLabel()->getString(), "已有名字");
  EXPECT_EQ(box->getTextLabel()->getColor(), eng::Color3B({166, 166, 166}));
  // Programmatic text is not typing: no delegate call, no length limit.
  box->setMaxLength(2);
  box->setText("昵称不能超过5个字");
  EXPECT_EQ(box->getText(), "昵称不能超过5个字");
  EXPECT_TRUE(rec.calls.empty());

  box->setText("a");
  EXPECT_FLOAT_EQ(box->getTextLabel()->getPositionX(), eng::EditBox::kTextPadding);
}

TEST_F(EditBoxTest, APutTextIsShownWholeAndATypedLineShowsItsEnd) {
  // True when all four edges of a rectangle lie within the box, compared in world coordinates so
  // that the label's scale counts.
  auto inside = [&](const eng::Rect& r) {
    const eng::Rect b = box->worldBoundingBox();
    return r.minX() >= b.minX() && r.maxX() <= b.maxX() && r.minY() >= b.minY() && r.maxY() <= b.maxY();
  };
  auto* label = box->getTextLabel();
  // Longer than the box by a little and by a lot: wrapped, then smaller too, always all of it.
  for (const std::string& text : {std::string("这个昵称已经有人用了，换一个吧"), std::string(120, 'w')}) {
    SCOPED_TRACE(text);
    box->setText(text);
    // The text is fitted by layout alone; no characters are cut off.
    EXPECT_EQ(label->getString(), text);
    EXPECT_TRUE(inside(label->worldBoundingBox()));
    EXPECT_FLOAT_EQ(label->getPositionX(), eng::EditBox::kTextPadding);
  }
  // Refers to the last text of the loop: 120 wide letters do not fit by wrapping alone.
  EXPECT_LT(label->getScale(), 1);
  box->setText("short");
  // A short text afterwards must undo both the shrinking and the wrapping left by the long one.
  EXPECT_FLOAT_EQ(label->getScale(), 1);
  EXPECT_EQ(label->getDimensions(), eng::Size());

  box->beginEditing();
  type(std::string(40, 'w'));
  // While typing, the label keeps its full size and slides left until its right edge sits one
  // padding inside the box. A label 500 wide would thus start 200 plus the padding left of the
  // box's edge.
  ASSERT_GT(label->getContentSize().width, 300);
  EXPECT_FLOAT_EQ(label->getScale(), 1);
  EXPECT_FLOAT_EQ(label->getPositionX() + label->getContentSize().width, 300 - eng::EditBox::kTextPadding);
}

TEST_F(EditBoxTest, TheCursorBlinksAfterTheTextOnlyWhileTheBoxHasTheFocus) {
  eng::Node* cursor = box->getCursor();
  ASSERT_NE(cursor, nullptr);
  EXPECT_FALSE(cursor->isVisible());
  advance(1);
  EXPECT_FALSE(cursor->isVisible());

  tap({400, 650});
  ASSERT_TRUE(box->isEditing());
  EXPECT_TRUE(cursor->isVisible());
  // With no text yet, the cursor stands where the first letter will go.
  EXPECT_FLOAT_EQ(cursor->getPositionX(), eng::EditBox::kTextPadding);
  // On, off, on, each half a second.
  std::vector<bool> seen;
  for (int i = 0; i < 4; ++i) {
    advance(0.5);
    seen.push_back(cursor->isVisible());
  }
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true}));

  // The last step above left the cursor visible; another half second hides it, so that typing can
  // be seen to bring it back.
  advance(0.5);
  ASSERT_FALSE(cursor->isVisible());
  type("abc");
  // Solid again at once, just after the last letter, inside the box.
  EXPECT_TRUE(cursor->isVisible());
  auto* label = box->getTextLabel();
  const float textEnd = label->getPositionX() + label->getContentSize().width;
  // The gap after the last letter is more than 0 and less than 4 units.
  EXPECT_GT(cursor->getPositionX(), textEnd);
  EXPECT_LT(cursor->getPositionX(), textEnd + 4);
  EXPECT_GT(cursor->getContentSize().height, 0);
  EXPECT_LE(cursor->getContentSize().height, box->getContentSize().height);

  key(eng::EditBox::kKeyReturn);
  EXPECT_FALSE(cursor->isVisible());
  advance(1.2);
  EXPECT_FALSE(cursor->isVisible());

  // A tap elsewhere takes the focus away too.
  tap({400, 650});
  EXPECT_TRUE(cursor->isVisible());
  tap({50, 50});
  EXPECT_FALSE(box->isEditing());
  EXPECT_FALSE(cursor->isVisible());
}

TEST_F(EditBoxTest, TapFocusesTypingAppendsAndReturnEnds) {
  type("ignored");  // no focus yet
  EXPECT_EQ(box->getText(), "");
  tap({400, 650});
  EXPECT_TRUE(box->isEditing());
  EXPECT_TRUE(backend_->isTextInputActive());
  type("ab");
  type("c");
  EXPECT_EQ(box->getText(), "abc");
  EXPECT_EQ(box->getTextLabel()->getString(), "abc");
  key(eng::EditBox::kKeyReturn);
  EXPECT_FALSE(box->isEditing());
  EXPECT_FALSE(backend_->isTextInputActive());
  // The focus is gone, so neither this letter nor the backspace may change the text or reach the
  // delegate.
  type("d");
  key(eng::EditBox::kKeyBackspace);
  EXPECT_EQ(box->getText(), "abc");
  // Each piece of input gives one change call carrying the whole text, and "return" comes before
  // "end".
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"begin", "changed:ab", "changed:abc", "return", "end"}));
}

TEST_F(EditBoxTest, MaximumLengthCountsCharactersNotBytes) {
  box->setMaxLength(5);
  box->beginEditing();
  type("你好");
  type("世界再见");  // only one more fits
  // Two of the five places were taken, so three of the four new characters fit and the last is
  // dropped. Counted in bytes, the first two alone would already be 6.
  EXPECT_EQ(box->getText(), "你好世界再");
  type("x");  // full: nothing happens
  // Input that is refused entirely causes no change call.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"begin", "changed:你好", "changed:你好世界再"}));
  key(eng::EditBox::kKeyBackspace);
  EXPECT_EQ(box->getText(), "你好世界");
  type("ab");
  // Four characters leave one place: "a" is taken, "b" is not.
  EXPECT_EQ(box->getText(), "你好世界a");
}

TEST_F(EditBoxTest, BackspaceRemovesOneWholeCharacter) {
  box->beginEditing();
  // One, three and four bytes in UTF-8, so the backspaces below must remove 4, then 3, then 1
  // byte.
  type("a你😀");
  for (const char* expect : {"a你", "a", ""}) {
    key(eng::EditBox::kKeyBackspace);
    EXPECT_EQ(box->getText(), expect);
  }
  const size_t calls = rec.calls.size();
  key(eng::EditBox::kKeyBackspace);  // nothing left to remove
  EXPECT_EQ(rec.calls.size(), calls);
  EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
  // Text from outside with a broken tail keeps a visible mark per broken byte, and backspace
  // takes them one at a time.
  box->setText(std::string("ok\xe4\xbd", 4));
  // The two stray bytes begin a three-byte character that never ends. Each becomes its own U+FFFD,
  // which is the bytes EF BF BD, so the text stays valid UTF-8 and backspace has whole characters
  // to remove.
  EXPECT_EQ(box->getText(), "ok\xEF\xBF\xBD\xEF\xBF\xBD");
  key(eng::EditBox::kKeyBackspace);
  EXPECT_EQ(box->getText(), "ok\xEF\xBF\xBD");
  key(eng::EditBox::kKeyBackspace);
  EXPECT_EQ(box->getText(), "ok");
}

TEST_F(EditBoxTest, TapOutsideEndsEditingAndStillReachesWhatIsBelow) {
  auto layer = eng::create<ProbeLayer>();
  layer->setTouchEnabled(true);
  scene()->addChild(layer);
  tap({400, 650});
  EXPECT_EQ(layer->began, 0);  // the box took its own tap
  ASSERT_TRUE(box->isEditing());
  // Outside the box: the tap ends the editing but is not swallowed, so the layer gets it as well.
  tap({100, 100});
  EXPECT_FALSE(box->isEditing());
  EXPECT_EQ(layer->began, 1);
  // Losing the focus to a tap gives "end" without "return", which belongs to the return key.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(EditBoxTest, HiddenOrDisabledBoxesDoNotFocus) {
  box->setVisible(false);
  tap({400, 650});
  EXPECT_FALSE(box->isEditing());
  box->setVisible(true);
  box->setEnabled(false);
  tap({400, 650});
  EXPECT_FALSE(box->isEditing());
  box->setEnabled(true);
  tap({400, 650});
  EXPECT_TRUE(box->isEditing());
  // Disabling a focused box must release the keyboard too, not just refuse later taps.
  box->setEnabled(false);
  EXPECT_FALSE(box->isEditing());
  EXPECT_FALSE(backend_->isTextInputActive());
}

TEST_F(EditBoxTest, DelegateMayReplaceTheTextWhileItChanges) {
  // The nickname editor's way: an over-long name is replaced by the reason, from inside the
  // change notification.
  rec.onChanged = [](eng::EditBox* b, const std::string& text) {
    // Compares bytes: five of these characters are 15 bytes and pass, six are 18 and are replaced.
    if (text.size() > 15) b->setText("昵称不能超过5个字");
  };
  // The box counts characters, so its own limit of 15 lets the sixth one through to the delegate.
  box->setMaxLength(15);
  box->beginEditing();
  type("一二三四五");
  EXPECT_EQ(box->getText(), "一二三四五");
  type("六");
  EXPECT_EQ(box->getText(), "昵称不能超过5个字");
  // "begin" and two changes. The setText inside the handler must not notify again: the replacement
  // is itself 25 bytes long, so the handler would call itself without end.
  EXPECT_EQ(rec.calls.size(), 3u);
}

TEST_F(EditBoxTest, InputModesAndFlagsShapeWhatIsTyped) {
  // One row of the table: typed goes in, text is what the box stores and shown is what its label
  // displays. The last two differ only for the password row.
  struct Case {
    eng::EditBoxInputMode mode;
    eng::EditBoxInputFlag flag;
    std::string typed, text, shown;
  };
  using M = eng::EditBoxInputMode;
  using F = eng::EditBoxInputFlag;
  // The password row shows one star per character, four for 密码ab, not one per byte. In the last
  // row the literal is split after \xff because a hex escape takes in every hex digit that
  // follows, and "b" is one.
  const Case cases[] = {
      {M::SingleLine, F::None, "a\nb\r\tc", "abc", "abc"},
      {M::Any, F::None, "a\nb", "a\nb", "a\nb"},
      {M::Numeric, F::None, "1a2.3", "123", "123"},
      {M::Decimal, F::None, "1a2.3", "12.3", "12.3"},
      {M::PhoneNumber, F::None, "+86 1x3", "+86 13", "+86 13"},
      {M::SingleLine, F::Password, "密码ab", "密码ab", "****"},
      {M::SingleLine, F::InitialCapsAllCharacters, "ab c", "AB C", "AB C"},
      {M::SingleLine, F::InitialCapsWord, "ab cd", "Ab Cd", "Ab Cd"},
      {M::SingleLine, F::InitialCapsSentence, "ab. cd ef", "Ab. Cd ef", "Ab. Cd ef"},
      {M::SingleLine, F::None,
       std::string("a\xff"
                   "b",
                   3),
       "a\xEF\xBF\xBD"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Clears what the previous row left; setText is not typing, so the previous row's mode does
    // not matter here.
    box->setText("");
    box->setInputMode(c.mode);
    box->setInputFlag(c.flag);
    box->beginEditing();
    type(c.typed);
    EXPECT_EQ(box->getText(), c.text);
    EXPECT_EQ(box->getTextLabel()->getString(), c.shown);
    // Ends the session so that the next row's mode and flag are set while nobody is editing.
    box->endEditing();
  }
}

TEST_F(EditBoxTest, OnlyOneBoxHasTheKeyboard) {
  auto other = eng::EditBox::create({200, 50}, eng::Node::create());
  Recorder otherRec;
  other->setDelegate(&otherRec);
  // Centred like the first box, it spans y 275 to 325 and so does not overlap it; each tap hits
  // only one of them.
  other->setPosition(360, 300);
  scene()->addChild(other);
  tap({400, 650});
  tap({360, 300});
  EXPECT_FALSE(box->isEditing());
  EXPECT_TRUE(other->isEditing());
  type("x");
  EXPECT_EQ(box->getText(), "");
  EXPECT_EQ(other->getText(), "x");
  // The first box is told that its editing ended although no return was pressed, and it hears
  // nothing of the typed letter.
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(otherRec.calls, (std::vector<std::string>{"begin", "changed:x"}));
}

TEST_F(EditBoxTest, LeavingTheScreenDropsTheKeyboardQuietly) {
  box->beginEditing();
  // Unlike a tap elsewhere, removal ends the editing without an "end" call, so the delegate is not
  // called while the scene is being taken apart.
  box->removeFromParent();
  EXPECT_FALSE(box->isEditing());
  EXPECT_FALSE(backend_->isTextInputActive());
  EXPECT_EQ(rec.calls, std::vector<std::string>{"begin"});
  // The box has already left the scene, so the fixture's pointer is its last owner here and the
  // reset below really destroys it.
  box->beginEditing();
  box.reset();  // destroyed while focused: later typing reaches nobody
  type("x");
  key(eng::EditBox::kKeyReturn);
  EXPECT_FALSE(backend_->isTextInputActive());
}

TEST_F(EditBoxTest, TypedTextArrivesThroughTheBackendsInput) {
  box->beginEditing();
  eng::ScriptedInput text;
  text.kind = eng::ScriptedInput::Text;
  text.text = "你好";
  eng::ScriptedInput backspace;
  backspace.kind = eng::ScriptedInput::Key;
  backspace.key = eng::EditBox::kKeyBackspace;
  // Queued events wait for the next frame, which handles them in order: the text arrives first,
  // then backspace takes its second character.
  backend_->queue(text);
  backend_->queue(backspace);
  frame();
  EXPECT_EQ(box->getText(), "你");
}

}  // namespace
