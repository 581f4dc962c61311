/*
 * A menu item whose face is a label node: it is scaled while pressed and recoloured while
 * disabled. The resting scale and the enabled colour are saved on the way into those states and
 * restored on the way out, so the overrides read the old state before they call the base class.
 */
#include "eng/MenuItemLabel.h"

namespace eng {

std::shared_ptr<MenuItemLabel> MenuItemLabel::create(const NodePtr& label, Callback callback) {
  return eng::create<MenuItemLabel>(label, std::move(callback));
}

bool MenuItemLabel::init(const NodePtr& label, Callback callback) {
  if (!MenuItem::init(std::move(callback))) return false;
  setLabel(label);
  return true;
}

void MenuItemLabel::setLabel(const NodePtr& label) {
  if (label_ == label) return;
  if (label_ && label_->getParent() == this) removeChild(label_.get(), true);
  label_ = label;
  if (!label_) {
    setContentSize({});
    return;
  }
  // addChild() refuses a node that has a parent. Leaving without cleanup keeps the label's actions
  // and schedules.
  if (label_->getParent() && label_->getParent() != this) label_->removeFromParentAndCleanup(false);
  label_->setAnchorPoint({0, 0});
  label_->setPosition(0, 0);
  // Read before the disabled colour is applied below, or enabling the item could not bring the
  // label's own colour back.
  enabledColor_ = label_->getColor();
  if (label_->getParent() != this) addChild(label_);
  setContentSize(label_->getContentSize());
  if (!isEnabled()) label_->setColor(disabledColor_);
}

void MenuItemLabel::setDisabledColor(const Color3B& c) {
  disabledColor_ = c;
  if (label_ && !isEnabled()) label_->setColor(c);
}

void MenuItemLabel::selected() {
  // A repeated call must not take the pressed scale for the resting one, or the scaling would
  // compound.
  if (!isSelected()) restScale_ = getScale();
  MenuItem::selected();
  setScale(restScale_ * kPressedScale);
}

void MenuItemLabel::unselected() {
  if (isSelected()) setScale(restScale_);
  MenuItem::unselected();
}

void MenuItemLabel::setEnabled(bool on) {
  // Only a real change counts: disabling twice would save the disabled colour as the enabled one.
  if (on != isEnabled() && label_) {
    if (on) {
      label_->setColor(enabledColor_);
    } else {
      enabledColor_ = label_->getColor();
      label_->setColor(disabledColor_);
    }
  }
  MenuItem::setEnabled(on);
}

}  // namespace eng
