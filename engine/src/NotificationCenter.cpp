#include "eng/NotificationCenter.h"

#include <algorithm>

namespace eng {

namespace {
NotificationCenter* gInstance = nullptr;
}

const std::string& NotificationPayload::asText() const {
  static const std::string kEmpty;
  return hasText() ? std::get<std::string>(value) : kEmpty;
}

NotificationCenter* NotificationCenter::getInstance() {
  if (!gInstance) gInstance = new NotificationCenter();
  return gInstance;
}

void NotificationCenter::destroyInstance() {
  delete gInstance;
  gInstance = nullptr;
}

bool NotificationCenter::addObserver(const void* observer, const std::string& name, Handler handler) {
  if (!handler || name.empty()) return false;
  if (hasObserver(observer, name)) return false;
  regs_.push_back(std::make_shared<Registration>(Registration{observer, name, std::move(handler), true}));
  return true;
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
  for (auto& r : regs_) {
    if (r->alive && r->observer == observer && r->name == name) {
      r->alive = false;
      break;  // at most one live registration per observer and name
    }
  }
  if (posting_ == 0) {
    std::erase_if(regs_, [](const std::shared_ptr<Registration>& r) { return !r->alive; });
  }
}

int NotificationCenter::removeAllObservers(const void* observer) {
  int n = 0;
  for (auto& r : regs_) {
    if (r->alive && r->observer == observer) {
      r->alive = false;
      ++n;
    }
  }
  if (posting_ == 0) {
    std::erase_if(regs_, [](const std::shared_ptr<Registration>& r) { return !r->alive; });
  }
  return n;
}

void NotificationCenter::postNotification(const std::string& name, const NotificationPayload& payload) {
  if (record_) log_.push_back(Post{name, payload});
  // While any post runs, removals only mark registrations dead and additions go to the end, so
  // indices stay valid; the registrations present now are the only ones this post may call.
  struct Depth {
    int& n;
    explicit Depth(int& d) : n(d) { ++n; }
    ~Depth() { --n; }
  };
  {
    Depth depth(posting_);
    const size_t count = regs_.size();
    for (size_t i = 0; i < count; ++i) {
      // No registration is freed before the outermost post ends, so a handler that removes
      // itself (or anything else) keeps running on a live object.
      Registration* r = regs_[i].get();
      if (r->alive && r->name == name) r->handler(payload);
    }
  }
  if (posting_ == 0) {
    std::erase_if(regs_, [](const std::shared_ptr<Registration>& r) { return !r->alive; });
  }
}

bool NotificationCenter::hasObserver(const void* observer, const std::string& name) const {
  return std::any_of(regs_.begin(), regs_.end(), [&](const std::shared_ptr<Registration>& r) {
    return r->alive && r->observer == observer && r->name == name;
  });
}

size_t NotificationCenter::observerCount(const std::string& name) const {
  return static_cast<size_t>(std::count_if(
      regs_.begin(), regs_.end(), [&](const std::shared_ptr<Registration>& r) { return r->alive && r->name == name; }));
}

}  // namespace eng
