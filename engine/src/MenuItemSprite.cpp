/*
 * A menu item with up to three pictures as children, for the normal, selected and disabled states,
 * of which one at most is visible. The setters swap a picture through replaceImage(), and each
 * change of picture or state ends in updateImagesVisibility(), which picks the one to show.
 */
#include "eng/MenuItemSprite.h"

namespace eng {

namespace {
// Private tags: the owner's own tags on the pictures are left alone when they set one.
constexpr int kNormalTag = 0x4e4f524d;
constexpr int kSelectedTag = 0x53454c45;
constexpr int kDisabledTag = 0x44495341;
}  // namespace

std::shared_ptr<MenuItemSprite> MenuItemSprite::create(const NodePtr& normal, const NodePtr& selected,
                                                       Callback callback) {
  return eng::create<MenuItemSprite>(normal, selected, nullptr, std::move(callback));
}

std::shared_ptr<MenuItemSprite> MenuItemSprite::create(const NodePtr& normal, const NodePtr& selected,
                                                       const NodePtr& disabled, Callback callback) {
  return eng::create<MenuItemSprite>(normal, selected, disabled, std::move(callback));
}

bool MenuItemSprite::init() { return init(nullptr, nullptr, nullptr, Callback{}); }

bool MenuItemSprite::init(const NodePtr& normal, const NodePtr& selected, const NodePtr& disabled, Callback callback) {
  if (!MenuItem::init(std::move(callback))) return false;
  setNormalImage(normal);
  setSelectedImage(selected);
  setDisabledImage(disabled);
  return true;
}

// slot must refer to normal_, selected_ or disabled_, because the test for remaining use compares
// against those three.
void MenuItemSprite::replaceImage(NodePtr& slot, const NodePtr& image, int tag) {
  if (slot == image) return;
  // The picture may come from another parent, and addChild() would refuse it while it is still
  // there.
  if (image && image->getParent() && image->getParent() != this) image->removeFromParentAndCleanup(false);
  NodePtr old = slot;
  // Emptied first, so the comparison below finds only uses of the old picture by the other states.
  slot = nullptr;
  // The same picture may serve two states; it leaves only when no state uses it any more.
  if (old && old->getParent() == this && old != normal_ && old != selected_ && old != disabled_)
    removeChild(old.get(), true);
  slot = image;
  if (!image) return;
  image->setAnchorPoint({0, 0});
  image->setPosition(0, 0);
  // A picture already serving another state is a child by now and is not added twice. A tag set by
  // its owner is kept.
  if (image->getParent() != this) addChild(image, 0, image->getTag() == kInvalidTag ? tag : image->getTag());
}

void MenuItemSprite::setNormalImage(const NodePtr& image) {
  replaceImage(normal_, image, kNormalTag);
  // Only the normal picture sets the item's size, so the size does not jump when the state
  // changes.
  setContentSize(normal_ ? normal_->getContentSize() : Size());
  updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(const NodePtr& image) {
  replaceImage(selected_, image, kSelectedTag);
  updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(const NodePtr& image) {
  replaceImage(disabled_, image, kDisabledTag);
  updateImagesVisibility();
}

void MenuItemSprite::selected() {
  // The base class updates the flag first, since the visibility choice reads it.
  MenuItem::selected();
  updateImagesVisibility();
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool on) {
  MenuItem::setEnabled(on);
  updateImagesVisibility();
}

// Disabled outranks selected, and a state without a picture falls back to the normal one. If that
// is missing too, nothing is shown.
void MenuItemSprite::updateImagesVisibility() {
  Node* shown = normal_.get();
  if (!isEnabled()) {
    if (disabled_) shown = disabled_.get();
  } else if (isSelected() && selected_) {
    shown = selected_.get();
  }
  // Compared by pointer, so a picture shared by two states gets the same answer both times it
  // comes up.
  for (Node* n : {normal_.get(), selected_.get(), disabled_.get()})
    if (n) n->setVisible(n == shown);
}

}  // namespace eng
