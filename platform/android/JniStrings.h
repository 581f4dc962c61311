#pragma once
// Text between the game (UTF-8) and Java (UTF-16). JNI's own "UTF" calls speak modified UTF-8,
// which garbles characters outside the BMP and embedded NULs, so conversion goes through UTF-16.
#include <jni.h>

#include <string>

namespace quillet_jni {

// Malformed UTF-8 becomes U+FFFD, one per bad byte.
std::u16string utf8ToUtf16(const std::string& utf8);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(const std::u16string& utf16);

// A new local reference, or null with the pending exception cleared when the JVM is out of memory.
jstring newJavaString(JNIEnv* env, const std::string& utf8);
// A null reference reads as "".
std::string fromJavaString(JNIEnv* env, jstring s);

}  // namespace quillet_jni
