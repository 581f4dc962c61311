#pragma once
// Something a menu can press. The menu hit-tests its items by their bounding boxes and tells
// them when they are pressed, released and activated; what a press looks like is the item's own.
#include <functional>

#include "eng/Node.h"

namespace eng {

class MenuItem : public Node {
 public:
  using Callback = std::function<void(MenuItem*)>;

  static std::shared_ptr<MenuItem> create(Callback callback = {});
  bool init() override;
  bool init(Callback callback);

  // Calls the callback with this item when it is enabled.
  virtual void activate();
  // The finger came onto / went off the item.
  virtual void selected() { selected_ = true; }
  virtual void unselected() { selected_ = false; }
  bool isSelected() const { return selected_; }
  virtual void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }
  void setCallback(Callback callback) { callback_ = std::move(callback); }
  bool hasCallback() const { return static_cast<bool>(callback_); }
  // The area that takes touches, in the parent's (the menu's) space.
  Rect rect() const { return boundingBox(); }

 private:
  Callback callback_;
  bool enabled_ = true;
  bool selected_ = false;
};
using MenuItemPtr = std::shared_ptr<MenuItem>;

}  // namespace eng
