/*
 * Converts text by way of code points, with eng's UTF-8 functions on one side and surrogate pairs
 * handled here on the other. The two jstring functions build on these conversions.
 */
#include "JniStrings.h"

#include "eng/Utf8.h"

namespace quillet_jni {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    // U+1F600 leaves 0xF600, whose upper bits 0x3D give D83D and lower ten bits 0x200 give DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}
}  // namespace

std::u16string utf8ToUtf16(const std::string& s) {
  std::u16string out;
  // Enough for any input, since no UTF-8 sequence yields more UTF-16 units than it has bytes.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) appendUtf16(out, eng::decodeUtf8(s, i));
  return out;
}

std::string utf16ToUtf8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t u = s[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      u = 0x10000 + ((u - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      // The low surrogate was used up with the high one.
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      u = kReplacement;
    }
    eng::appendUtf8(out, u);
  }
  return out;
}

jstring newJavaString(JNIEnv* env, const std::string& utf8) {
  std::u16string u = utf8ToUtf16(utf8);
  static_assert(sizeof(jchar) == sizeof(char16_t));
  // The length is passed explicitly, so embedded NULs survive.
  jstring s = env->NewString(reinterpret_cast<const jchar*>(u.data()), static_cast<jsize>(u.size()));
  if (!s && env->ExceptionCheck()) env->ExceptionClear();
  return s;
}

std::string fromJavaString(JNIEnv* env, jstring s) {
  if (!s) return "";
  jsize n = env->GetStringLength(s);
  std::u16string u(static_cast<size_t>(n), u'\0');
  // Copies into the buffer, so there is nothing to release afterwards.
  if (n > 0) env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(u.data()));
  return utf16ToUtf8(u);
}

}  // namespace quillet_jni
