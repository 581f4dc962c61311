/*
 * Holds a set of items and turns a touch into a press on one of them. onTouchBegan() claims a
 * touch only when it lands on a usable item; after that the highlight follows the finger, and
 * onTouchEnded() activates the item if the finger lifts on the one where it started. One touch is
 * tracked at a time, and stopTracking() is the common way back to the idle state. The items are
 * held weakly here, since the child list owns them.
 */
#include "eng/Menu.h"

#include <algorithm>

#include "eng/ClippingNode.h"
#include "eng/Director.h"
#include "eng/ScrollView.h"

namespace eng {

std::shared_ptr<Menu> Menu::create() { return eng::create<Menu>(); }

std::shared_ptr<Menu> Menu::create(std::initializer_list<NodePtr> items) {
  return eng::create<Menu>(std::vector<NodePtr>(items));
}

std::shared_ptr<Menu> Menu::createWithArray(const std::vector<NodePtr>& items) { return eng::create<Menu>(items); }

bool Menu::init() { return init(std::vector<NodePtr>{}); }

bool Menu::init(const std::vector<NodePtr>& items) {
  ignoreAnchorPointForPosition(true);
  setAnchorPoint({0.5f, 0.5f});
  auto* d = Director::getInstance();
  setContentSize(d ? d->getWinSize() : Size(720, 1280));
  setPosition(0, 0);
  setCascadeOpacityEnabled(true);
  for (auto& item : items)
    if (item) addChild(item);
  return true;
}

void Menu::setEnabled(bool on) {
  enabled_ = on;
  // Disabling in the middle of a press also clears the highlight.
  if (!on) stopTracking();
}

void Menu::setTouchPriority(int priority) {
  if (priority_ == priority) return;
  priority_ = priority;
  if (!isRunning()) return;
  // A menu that is not registered needs nothing more, as onEnter() registers with the stored
  // priority.
  if (auto* disp = TouchDispatcher::current())
    if (disp->isRegistered(this)) disp->setPriority(this, priority);
}

void Menu::onEnter() {
  // Registered before the children enter, as layers do, so that among handlers of one priority
  // the outer one is asked first.
  if (auto* disp = TouchDispatcher::current()) disp->addTargetedDelegate(this, priority_, true);
  Node::onEnter();
}

void Menu::onExit() {
  if (auto* disp = TouchDispatcher::current()) disp->removeDelegate(this);
  stopTracking();
  Node::onExit();
}

void Menu::removeChild(Node* child, bool cleanup) {
  auto sel = selected_.lock();
  // A highlighted item would otherwise leave the menu still looking pressed. The touch itself
  // stays tracked until it ends.
  if (sel && sel.get() == child) {
    sel->unselected();
    selected_.reset();
  }
  Node::removeChild(child, cleanup);
}

std::shared_ptr<MenuItem> Menu::itemForTouch(const Touch* touch) const {
  // Item rectangles are compared in the menu's own space, so moving or scaling the menu does not
  // upset the test.
  const Vec2 local = convertToNodeSpace(touch->getLocation());
  const auto& kids = getChildren();
  // Topmost first: children later in the list are drawn over earlier ones.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(it->get());
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    if (item->rect().containsPoint(local)) return std::static_pointer_cast<MenuItem>(*it);
  }
  return nullptr;
}

void Menu::selectItem(const std::shared_ptr<MenuItem>& item) {
  auto current = selected_.lock();
  // Also covers a finger that moves over empty space, where both are null.
  if (current == item) return;
  if (current) current->unselected();
  selected_ = item;
  if (item) item->selected();
}

void Menu::stopTracking() {
  if (auto current = selected_.lock()) current->unselected();
  selected_.reset();
  pressed_.reset();
  tracking_ = false;
  trackedTouch_ = -1;
}

bool Menu::isClippedAway(Vec2 designPoint) const {
  // A button in a list row that is half scrolled out must not react where it is not drawn.
  for (const Node* n = getParent(); n; n = n->getParent()) {
    // Every ancestor is asked, so with nested views a single one that hides the point is enough to
    // refuse it.
    if (auto* view = dynamic_cast<const ScrollView*>(n); view && !view->isPointInView(designPoint)) return true;
    if (auto* clip = dynamic_cast<const ClippingNode*>(n);
        clip && !clip->worldClippingRect().containsPoint(designPoint))
      return true;
  }
  return false;
}

bool Menu::onTouchBegan(Touch* touch) {
  // A second finger is refused while one is tracked.
  if (tracking_ || !enabled_ || !isRunning() || !isVisibleInTree()) return false;
  if (isClippedAway(touch->getLocation())) return false;
  // Only a touch on an item is taken: a menu spans the whole screen, and one that took touches
  // on its empty space would block everything under it.
  auto item = itemForTouch(touch);
  if (!item) return false;
  tracking_ = true;
  trackedTouch_ = touch->getId();
  // pressed_ keeps the item where the touch began, while selected_ changes as the finger slides.
  pressed_ = item;
  selectItem(item);
  return true;
}

void Menu::onTouchMoved(Touch* touch) {
  if (!tracking_ || touch->getId() != trackedTouch_) return;
  if (!enabled_) {
    stopTracking();
    return;
  }
  // Off the items this passes null, which clears the highlight; sliding back on sets it again.
  selectItem(itemForTouch(touch));
}

void Menu::onTouchEnded(Touch* touch) {
  if (!tracking_ || touch->getId() != trackedTouch_) return;
  // The activated callback may release the last owner of this menu, so hold it until the method
  // returns.
  auto keep = weak_from_this().lock();
  auto item = itemForTouch(touch);
  auto began = pressed_.lock();
  // Sliding from one button to another and lifting there fires neither.
  const bool fire = enabled_ && item && item == began && isVisibleInTree();
  // The menu is idle again before the callback runs, so the callback may disable it or remove
  // items freely.
  stopTracking();
  if (fire) item->activate();
}

void Menu::onTouchCancelled(Touch* touch) {
  if (!tracking_ || touch->getId() != trackedTouch_) return;
  stopTracking();
}

void Menu::alignItemsVertically(float padding) {
  // Starting at -padding cancels the one padding too many that the loop adds. Two items 40 high
  // with padding 10 give 90, so y starts at 45 and the positions are 25 and -25, first child on
  // top. The position is the middle of the slot, which suits items anchored at their centre.
  float height = -padding;
  for (auto& c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
  float y = height / 2;
  for (auto& c : getChildren()) {
    const float h = c->getContentSize().height * c->getScaleY();
    c->setPosition(0, y - h / 2);
    y -= h + padding;
  }
}

void Menu::alignItemsHorizontally(float padding) {
  // Same scheme from left to right: two items 100 wide with padding 20 give 220, x starts at -110,
  // and the positions are -60 and 60.
  float width = -padding;
  for (auto& c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
  float x = -width / 2;
  for (auto& c : getChildren()) {
    const float w = c->getContentSize().width * c->getScaleX();
    c->setPosition(x + w / 2, 0);
    x += w + padding;
  }
}

}  // namespace eng
