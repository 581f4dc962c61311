#pragma once
// Named, synchronous notifications. A post calls the observers registered for the name at that
// moment, in registration order; observers may add or remove registrations (their own included)
// while a post runs, and an observer removed during a post is not called later in that post.
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace eng {

// The payload of a post: nothing, an integer or a text.
struct NotificationPayload {
  std::variant<std::monostate, int, std::string> value;
  NotificationPayload() = default;
  NotificationPayload(int i) : value(i) {}
  NotificationPayload(std::string s) : value(std::move(s)) {}
  NotificationPayload(const char* s) : value(std::string(s)) {}
  bool hasInt() const { return std::holds_alternative<int>(value); }
  bool hasText() const { return std::holds_alternative<std::string>(value); }
  bool empty() const { return std::holds_alternative<std::monostate>(value); }
  int asInt(int fallback = 0) const { return hasInt() ? std::get<int>(value) : fallback; }
  const std::string& asText() const;
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const NotificationPayload&)>;
  static NotificationCenter* getInstance();
  static void destroyInstance();

  // `observer` identifies the registration for removal (usually `this`); one observer may hold
  // one registration per name (a second one for the same name replaces nothing and is refused).
  bool addObserver(const void* observer, const std::string& name, Handler handler);
  void removeObserver(const void* observer, const std::string& name);
  // Removes every registration of `observer`; returns how many.
  int removeAllObservers(const void* observer);
  void postNotification(const std::string& name, const NotificationPayload& payload = {});
  bool hasObserver(const void* observer, const std::string& name) const;
  size_t observerCount(const std::string& name) const;

  // Every post, in order, for tests to read (cleared by clearPostLog).
  struct Post {
    std::string name;
    NotificationPayload payload;
  };
  const std::vector<Post>& postLog() const { return log_; }
  void clearPostLog() { log_.clear(); }
  void setRecordPosts(bool on) { record_ = on; }

 private:
  struct Registration {
    const void* observer;
    std::string name;
    Handler handler;
    bool alive = true;
  };
  std::vector<std::shared_ptr<Registration>> regs_;
  std::vector<Post> log_;
  bool record_ = true;
  int posting_ = 0;
};

}  // namespace eng
