#pragma once
// The native methods the Java part calls back, by the names Java looks for, and a way to bind
// them explicitly for builds where the JVM cannot find them by symbol name.
#include <jni.h>

extern "C" {
JNIEXPORT void JNICALL Java_com_orvane_Quillet_daxonSDK_LoginSuccess(JNIEnv* env, jclass, jstring text);
JNIEXPORT void JNICALL Java_com_orvane_Quillet_daxonSDK_LoginFail(JNIEnv* env, jclass, jstring text);
JNIEXPORT void JNICALL Java_com_orvane_Quillet_Quillet_LoginLoading(JNIEnv* env, jclass, jstring text);
JNIEXPORT void JNICALL Java_com_orvane_Quillet_Quillet_GetCitySuccess(JNIEnv* env, jclass, jstring text);
JNIEXPORT void JNICALL Java_com_orvane_Quillet_daxonSDK_RechargeSuccess(JNIEnv* env, jclass, jstring text);
JNIEXPORT void JNICALL Java_com_orvane_Quillet_daxonSDK_RechargeFail(JNIEnv* env, jclass, jstring text);
JNIEXPORT void JNICALL Java_com_orvane_Quillet_daxonSDK_Confirm(JNIEnv* env, jclass, jstring text);
JNIEXPORT void JNICALL Java_com_orvane_UmengSHARE_UmengShare_shareSuccess(JNIEnv* env, jclass, jstring text);
JNIEXPORT void JNICALL Java_com_orvane_UmengSHARE_UmengShare_shareSuccess1(JNIEnv* env, jclass, jstring text);
// The text-input dialog's result.
JNIEXPORT void JNICALL Java_com_orvane_Quillet_Quillet_InputResult(JNIEnv* env, jclass, jstring text);

// Creates the JNI host for the game's calls and binds the callbacks of the classes that exist.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*);
}

namespace quillet_jni {
// Binds every callback of the classes that are present; the number of classes bound (0 to 3).
// A missing class is skipped, its lookup error cleared.
int registerCallbacks(JNIEnv* env);
}  // namespace quillet_jni
