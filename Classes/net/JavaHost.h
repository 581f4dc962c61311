#pragma once
// What a platform provides for "the Java part": static calls by class and method name.
#include <string>
#include <vector>

class JavaHost {
 public:
  virtual ~JavaHost() = default;
  // False when the class or method does not exist there (the caller logs and goes on).
  virtual bool callStatic(const std::string& className, const std::string& method,
                          const std::vector<std::string>& args) = 0;
};
