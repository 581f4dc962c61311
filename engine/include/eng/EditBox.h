#pragma once
// A one-box text field. A tap on it takes the keyboard focus: typed text goes to the box until
// return is pressed or the player taps somewhere else. The text is shown in a label over the
// background, or the placeholder when the text is empty; a blinking cursor marks where typing
// goes while the box has the focus.
#include <string>

#include "eng/Label.h"
#include "eng/Node.h"
#include "eng/Touch.h"

namespace eng {

class EditBox;

class EditBoxDelegate {
 public:
  virtual ~EditBoxDelegate() = default;
  virtual void editBoxEditingDidBegin(EditBox* box) {}
  virtual void editBoxEditingDidEnd(EditBox* box) {}
  // After every change the player makes (typing, backspace); not after setText.
  virtual void editBoxTextChanged(EditBox* box, const std::string& text) {}
  // Return was pressed; editing ends right after (editBoxEditingDidEnd follows).
  virtual void editBoxReturn(EditBox* box) {}
};

// What the player may type. Everything but Any keeps the text on one line.
enum class EditBoxInputMode { Any, EmailAddress, Numeric, PhoneNumber, Url, Decimal, SingleLine };
// Password shows one '*' per character; Sensitive only asks the platform keyboard not to learn
// the words; the caps flags capitalise ASCII letters as they are typed.
enum class EditBoxInputFlag {
  None,
  Password,
  Sensitive,
  InitialCapsWord,
  InitialCapsSentence,
  InitialCapsAllCharacters
};
// The label of the platform keyboard's return key, where the platform has one.
enum class KeyboardReturnType { Default, Done, Send, Search, Go };

class EditBox : public Node, public TouchDelegate {
 public:
  // Above the menus (-128) so that a tap on a button next to a focused box first ends the
  // editing and then still reaches the button, below the modal layers (-129 swallowing and lower).
  static constexpr int kDefaultTouchPriority = -129;
  static constexpr int kKeyBackspace = 1;
  static constexpr int kKeyReturn = 2;
  static constexpr float kTextPadding = 8;
  // The cursor is on, then off, this long each.
  static constexpr float kCursorBlink = 0.5f;
  static constexpr float kCursorWidth = 2;
  static constexpr int kCursorTag = 1;
  static constexpr const char* kDefaultFont = "黑体";

  // The background is stretched to the size when it is a nine-slice picture.
  static std::shared_ptr<EditBox> create(const Size& size, const NodePtr& background);
  // A nine-slice background from a file, or a sheet frame of that name.
  static std::shared_ptr<EditBox> create(const Size& size, const std::string& backgroundFile);
  static std::shared_ptr<EditBox> createWithSpriteFrameName(const Size& size, const std::string& frameName);
  bool init() override;
  bool init(const Size& size, const NodePtr& background);

  // Programmatic text: no length limit, no delegate call. It is shown whole, over more lines and
  // smaller where it is longer than the box; typed text keeps one line and shows its end.
  void setText(const std::string& utf8);
  const std::string& getText() const { return text_; }
  void setPlaceHolder(const std::string& utf8);
  const std::string& getPlaceHolder() const { return placeholder_; }
  void setFont(const std::string& name, float size);
  void setFontName(const std::string& name);
  void setFontSize(float size);
  void setFontColor(const Color3B& c);
  const std::string& getFontName() const { return fontName_; }
  float getFontSize() const { return fontSize_; }
  const Color3B& getFontColor() const { return fontColor_; }
  void setPlaceholderFont(const std::string& name, float size);
  void setPlaceholderFontName(const std::string& name);
  void setPlaceholderFontSize(float size);
  void setPlaceholderFontColor(const Color3B& c);
  const Color3B& getPlaceholderFontColor() const { return placeholderColor_; }
  // In characters (UTF-8 code points); 0 or less means no limit. Applies to typed text only.
  void setMaxLength(int characters) { maxLength_ = characters; }
  int getMaxLength() const { return maxLength_; }
  void setInputMode(EditBoxInputMode m) { inputMode_ = m; }
  EditBoxInputMode getInputMode() const { return inputMode_; }
  void setInputFlag(EditBoxInputFlag f);
  EditBoxInputFlag getInputFlag() const { return inputFlag_; }
  void setReturnType(KeyboardReturnType t) { returnType_ = t; }
  KeyboardReturnType getReturnType() const { return returnType_; }
  void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
  EditBoxDelegate* getDelegate() const { return delegate_; }
  void setTouchPriority(int priority);
  int getTouchPriority() const { return priority_; }
  // A disabled box ignores taps and loses the focus.
  void setEnabled(bool on);
  bool isEnabled() const { return enabled_; }

  // Focus, as a tap gives it; ending calls editBoxEditingDidEnd.
  void beginEditing();
  void endEditing();
  bool isEditing() const { return editing_; }

  // What the keyboard delivers while the box has the focus (ignored otherwise): text to insert,
  // and the edit keys kKeyBackspace and kKeyReturn. Tests type through these.
  void typeText(const std::string& utf8);
  void typeKey(int key);

  // The label that shows the text, and the one that shows the placeholder.
  Label* getTextLabel() const { return textLabel_.get(); }
  Label* getPlaceholderLabel() const { return placeholderLabel_.get(); }
  bool isShowingPlaceholder() const { return text_.empty(); }
  Node* getBackground() const { return background_.get(); }
  // The cursor: shown and blinking only while the box has the focus.
  Node* getCursor() const { return cursor_.get(); }

  void onEnter() override;
  void onExit() override;
  void visit(Renderer& renderer, const DrawContext& parent) override;
  ~EditBox() override;

  bool onTouchBegan(Touch* touch) override;
  void onTouchEnded(Touch* touch) override;

 protected:
  void onContentSizeChanged() override;

 private:
  void rebuildLabel(LabelPtr& label, const std::string& font, float size);
  void refresh();
  void layout();
  // A programmatic text that does not fit one line: wrapped and scaled down until it fits.
  void fitWhole(Label& label, const Size& box);
  void placeCursor();
  void startCursor();
  void stopCursor();
  bool isInside(Vec2 designPoint) const;
  // The typed text as the input mode and flags let it through.
  std::string filter(const std::string& utf8) const;
  void stopEditingSilently();

  NodePtr background_;
  NodePtr cursor_;
  LabelPtr textLabel_, placeholderLabel_;
  std::string text_, placeholder_;
  std::string fontName_ = kDefaultFont, placeholderFontName_ = kDefaultFont;
  float fontSize_ = 24, placeholderFontSize_ = 24;
  Color3B fontColor_ = Color3B::WHITE;
  Color3B placeholderColor_{166, 166, 166};
  int maxLength_ = 0;
  EditBoxInputMode inputMode_ = EditBoxInputMode::Any;
  EditBoxInputFlag inputFlag_ = EditBoxInputFlag::None;
  KeyboardReturnType returnType_ = KeyboardReturnType::Default;
  EditBoxDelegate* delegate_ = nullptr;
  int priority_ = kDefaultTouchPriority;
  bool enabled_ = true;
  bool editing_ = false;
  // The text came from setText, not the keyboard.
  bool textSet_ = true;
};
using EditBoxPtr = std::shared_ptr<EditBox>;

}  // namespace eng
