#include "eng/MenuItem.h"

namespace eng {

std::shared_ptr<MenuItem> MenuItem::create(Callback callback) { return eng::create<MenuItem>(std::move(callback)); }

bool MenuItem::init() { return init(Callback{}); }

bool MenuItem::init(Callback callback) {
  setAnchorPoint({0.5f, 0.5f});
  setCascadeOpacityEnabled(true);
  callback_ = std::move(callback);
  return true;
}

void MenuItem::activate() {
  if (!enabled_ || !callback_) return;
  // The callback may remove this item (closing its dialog); keep it and the callback alive
  // until the call returns.
  auto keep = weak_from_this().lock();
  auto callback = callback_;
  callback(this);
}

}  // namespace eng
