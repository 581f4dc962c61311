/*
 * Makes a menu item from two sheet frames and passes its presses to the owner as the button
 * itself. Both factories end in the five-argument init; a switch differs by having no wobble and
 * by keeping a second frame name to swap in.
 */
#include "ui/STBButton.h"

#include "eng/Actions.h"
#include "eng/Sprite.h"

namespace {
constexpr float kWobbleHalf = 0.3f;

eng::NodePtr picture(const std::string& frame) { return eng::Sprite::createWithSpriteFrameName(frame); }
}  // namespace

std::shared_ptr<STBButton> STBButton::create(const std::string& normalFrame, const std::string& pressedFrame,
                                             const eng::Vec2& position, Callback callback) {
  return eng::create<STBButton>(normalFrame, pressedFrame, position, std::move(callback), true);
}

std::shared_ptr<STBButton> STBButton::createChangeButton(const std::string& onFrame, const std::string& offFrame,
                                                         const eng::Vec2& position, Callback callback) {
  auto button = eng::create<STBButton>(onFrame, onFrame, position, std::move(callback), false);
  if (button) button->offFrame_ = offFrame;
  return button;
}

bool STBButton::init() { return init("", "", {}, Callback{}, false); }

bool STBButton::init(const std::string& normalFrame, const std::string& pressedFrame, const eng::Vec2& position,
                     Callback callback, bool wobble) {
  auto normal = picture(normalFrame);
  auto pressed = picture(pressedFrame);
  if (wobble) {
    // Wide for 0.3 s, then tall for 0.3 s, repeated for as long as the picture exists.
    pressed->runAction(eng::RepeatForever::create(eng::Sequence::create(
        {eng::ScaleTo::create(kWobbleHalf, 1.1f, 0.9f), eng::ScaleTo::create(kWobbleHalf, 0.9f, 1.1f)})));
  }
  // The engine's callback hands over the menu item; the owner wants the button itself.
  eng::MenuItem::Callback forward;
  // The cast holds because the item handed over is this button. Without a callback, forward stays
  // empty.
  if (callback) forward = [cb = std::move(callback)](eng::MenuItem* item) { cb(static_cast<STBButton*>(item)); };
  if (!eng::MenuItemSprite::init(normal, pressed, nullptr, std::move(forward))) return false;
  setPosition(position);
  onFrame_ = normalFrame;
  // The wobble happens about the middle of the button, not its corner.
  pressed->setAnchorPoint({0.5f, 0.5f});
  // Needs the content size, so it comes after the base init.
  pressed->setPosition(getContentSize().width / 2, getContentSize().height / 2);
  return true;
}

// Each state gets a sprite of its own, since a node can have just one parent.
void STBButton::showFrame(const std::string& frame) {
  setNormalImage(picture(frame));
  setSelectedImage(picture(frame));
}

// The flag flips first, so the first call on a new switch shows the "off" frame.
void STBButton::changeImage() {
  isOn_ = !isOn_;
  showFrame(isOn_ ? onFrame_ : offFrame_);
}
