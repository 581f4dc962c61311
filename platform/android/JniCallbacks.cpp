/*
 * Takes the calls Java makes into native code and passes their text on to JavaBridge as UTF-8.
 * When the library loads, JNI_OnLoad builds the JniHost, looks up the main class, binds the native
 * methods through registerCallbacks and hands the host to JavaBridge for calls in the other
 * direction. Classes that are absent or do not match are logged and passed over, so they do not
 * stop the load.
 */
#include "JniCallbacks.h"

#include <iterator>
#include <memory>

#include "JniHost.h"
#include "JniStrings.h"
#include "eng/Log.h"
#include "net/JavaBridge.h"

namespace {
// The converted string is a temporary that dies when this statement ends, so a callback must copy
// the text if it needs it later. A null jstring arrives as an empty string, not as a null pointer.
void forward(JNIEnv* env, jstring text, void (*callback)(const char*)) {
  callback(quillet_jni::fromJavaString(env, text).c_str());
}
}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_orvane_Quillet_daxonSDK_LoginSuccess(JNIEnv* env, jclass, jstring text) {
  forward(env, text, &JavaBridge::loginSuccess);
}
JNIEXPORT void JNICALL Java_com_orvane_Quillet_daxonSDK_LoginFail(JNIEnv* env, jclass, jstring text) {
  forward(env, text, &JavaBridge::loginFail);
}
// The SDK reports that its login screen is up; the game has nothing to do with that.
JNIEXPORT void JNICALL Java_com_orvane_Quillet_Quillet_LoginLoading(JNIEnv*, jclass, jstring) {}
JNIEXPORT void JNICALL Java_com_orvane_Quillet_Quillet_GetCitySuccess(JNIEnv* env, jclass, jstring text) {
  forward(env, text, &JavaBridge::getCitySuccess);
}
JNIEXPORT void JNICALL Java_com_orvane_Quillet_daxonSDK_RechargeSuccess(JNIEnv* env, jclass, jstring text) {
  forward(env, text, &JavaBridge::rechargeSuccess);
}
JNIEXPORT void JNICALL Java_com_orvane_Quillet_daxonSDK_RechargeFail(JNIEnv* env, jclass, jstring text) {
  forward(env, text, &JavaBridge::rechargeFail);
}
JNIEXPORT void JNICALL Java_com_orvane_Quillet_daxonSDK_Confirm(JNIEnv* env, jclass, jstring text) {
  forward(env, text, &JavaBridge::confirm);
}
JNIEXPORT void JNICALL Java_com_orvane_UmengSHARE_UmengShare_shareSuccess(JNIEnv* env, jclass, jstring text) {
  forward(env, text, &JavaBridge::shareSuccess);
}
JNIEXPORT void JNICALL Java_com_orvane_UmengSHARE_UmengShare_shareSuccess1(JNIEnv* env, jclass, jstring text) {
  forward(env, text, &JavaBridge::shareSuccess1);
}
JNIEXPORT void JNICALL Java_com_orvane_Quillet_Quillet_InputResult(JNIEnv* env, jclass, jstring text) {
  forward(env, text, &JavaBridge::inputResult);
}

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
  JNIEnv* env = nullptr;
  // Returning JNI_ERR makes the JVM refuse the library, so loading it fails on the Java side.
  if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) return JNI_ERR;
  auto host = std::make_shared<JniHost>(vm);
  // A failed lookup is only logged: the host does not remember it and tries again on a later call.
  if (!host->preload(env, JavaBridge::kMainClass)) eng::log("jni: the main activity class is missing");
  quillet_jni::registerCallbacks(env);
  JavaBridge::setHost(std::move(host));
  return JNI_VERSION_1_6;
}

}  // extern "C"

namespace quillet_jni {

int registerCallbacks(JNIEnv* env) {
  // Every callback takes one String and returns void, so one signature serves them all. Some JNI
  // headers declare the JNINativeMethod strings as plain char*, hence the writable array and the
  // const_casts.
  static char kSig[] = "(Ljava/lang/String;)V";
  auto fn = [](auto f) { return reinterpret_cast<void*>(f); };
  // Each name must match a native method declared in the Java class its table is paired with
  // below. A new callback needs an entry here as well as its exported function.
  JNINativeMethod sdk[] = {
      {const_cast<char*>("LoginSuccess"), kSig, fn(&Java_com_orvane_Quillet_daxonSDK_LoginSuccess)},
      {const_cast<char*>("LoginFail"), kSig, fn(&Java_com_orvane_Quillet_daxonSDK_LoginFail)},
      {const_cast<char*>("RechargeSuccess"), kSig, fn(&Java_com_orvane_Quillet_daxonSDK_RechargeSuccess)},
      {const_cast<char*>("RechargeFail"), kSig, fn(&Java_com_orvane_Quillet_daxonSDK_RechargeFail)},
      {const_cast<char*>("Confirm"), kSig, fn(&Java_com_orvane_Quillet_daxonSDK_Confirm)},
  };
  JNINativeMethod main[] = {
      {const_cast<char*>("LoginLoading"), kSig, fn(&Java_com_orvane_Quillet_Quillet_LoginLoading)},
      {const_cast<char*>("GetCitySuccess"), kSig, fn(&Java_com_orvane_Quillet_Quillet_GetCitySuccess)},
      {const_cast<char*>("InputResult"), kSig, fn(&Java_com_orvane_Quillet_Quillet_InputResult)},
  };
  JNINativeMethod share[] = {
      {const_cast<char*>("shareSuccess"), kSig, fn(&Java_com_orvane_UmengSHARE_UmengShare_shareSuccess)},
      {const_cast<char*>("shareSuccess1"), kSig, fn(&Java_com_orvane_UmengSHARE_UmengShare_shareSuccess1)},
  };
  struct Table {
    const char* cls;
    JNINativeMethod* methods;
    jint count;
  };
  // Takes the array by reference, because as a pointer it would lose its size. The counts then
  // follow the tables when entries are added.
  auto count = [](const auto& methods) { return static_cast<jint>(std::size(methods)); };
  const Table tables[] = {{"com/orvane/Quillet/daxonSDK", sdk, count(sdk)},
                          {"com/orvane/Quillet/Quillet", main, count(main)},
                          {"com/orvane/UmengSHARE/UmengShare", share, count(share)}};
  // Counts classes, not methods: with only the share class absent, the result is 2.
  int bound = 0;
  for (const Table& t : tables) {
    jclass cls = env->FindClass(t.cls);
    if (!cls) {
      // The failed lookup leaves an exception pending, and the next FindClass must not run until
      // it is cleared.
      env->ExceptionClear();
      eng::log("jni: %s is not in this build; its callbacks are not bound", t.cls);
      continue;
    }
    if (env->RegisterNatives(cls, t.methods, t.count) == JNI_OK) {
      ++bound;
    } else {
      env->ExceptionClear();  // a class that lacks one of the native declarations
      eng::log("jni: the native methods of %s do not match", t.cls);
    }
    // The binding belongs to the class itself and outlasts this local reference.
    env->DeleteLocalRef(cls);
  }
  return bound;
}

}  // namespace quillet_jni
