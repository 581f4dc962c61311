#pragma once
// A small reader of XML property lists: dict, array, string, integer, real, true/false.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace eng {

struct PlistValue;
using PlistDict = std::map<std::string, PlistValue>;
using PlistArray = std::vector<PlistValue>;

struct PlistValue {
  std::variant<std::monostate, std::string, long long, double, bool, std::shared_ptr<PlistDict>,
               std::shared_ptr<PlistArray>>
      value;
  bool isDict() const { return std::holds_alternative<std::shared_ptr<PlistDict>>(value); }
  bool isArray() const { return std::holds_alternative<std::shared_ptr<PlistArray>>(value); }
  bool isString() const { return std::holds_alternative<std::string>(value); }
  const PlistDict* dict() const;
  const PlistArray* array() const;
  // Text of a string, or the number written out; empty otherwise.
  std::string asString() const;
  // A number, or a string read with atof; 0 otherwise.
  double asDouble() const;
  // An integer exactly; anything else through asDouble, truncated and saturated (NaN reads 0).
  long long asInt() const;
  bool asBool() const;
  // Member of a dict; nullptr when absent or not a dict.
  const PlistValue* get(const std::string& key) const;
};

// nullopt (with a reason in `error`) on malformed input; never throws.
std::optional<PlistValue> parsePlist(const std::string& xml, std::string* error = nullptr);

}  // namespace eng
