// Property lists come from the asset pack and from the settings file a crash or a user may have
// damaged: the reader must survive anything, and what it accepts must be walkable.
#include <cstddef>
#include <cstdint>
#include <string>

#include "eng/Plist.h"

namespace {

size_t walk(const eng::PlistValue& v, int depth) {
  size_t n = v.asString().size() + static_cast<size_t>(v.asBool());
  (void)v.asDouble();
  (void)v.asInt();
  if (const eng::PlistDict* d = v.dict()) {
    for (const auto& [key, child] : *d) {
      n += key.size();
      if (v.get(key) != &child) __builtin_trap();
      n += walk(child, depth + 1);
    }
  }
  if (const eng::PlistArray* a = v.array()) {
    for (const auto& child : *a) n += walk(child, depth + 1);
  }
  if (depth > 300) __builtin_trap();  // the reader promised a bound
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string xml(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto v = eng::parsePlist(xml, &error);
  if (v) {
    if (!error.empty()) __builtin_trap();
    walk(*v, 0);
  } else if (error.empty()) {
    __builtin_trap();  // every refusal says why
  }
  return 0;
}
