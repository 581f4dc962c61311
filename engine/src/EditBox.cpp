/*
 * An on-screen text field made of a text label, a placeholder label and a blinking cursor. A tap
 * that ends inside calls beginEditing, which takes the keyboard from the box in gFocused and gives
 * the director two receivers. Typed text then goes through typeText and filter into text_, keys go
 * through typeKey, and changes end in refresh, which fills the labels and has layout and
 * placeCursor position them. The labels only mirror text_, so a change to it must be followed by
 * refresh. setText takes a shorter way, past the filter and the delegate.
 */
#include "eng/EditBox.h"

#include "eng/Actions.h"
#include "eng/Backend.h"
#include "eng/Director.h"
#include "eng/LayerColor.h"
#include "eng/Scale9Sprite.h"
#include "eng/Utf8.h"

#include <algorithm>
#include <string_view>

namespace eng {

namespace {
// The one box that has the keyboard. Raw: the box clears it when it stops editing or dies.
EditBox* gFocused = nullptr;

// Each try at fitting a long text shrinks it by this much; past the last one it is clipped.
constexpr float kFitShrink = 0.9f;
// If no try fits, the scale ends at 0.9 to the 16th power, about 0.185.
constexpr int kFitTries = 16;
// The cursor stands a little taller than the letters.
constexpr float kCursorHeight = 1.15f;
// Clear of the last letter, which the font may draw up to the end of its advance.
constexpr float kCursorGap = 2;

bool isAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char32_t toUpperAscii(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Start of the last code point of a non-empty text; a stray continuation byte counts alone.
size_t lastCharStart(const std::string& s) {
  size_t start = s.size() - 1;
  while (start > 0 && s.size() - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  // The decode must reach exactly the end. For the bytes C3 A9 the start is 0 and both go; for 'a'
  // followed by a lone 80 the decode stops after the 'a', so the position of the last byte is
  // returned.
  size_t pos = start;
  decodeUtf8(s, pos);
  return pos == s.size() ? start : s.size() - 1;
}
}  // namespace

std::shared_ptr<EditBox> EditBox::create(const Size& size, const NodePtr& background) {
  return eng::create<EditBox>(size, background);
}

std::shared_ptr<EditBox> EditBox::create(const Size& size, const std::string& backgroundFile) {
  return eng::create<EditBox>(size, Scale9Sprite::create(backgroundFile));
}

std::shared_ptr<EditBox> EditBox::createWithSpriteFrameName(const Size& size, const std::string& frameName) {
  return eng::create<EditBox>(size, Scale9Sprite::createWithSpriteFrameName(frameName));
}

bool EditBox::init() { return init(Size(200, 50), nullptr); }

// The labels and the cursor are made in turn, and rebuildLabel already runs layout in between,
// which is why layout and placeCursor put up with null members.
bool EditBox::init(const Size& size, const NodePtr& background) {
  setAnchorPoint({0.5f, 0.5f});
  setCascadeOpacityEnabled(true);
  background_ = background;
  if (background_) {
    if (background_->getParent()) background_->removeFromParentAndCleanup(false);
    addChild(background_, -1);
  }
  rebuildLabel(textLabel_, fontName_, fontSize_);
  rebuildLabel(placeholderLabel_, placeholderFontName_, placeholderFontSize_);
  cursor_ = LayerColor::create(Color4B{255, 255, 255, 255}, kCursorWidth, fontSize_);
  cursor_->setVisible(false);
  addChild(cursor_, 1, kCursorTag);
  setContentSize(size);
  refresh();
  return true;
}

EditBox::~EditBox() {
  if (gFocused != this) return;
  gFocused = nullptr;
  if (auto* d = Director::getInstance()) d->clearTextReceiver();
}

// Replaces the label held in the caller's member and carries its text over. Colour and visibility
// are not carried, so callers run refresh afterwards.
void EditBox::rebuildLabel(LabelPtr& label, const std::string& font, float size) {
  std::string text = label ? label->getString() : std::string();
  if (label) removeChild(label.get(), true);
  label = Label::create(text, font, size);
  if (!label) return;
  label->setAnchorPoint({0, 0.5f});
  addChild(label);
  layout();
}

void EditBox::onContentSizeChanged() { layout(); }

void EditBox::layout() {
  const Size& s = getContentSize();
  if (auto* bg = dynamic_cast<Scale9Sprite*>(background_.get())) bg->setPreferredSize(s);
  if (background_) {
    background_->setAnchorPoint({0.5f, 0.5f});
    background_->setPosition(s.width / 2, s.height / 2);
  }
  for (auto* l : {textLabel_.get(), placeholderLabel_.get()})
    if (l) l->setPosition(kTextPadding, s.height / 2);
  if (textLabel_) {
    // Undoes what an earlier fitWhole left behind, or the width measured below would be that of
    // wrapped text.
    textLabel_->setScale(1);
    textLabel_->setDimensions(Size());
    const float room = s.width - 2 * kTextPadding;
    const float width = textLabel_->getContentSize().width;
    // Typed text 230 wide in room for 180 is moved 50 to the left of the padding, so its last
    // letter meets the right edge and visit clips the start.
    if (width > room) {
      // A message put in the box (a refusal, a reason) is read whole; a line being typed shows
      // its end, where the typing happens.
      if (textSet_)
        fitWhole(*textLabel_, s);
      else
        textLabel_->setPositionX(kTextPadding + room - width);
    }
  }
  placeCursor();
}

void EditBox::fitWhole(Label& label, const Size& s) {
  const float room = s.width - 2 * kTextPadding;
  const float height = s.height - kTextPadding;
  float scale = 1;
  for (int i = 0; i < kFitTries; ++i) {
    // The wrap width grows as the scale shrinks: with room 180 and scale 0.9 the text wraps at
    // 200, which is 180 once drawn.
    label.setDimensions(Size(room / scale, 0));
    if (label.getContentSize().height * scale <= height) break;
    scale *= kFitShrink;
  }
  label.setScale(scale);
}

void EditBox::placeCursor() {
  if (!cursor_) return;
  const Size& s = getContentSize();
  // Font size 20 gives a height of 23 in a box 50 high, but 16 in a box 20 high. It never falls
  // below 1.
  const float h = std::min(fontSize_ * kCursorHeight, std::max(1.f, s.height - 4));
  float x = kTextPadding;
  if (!text_.empty() && textLabel_)
    x = textLabel_->getPositionX() + textLabel_->getContentSize().width * textLabel_->getScaleX() + kCursorGap;
  // A text that fills the line would push the cursor past the padding by the gap, so it is held at
  // the padding instead.
  x = std::clamp(x, 0.f, std::max(0.f, s.width - kTextPadding));
  cursor_->setContentSize({kCursorWidth, h});
  cursor_->setPosition(x, (s.height - h) / 2);
  cursor_->setColor(fontColor_);
}

void EditBox::startCursor() {
  if (!cursor_) return;
  // Solid right after every change, so the player sees where the next letter goes.
  cursor_->stopAllActions();
  cursor_->setVisible(true);
  // The earlier blink has to be stopped before this one starts, otherwise several would run on the
  // one cursor and hide it out of step.
  cursor_->runAction(RepeatForever::create(Sequence::create(
      {DelayTime::create(kCursorBlink), Hide::create(), DelayTime::create(kCursorBlink), Show::create()})));
}

void EditBox::stopCursor() {
  if (!cursor_) return;
  cursor_->stopAllActions();
  cursor_->setVisible(false);
}

void EditBox::refresh() {
  if (textLabel_) {
    // One star per code point, not per byte, so a two-byte é shows as one. The string is set
    // before layout because layout measures it.
    if (inputFlag_ == EditBoxInputFlag::Password)
      textLabel_->setString(std::string(utf8Length(text_), '*'));
    else
      textLabel_->setString(text_);
    textLabel_->setColor(fontColor_);
    textLabel_->setVisible(!text_.empty());
    layout();
  }
  if (placeholderLabel_) {
    placeholderLabel_->setString(placeholder_);
    placeholderLabel_->setColor(placeholderColor_);
    placeholderLabel_->setVisible(text_.empty());
  }
}

// The maximum length and the input mode are not applied here, and the delegate is not called.
void EditBox::setText(const std::string& utf8) {
  text_ = sanitizeUtf8(utf8);
  // Makes layout wrap and shrink a long text instead of showing its end; the next typed change
  // turns this off.
  textSet_ = true;
  refresh();
  if (editing_) startCursor();
}

void EditBox::setPlaceHolder(const std::string& utf8) {
  placeholder_ = sanitizeUtf8(utf8);
  refresh();
}

void EditBox::setFont(const std::string& name, float size) {
  fontName_ = name;
  fontSize_ = size;
  rebuildLabel(textLabel_, fontName_, fontSize_);
  refresh();
}
void EditBox::setFontName(const std::string& name) { setFont(name, fontSize_); }
void EditBox::setFontSize(float size) { setFont(fontName_, size); }
void EditBox::setFontColor(const Color3B& c) {
  fontColor_ = c;
  refresh();
}

void EditBox::setPlaceholderFont(const std::string& name, float size) {
  placeholderFontName_ = name;
  placeholderFontSize_ = size;
  rebuildLabel(placeholderLabel_, placeholderFontName_, placeholderFontSize_);
  refresh();
}
void EditBox::setPlaceholderFontName(const std::string& name) { setPlaceholderFont(name, placeholderFontSize_); }
void EditBox::setPlaceholderFontSize(float size) { setPlaceholderFont(placeholderFontName_, size); }
void EditBox::setPlaceholderFontColor(const Color3B& c) {
  placeholderColor_ = c;
  refresh();
}

void EditBox::setInputFlag(EditBoxInputFlag f) {
  inputFlag_ = f;
  refresh();
}

// While the box is not registered the value is just kept, and onEnter registers with it.
void EditBox::setTouchPriority(int priority) {
  if (priority_ == priority) return;
  priority_ = priority;
  if (auto* disp = TouchDispatcher::current())
    if (disp->isRegistered(this)) disp->setPriority(this, priority);
}

void EditBox::setEnabled(bool on) {
  enabled_ = on;
  if (!on) endEditing();
}

void EditBox::beginEditing() {
  if (editing_) return;
  auto* director = Director::getInstance();
  if (!director) return;
  // The other box goes first: its stopEditingSilently clears the director's receivers, and done
  // later it would clear the ones set below.
  if (gFocused && gFocused != this) gFocused->endEditing();
  editing_ = true;
  gFocused = this;
  startCursor();
  // The director keeps the receivers, so they hold the box weakly and do not keep it alive.
  // shared_from_this needs a box already owned by a shared_ptr.
  std::weak_ptr<EditBox> weak = std::static_pointer_cast<EditBox>(shared_from_this());
  director->setTextReceiver(
      [weak](const std::string& text) {
        if (auto box = weak.lock()) box->typeText(text);
      },
      [weak](int key) {
        if (auto box = weak.lock()) box->typeKey(key);
      });
  if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::stopEditingSilently() {
  if (!editing_) return;
  // Cleared before anything else, so a delegate that calls endEditing again from its callback
  // returns at once.
  editing_ = false;
  stopCursor();
  if (gFocused == this) {
    gFocused = nullptr;
    if (auto* d = Director::getInstance()) d->clearTextReceiver();
  }
}

void EditBox::endEditing() {
  if (!editing_) return;
  stopEditingSilently();
  if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

// Returns what may be added and leaves text_ alone. With InitialCapsSentence, text "Hi." and typed
// " you" give " You": the space leaves beforeSpace at '.', so y is raised, then Y itself is
// remembered and o stays small.
std::string EditBox::filter(const std::string& utf8) const {
  const std::string clean = sanitizeUtf8(utf8);
  std::string out;
  // Capitalisation looks at what precedes each character: the text, then what came before it
  // in this input.
  char32_t before = 0;       // last character, 0 at the start
  char32_t beforeSpace = 0;  // last character that is not a space or line break
  auto remember = [&](char32_t c) {
    before = c;
    if (c != ' ' && c != '\n') beforeSpace = c;
  };
  for (size_t pos = 0; pos < text_.size();) remember(decodeUtf8(text_, pos));
  for (size_t pos = 0; pos < clean.size();) {
    char32_t c = decodeUtf8(clean, pos);
    if (c == '\n' || c == '\r') {
      // Line breaks survive in Any mode alone, where a carriage return becomes a line feed.
      if (inputMode_ != EditBoxInputMode::Any) continue;
      c = '\n';
    } else if (c < 0x20 || c == 0x7f) {
      continue;
    }
    const bool digit = c >= '0' && c <= '9';
    if (inputMode_ == EditBoxInputMode::Numeric && !digit) continue;
    if (inputMode_ == EditBoxInputMode::Decimal && !digit && c != '.') continue;
    if (inputMode_ == EditBoxInputMode::PhoneNumber && !digit &&
        std::u32string_view(U"+*#-() ").find(c) == std::u32string_view::npos)
      continue;
    if (isAsciiLetter(c)) {
      // A 0 means that no character came before, so the first letter in an empty box counts as a
      // start.
      const bool wordStart = before == 0 || before == ' ' || before == '\n';
      const bool sentenceStart = beforeSpace == 0 || beforeSpace == '.' || beforeSpace == '!' || beforeSpace == '?';
      if (inputFlag_ == EditBoxInputFlag::InitialCapsAllCharacters ||
          (inputFlag_ == EditBoxInputFlag::InitialCapsWord && wordStart) ||
          (inputFlag_ == EditBoxInputFlag::InitialCapsSentence && sentenceStart))
        c = toUpperAscii(c);
    }
    appendUtf8(out, c);
    // Dropped characters do not get here, so they have no effect on the case of the next letter.
    remember(c);
  }
  return out;
}

void EditBox::typeText(const std::string& utf8) {
  if (!editing_) return;
  const std::string allowed = filter(utf8);
  size_t length = utf8Length(text_);
  std::string added;
  for (size_t pos = 0; pos < allowed.size();) {
    // The limit counts code points, and 0 or less means no limit. With a maximum of 10 and 8
    // present, "abcd" adds "ab".
    if (maxLength_ > 0 && length >= static_cast<size_t>(maxLength_)) break;
    const size_t start = pos;
    decodeUtf8(allowed, pos);
    added.append(allowed, start, pos - start);
    ++length;
  }
  if (added.empty()) return;
  text_ += added;
  textSet_ = false;
  refresh();
  startCursor();
  if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::typeKey(int key) {
  if (!editing_) return;
  if (key == kKeyBackspace) {
    if (text_.empty()) return;
    text_.erase(lastCharStart(text_));
    textSet_ = false;
    refresh();
    startCursor();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
  } else if (key == kKeyReturn) {
    // The delegate may remove the box from the screen on return.
    auto keep = weak_from_this().lock();
    // Silent, so that editBoxReturn comes before editBoxEditingDidEnd; endEditing would send the
    // second one at once.
    stopEditingSilently();
    if (delegate_) delegate_->editBoxReturn(this);
    // Tested again because editBoxReturn may have cleared the delegate.
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
  }
}

bool EditBox::isInside(Vec2 designPoint) const {
  const Vec2 local = convertToNodeSpace(designPoint);
  const Size& s = getContentSize();
  return Rect(0, 0, s.width, s.height).containsPoint(local);
}

void EditBox::onEnter() {
  if (auto* disp = TouchDispatcher::current()) disp->addTargetedDelegate(this, priority_, true);
  Node::onEnter();
}

void EditBox::onExit() {
  if (auto* disp = TouchDispatcher::current()) disp->removeDelegate(this);
  // Leaving the screen drops the keyboard without telling the delegate, which may be the owner
  // that is taking this box down.
  stopEditingSilently();
  Node::onExit();
}

void EditBox::visit(Renderer& renderer, const DrawContext& parent) {
  // Returning before pushClip keeps the clip stack matched with the pop below.
  if (!isVisible()) return;
  // One line of text longer than the box must not spill over its neighbours.
  const Affine world = parent.world * nodeToParentTransform();
  const Size& s = getContentSize();
  renderer.pushClip(world.applyRect(Rect(0, 0, s.width, s.height)));
  Node::visit(renderer, parent);
  renderer.popClip();
}

// Returning true claims the touch, and onTouchEnded then decides: a finger that slides out before
// lifting does not start editing.
bool EditBox::onTouchBegan(Touch* touch) {
  if (!enabled_ || !isRunning() || !isVisibleInTree()) return false;
  if (isInside(touch->getLocation())) return true;
  // A tap elsewhere ends the editing and goes on to whatever it was meant for.
  if (editing_) endEditing();
  return false;
}

void EditBox::onTouchEnded(Touch* touch) {
  if (!enabled_ || !isInside(touch->getLocation())) return;
  beginEditing();
}

}  // namespace eng
