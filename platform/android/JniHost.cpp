/*
 * Calls static Java methods whose arguments are all strings. callStatic gets an environment for
 * the current thread from ThreadEnv, opens a frame for local references, resolves the class
 * through classFor and the method by a signature built from the argument count, then converts the
 * arguments and makes the call. The class cache is shared between threads and guarded by a mutex.
 * Exceptions from Java are logged and cleared here, so the caller sees only a bool.
 */
#include "JniHost.h"

#include "JniStrings.h"
#include "eng/Log.h"

namespace {

// Logs and clears whatever the JVM threw, so the next JNI call starts clean.
void clearException(JNIEnv* env, const char* what) {
  if (!env->ExceptionCheck()) return;
  jthrowable t = env->ExceptionOccurred();
  // Must come before the lookups below, which may not run with an exception pending; t still holds
  // the throwable for the message.
  env->ExceptionClear();
  std::string detail;
  if (t) {
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID toString = throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
      auto text = static_cast<jstring>(env->CallObjectMethod(t, toString));
      // toString can throw too, and that exception is dropped so that none is left pending.
      if (env->ExceptionCheck()) env->ExceptionClear();
      detail = quillet_jni::fromJavaString(env, text);
      if (text) env->DeleteLocalRef(text);
    } else if (env->ExceptionCheck()) {
      env->ExceptionClear();
    }
    if (throwable) env->DeleteLocalRef(throwable);
    env->DeleteLocalRef(t);
  }
  eng::log("jni: %s: %s", what, detail.c_str());
}

// The calling thread's environment, attached for as long as this object lives when it was not.
class ThreadEnv {
 public:
  explicit ThreadEnv(JavaVM* vm) : vm_(vm) {
    void* env = nullptr;
    jint rc = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (rc == JNI_OK) {
      env_ = static_cast<JNIEnv*>(env);
    } else if (rc == JNI_EDETACHED) {
      if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env_), nullptr) == JNI_OK)
        attached_ = true;
      else
        env_ = nullptr;
    }
  }
  ~ThreadEnv() {
    // Detaches only what this object attached. A thread that was already attached, by Java or by
    // an outer ThreadEnv, still needs its environment afterwards.
    if (attached_) vm_->DetachCurrentThread();
  }
  JNIEnv* get() const { return env_; }

 private:
  JavaVM* vm_;
  JNIEnv* env_ = nullptr;
  bool attached_ = false;
};

}  // namespace

JniHost::JniHost(JavaVM* vm) : vm_(vm) {}

// Global references keep their classes alive until deleted. The map is read without the lock, so
// no call may still be running on this host.
JniHost::~JniHost() {
  if (!vm_ || classes_.empty()) return;
  ThreadEnv env(vm_);
  if (!env.get()) return;
  for (auto& [name, cls] : classes_)
    if (cls) env.get()->DeleteGlobalRef(cls);
}

// Two arguments give "(Ljava/lang/String;Ljava/lang/String;)V", none gives "()V".
std::string JniHost::signatureFor(size_t n) {
  std::string sig = "(";
  for (size_t i = 0; i < n; ++i) sig += "Ljava/lang/String;";
  return sig + ")V";
}

jclass JniHost::classFor(JNIEnv* env, const std::string& className) {
  // Held from the search to the insert, so two threads cannot both create a global reference for
  // one name, of which emplace would keep only one.
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = classes_.find(className);
  if (it != classes_.end()) return it->second;
  jclass local = env->FindClass(className.c_str());
  if (!local) {
    clearException(env, ("class " + className + " not found").c_str());
    return nullptr;  // not remembered: a later call from the right thread may still find it
  }
  // A local reference is valid only in its own thread and frame; the cache needs one that works
  // from any thread.
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  if (global) classes_.emplace(className, global);
  return global;
}

bool JniHost::preload(JNIEnv* env, const std::string& className) { return env && classFor(env, className); }

bool JniHost::callStatic(const std::string& className, const std::string& method,
                         const std::vector<std::string>& args) {
  if (!vm_) return false;
  ThreadEnv threadEnv(vm_);
  JNIEnv* env = threadEnv.get();
  if (!env) {
    eng::log("jni: this thread cannot reach the JVM; %s not called", method.c_str());
    return false;
  }
  // Room for one reference per argument and four more, so two arguments ask for 6. Past this point
  // no path may return before PopLocalFrame.
  if (env->PushLocalFrame(static_cast<jint>(args.size() + 4)) != JNI_OK) {
    clearException(env, "no room for local references");
    return false;
  }
  bool found = false;
  if (jclass cls = classFor(env, className)) {
    jmethodID id = env->GetStaticMethodID(cls, method.c_str(), signatureFor(args.size()).c_str());
    if (!id) {
      clearException(env, (className + "." + method + signatureFor(args.size()) + " not found").c_str());
    } else {
      std::vector<jvalue> values(args.size());
      bool ready = true;
      for (size_t i = 0; i < args.size(); ++i) {
        values[i].l = quillet_jni::newJavaString(env, args[i]);
        // The loop can go on after a failure because newJavaString clears its own exception.
        if (!values[i].l) ready = false;
      }
      if (ready) {
        env->CallStaticVoidMethodA(cls, id, values.data());
        // The method exists; what it threw is the Java side's failure, not a missing method.
        clearException(env, (className + "." + method + " threw").c_str());
        // True means that the method was found and called, even if it threw.
        found = true;
      } else {
        eng::log("jni: could not make the arguments of %s", method.c_str());
      }
    }
  }
  env->PopLocalFrame(nullptr);  // drops every local reference made above
  return found;
}
