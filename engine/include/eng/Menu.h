#pragma once
// A group of buttons that takes touches as one targeted, swallowing handler of its own priority.
// It takes a touch only when the touch lands on an enabled, visible item that no clipping
// ancestor hides; a press fires when the finger is lifted on the item it went down on.
#include <initializer_list>
#include <vector>

#include "eng/MenuItem.h"
#include "eng/Touch.h"

namespace eng {

class Menu : public Node, public TouchDelegate {
 public:
  static constexpr int kDefaultTouchPriority = -128;

  static std::shared_ptr<Menu> create();
  static std::shared_ptr<Menu> create(std::initializer_list<NodePtr> items);
  static std::shared_ptr<Menu> createWithArray(const std::vector<NodePtr>& items);
  // At (0, 0), positioned by its lower-left corner, as large as the design area.
  bool init() override;
  bool init(const std::vector<NodePtr>& items);

  // A disabled menu takes no touches (it stays registered, so it keeps its place among
  // handlers of the same priority).
  void setEnabled(bool on);
  bool isEnabled() const { return enabled_; }
  void setTouchPriority(int priority);
  void setHandlerPriority(int priority) { setTouchPriority(priority); }
  int getTouchPriority() const { return priority_; }

  // Stacks the items around the menu's origin, first item at the top / on the left.
  void alignItemsVertically(float padding = 5);
  void alignItemsHorizontally(float padding = 5);

  // The item under the finger while a touch is held, else null.
  MenuItem* getSelectedItem() const { return selected_.lock().get(); }
  bool isTracking() const { return tracking_; }

  void onEnter() override;
  void onExit() override;
  void removeChild(Node* child, bool cleanup = true) override;

  bool onTouchBegan(Touch* touch) override;
  void onTouchMoved(Touch* touch) override;
  void onTouchEnded(Touch* touch) override;
  void onTouchCancelled(Touch* touch) override;

 private:
  std::shared_ptr<MenuItem> itemForTouch(const Touch* touch) const;
  // True when a clipping ancestor (a list, a clipping node) hides the point.
  bool isClippedAway(Vec2 designPoint) const;
  void selectItem(const std::shared_ptr<MenuItem>& item);
  void stopTracking();

  std::weak_ptr<MenuItem> selected_;  // under the finger now
  std::weak_ptr<MenuItem> pressed_;   // where the touch began
  int priority_ = kDefaultTouchPriority;
  int trackedTouch_ = -1;
  bool enabled_ = true;
  bool tracking_ = false;
};
using MenuPtr = std::shared_ptr<Menu>;

}  // namespace eng
