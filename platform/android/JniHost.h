#pragma once
// The Java part on Android: static void methods reached through JNI, every argument a string.
// Safe from any thread: a thread the JVM does not know is attached for the call and let go after.
#include <jni.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/JavaHost.h"

class JniHost : public JavaHost {
 public:
  explicit JniHost(JavaVM* vm);
  ~JniHost() override;
  JniHost(const JniHost&) = delete;
  JniHost& operator=(const JniHost&) = delete;

  // Looks a class up now and keeps it. On Android only the thread that loaded the library sees
  // the application's classes through FindClass, so the classes are looked up there, early.
  bool preload(JNIEnv* env, const std::string& className);

  bool callStatic(const std::string& className, const std::string& method,
                  const std::vector<std::string>& args) override;

  // "(Ljava/lang/String;...)V" with one string per argument.
  static std::string signatureFor(size_t argumentCount);

 private:
  jclass classFor(JNIEnv* env, const std::string& className);

  JavaVM* vm_;
  std::mutex mutex_;
  std::unordered_map<std::string, jclass> classes_;  // global references
};
