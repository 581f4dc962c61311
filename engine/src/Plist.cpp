/*
 * Parses XML property lists into a tree of PlistValue and converts the stored values on request.
 * Parsing is recursive descent over one string with a single cursor: the document level handles
 * the prolog and root, then elements are read one at a time, with containers calling back into the
 * value reader for their children. The first error is kept with its byte position and passed up as
 * false, and the caller of the parse then gets no value. The accessors do not fail on a type
 * mismatch but return null, zero, false or an empty string.
 */
#include "eng/Plist.h"

#include "eng/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace eng {

namespace {

// Deep enough for any real list, shallow enough that a hostile file cannot exhaust the stack.
constexpr int kMaxDepth = 256;

// Bytes from 0x80 up are accepted unchecked, so names with multi-byte UTF-8 letters pass without
// being decoded.
bool isNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
         (static_cast<unsigned char>(c) >= 0x80);
}
bool isNameChar(char c) { return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Returns a view into the caller's characters, so the text behind it must outlive the result.
std::string_view trimmed(std::string_view v) {
  while (!v.empty() && isSpace(v.front())) v.remove_prefix(1);
  while (!v.empty() && isSpace(v.back())) v.remove_suffix(1);
  return v;
}

// One tag as read by readTag(), without its attributes. The two flags are never both set, since a
// closing tag accepts nothing but whitespace before its '>'.
struct Tag {
  std::string name;
  bool closing = false;
  bool selfClosing = false;
};

// Holds the cursor and the first error for a single parse. Methods that can fail return false
// after calling fail(), and callers must stop at once, since the cursor may then stand in the
// middle of a construct.
class Parser {
 public:
  explicit Parser(const std::string& s) : s_(s) {}

  bool parseDocument(PlistValue& out) {
    // Skips a UTF-8 byte order mark, which would otherwise count as text before the root.
    if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) pos_ = 3;
    if (!skipMisc(true)) return false;
    if (!peek('<')) return fail("no root element");
    // Remembered because the tag has to be read to learn its name. When the root is not <plist>,
    // for example a bare <dict>, the cursor goes back and the element is parsed as the value
    // itself.
    size_t rootStart = pos_;
    Tag root;
    if (!readTag(root)) return false;
    if (root.closing) return fail("unexpected closing tag </" + root.name + ">");
    if (root.name == "plist") {
      if (root.selfClosing) return fail("empty <plist/>");
      if (!skipMisc(false)) return false;
      // Caught here so that an empty <plist></plist> gets its own message instead of the general
      // one about an unexpected closing tag.
      if (s_.compare(pos_, 2, "</") == 0) return fail("<plist> holds no value");
      if (!parseValue(out, 1)) return false;
      if (!skipMisc(false)) return false;
      Tag end;
      if (!peek('<')) return fail("missing </plist>");
      if (!readTag(end)) return false;
      if (!end.closing || end.name != "plist") return fail("expected </plist>, found <" + end.name + ">");
    } else {
      pos_ = rootStart;
      if (!parseValue(out, 1)) return false;
    }
    // Whitespace, comments and processing instructions may follow the root; anything else is an
    // error.
    if (!skipMisc(false)) return false;
    if (pos_ != s_.size()) return fail("content after the root element");
    return true;
  }

  std::string error() const { return err_; }

 private:
  // Keeps the first message, which lies closest to the cause, and ignores later ones. It always
  // returns false so that callers can report and leave in one statement.
  bool fail(const std::string& why) {
    if (err_.empty()) err_ = why + " (at byte " + std::to_string(pos_) + ")";
    return false;
  }
  bool peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  // The cursor may equal the length, where the comparison sees an empty rest and fails to match.
  // Beyond the length, compare() would throw, so no step may move pos_ past the end.
  bool startsWith(const char* lit) const { return s_.compare(pos_, std::strlen(lit), lit) == 0; }

  bool skipPast(const char* terminator, const char* what) {
    size_t at = s_.find(terminator, pos_);
    if (at == std::string::npos) {
      // Moved before fail() so that the reported position is the end of the input.
      pos_ = s_.size();
      return fail(std::string("unterminated ") + what);
    }
    pos_ = at + std::strlen(terminator);
    return true;
  }

  // A document type declaration may carry an internal subset in brackets and quoted literals
  // that contain '>'; neither may end it early.
  bool skipDoctype() {
    pos_ += 9;  // "<!DOCTYPE"
    int bracket = 0;
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '"' || c == '\'') {
        size_t close = s_.find(c, pos_ + 1);
        if (close == std::string::npos) break;
        pos_ = close + 1;
        continue;
      }
      ++pos_;
      if (c == '[') ++bracket;
      // A stray ']' must not push the count below zero, or the final '>' would no longer be seen
      // at level 0.
      if (c == ']' && bracket > 0) --bracket;
      if (c == '>' && bracket == 0) return true;
    }
    return fail("unterminated <!DOCTYPE");
  }

  // Whitespace, comments and processing instructions; the prolog may also hold a doctype.
  bool skipMisc(bool prolog) {
    for (;;) {
      while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
      if (startsWith("<!--")) {
        // Steps over the opener first, so that its own dashes cannot serve as part of the
        // terminator, as they would in "<!-->".
        pos_ += 4;
        if (!skipPast("-->", "comment")) return false;
      } else if (startsWith("<?")) {
        pos_ += 2;
        if (!skipPast("?>", "processing instruction")) return false;
      } else if (prolog && startsWith("<!DOCTYPE")) {
        if (!skipDoctype()) return false;
      } else {
        return true;
      }
    }
  }

  bool readName(std::string& name) {
    size_t start = pos_;
    if (pos_ >= s_.size() || !isNameStart(s_[pos_])) return fail("expected a name");
    while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
    name.assign(s_, start, pos_ - start);
    return true;
  }

  // At '<': reads a start, end or empty-element tag, skipping attributes.
  bool readTag(Tag& tag) {
    // The caller must have seen '<' at the cursor, and must pass a fresh Tag, because the flags
    // are set here but not cleared.
    ++pos_;
    if (peek('/')) {
      tag.closing = true;
      ++pos_;
    }
    if (!readName(tag.name)) return false;
    for (;;) {
      while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
      if (pos_ >= s_.size()) return fail("unterminated tag <" + tag.name);
      if (s_[pos_] == '>') {
        ++pos_;
        return true;
      }
      if (tag.closing) return fail("junk in closing tag </" + tag.name + ">");
      if (startsWith("/>")) {
        pos_ += 2;
        tag.selfClosing = true;
        return true;
      }
      // Attributes are checked for form and then dropped. Searching for the same quote that opened
      // the value lets it contain '>', "/>" or the other kind of quote.
      std::string attr;
      if (!readName(attr)) return false;
      while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
      if (!peek('=')) return fail("attribute " + attr + " without a value");
      ++pos_;
      while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
      if (!peek('"') && !peek('\'')) return fail("unquoted attribute " + attr);
      char q = s_[pos_];
      size_t close = s_.find(q, pos_ + 1);
      if (close == std::string::npos) {
        pos_ = s_.size();
        return fail("unterminated attribute " + attr);
      }
      pos_ = close + 1;
    }
  }

  bool readEntity(std::string& out) {
    size_t semi = s_.find(';', pos_);
    // Called at '&'. The limit allows at most 11 characters between '&' and ';', so a lone '&'
    // cannot claim a semicolon far off in the text.
    if (semi == std::string::npos || semi - pos_ > 12) return fail("bad entity");
    std::string_view name(s_.data() + pos_ + 1, semi - pos_ - 1);
    if (name == "amp") {
      out.push_back('&');
    } else if (name == "lt") {
      out.push_back('<');
    } else if (name == "gt") {
      out.push_back('>');
    } else if (name == "quot") {
      out.push_back('"');
    } else if (name == "apos") {
      out.push_back('\'');
    } else if (name.size() >= 2 && name[0] == '#') {
      bool hex = name[1] == 'x';
      std::string_view digits = name.substr(hex ? 2 : 1);
      if (digits.empty()) return fail("bad character reference");
      uint32_t cp = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
      // The whole run of digits must be used up: "&#65;" gives 'A', while "&#6a;" stops at the
      // letter and is refused. Numbers too large for 32 bits are refused here too.
      if (ec != std::errc() || end != digits.data() + digits.size()) return fail("bad character reference");
      // Code point 0 is accepted: the key-value store writes it for a NUL inside a value.
      if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return fail("character reference out of range");
      appendUtf8(out, static_cast<char32_t>(cp));
    } else {
      return fail("unknown entity &" + std::string(name) + ";");
    }
    // The cursor moves on success alone, so an entity error points at its '&'.
    pos_ = semi + 1;
    return true;
  }

  // Character data up to the end tag of `element`; entities, CDATA and comments allowed.
  bool readText(const std::string& element, std::string& out) {
    while (pos_ < s_.size()) {
      size_t stop = s_.find_first_of("<&", pos_);
      if (stop == std::string::npos) break;
      out.append(s_, pos_, stop - pos_);
      pos_ = stop;
      if (s_[pos_] == '&') {
        if (!readEntity(out)) return false;
      } else if (startsWith("<![CDATA[")) {
        // Skips the 9 characters of the opener. The section is copied as it stands, so an "&amp;"
        // inside it stays five characters.
        size_t start = pos_ + 9;
        size_t end = s_.find("]]>", start);
        if (end == std::string::npos) {
          pos_ = s_.size();
          return fail("unterminated CDATA");
        }
        out.append(s_, start, end - start);
        pos_ = end + 3;
      } else if (startsWith("<!--")) {
        pos_ += 4;
        if (!skipPast("-->", "comment")) return false;
      } else {
        // Any other '<' must begin the matching end tag, which is consumed here; the caller
        // continues right behind it.
        Tag t;
        if (!readTag(t)) return false;
        if (!t.closing) return fail("element <" + t.name + "> inside <" + element + ">");
        if (t.name != element) return fail("</" + t.name + "> closes <" + element + ">");
        return true;
      }
    }
    // Reached when no '<' or '&' is left, which means the end tag is missing.
    pos_ = s_.size();
    return fail("unterminated <" + element + ">");
  }

  // Reads one complete element, including its end tag. The depth is that of the element itself: 1
  // for the top value, one more for each container around it.
  bool parseValue(PlistValue& out, int depth) {
    if (!skipMisc(false)) return false;
    if (!peek('<')) return fail(pos_ >= s_.size() ? "unexpected end of input" : "text where a value belongs");
    Tag t;
    if (!readTag(t)) return false;
    if (t.closing) return fail("unexpected </" + t.name + ">");
    return parseElement(t, out, depth);
  }

  // After the children: true at the container's end tag, false (no error) at another element.
  bool atEndOf(const std::string& element, bool& ended) {
    // Two answers are given: the return value tells whether parsing may go on, and ended tells
    // whether the container is finished. The end tag is consumed, but the start of another element
    // is left for the caller.
    ended = false;
    if (!skipMisc(false)) return false;
    if (pos_ >= s_.size()) return fail("unterminated <" + element + ">");
    if (!startsWith("</")) return true;
    Tag t;
    if (!readTag(t)) return false;
    if (t.name != element) return fail("</" + t.name + "> closes <" + element + ">");
    ended = true;
    return true;
  }

  // Takes over after the start tag has been read and picks the value type by element name. On
  // failure out may already hold a partly filled container; parsePlist() discards it.
  bool parseElement(const Tag& t, PlistValue& out, int depth) {
    // Tested before the name is looked at, so it limits plain values as well: depth 256 is
    // accepted and 257 fails.
    if (depth > kMaxDepth) return fail("nested too deeply");
    const std::string& n = t.name;
    if (n == "dict") {
      auto dict = std::make_shared<PlistDict>();
      // The value shares the container from the start, so entries added below appear in out
      // without a final assignment.
      out.value = dict;
      if (t.selfClosing) return true;
      for (;;) {
        bool ended = false;
        if (!atEndOf("dict", ended)) return false;
        if (ended) return true;
        if (!peek('<')) return fail("text inside <dict>");
        Tag k;
        if (!readTag(k)) return false;
        if (k.closing || k.name != "key") return fail("expected <key> in <dict>, found <" + k.name + ">");
        std::string key;
        // A self-closing <key/> is accepted and stands for the empty key.
        if (!k.selfClosing && !readText("key", key)) return false;
        if (!skipMisc(false)) return false;
        if (startsWith("</")) return fail("key \"" + key + "\" has no value");
        // Stored by assignment, so when a key is repeated in one dictionary the last value wins.
        PlistValue v;
        if (!parseValue(v, depth + 1)) return false;
        (*dict)[std::move(key)] = std::move(v);
      }
    }
    if (n == "array") {
      auto arr = std::make_shared<PlistArray>();
      out.value = arr;
      if (t.selfClosing) return true;
      for (;;) {
        bool ended = false;
        if (!atEndOf("array", ended)) return false;
        if (ended) return true;
        PlistValue v;
        if (!parseValue(v, depth + 1)) return false;
        arr->push_back(std::move(v));
      }
    }
    if (n == "string") {
      std::string text;
      // Text is kept exactly, surrounding whitespace included, and <string/> gives an empty
      // string.
      if (!t.selfClosing && !readText("string", text)) return false;
      out.value = std::move(text);
      return true;
    }
    if (n == "true" || n == "false") {
      if (!t.selfClosing) {
        std::string text;
        if (!readText(n, text)) return false;
        if (!trimmed(text).empty()) return fail("text inside <" + n + ">");
      }
      out.value = (n == "true");
      return true;
    }
    if (n == "integer" || n == "real") {
      if (t.selfClosing) return fail("empty <" + n + "/>");
      std::string text;
      if (!readText(n, text)) return false;
      std::string_view v = trimmed(text);
      // The sign is taken off by hand because std::from_chars refuses a leading '+'. The test for
      // a second sign is needed since it would accept '-' for a real, letting "+-5" through as -5.
      bool negative = false;
      if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
        negative = v[0] == '-';
        v.remove_prefix(1);
      }
      if (v.empty() || v[0] == '+' || v[0] == '-') return fail("malformed <" + n + ">");
      const char* b = v.data();
      const char* e = v.data() + v.size();
      if (n == "integer") {
        // Parse the magnitude as unsigned so that the most negative value still fits.
        unsigned long long mag = 0;
        auto [end, ec] = std::from_chars(b, e, mag);
        if (ec != std::errc() || end != e) return fail("malformed <integer>");
        constexpr unsigned long long kMaxPos = 9223372036854775807ULL;
        // A negative number may be one larger in magnitude, so -9223372036854775808 fits while the
        // same digits without the sign are refused.
        if (mag > kMaxPos + (negative ? 1 : 0)) return fail("<integer> out of range");
        // Negates while still unsigned, where wrapping is defined: 5 becomes 2^64 - 5, which
        // converts to -5. Negating after the cast would overflow for the lowest value.
        long long val = negative ? static_cast<long long>(0 - mag) : static_cast<long long>(mag);
        out.value = val;
      } else {
        double d = 0;
        // Reads '.' as the decimal point whatever the locale. It also accepts "inf" and "nan", so
        // a stored real need not be finite and users of it must check.
        auto [end, ec] = std::from_chars(b, e, d);
        if (ec != std::errc() || end != e) return fail("malformed <real>");
        out.value = negative ? -d : d;
      }
      return true;
    }
    if (n == "key") return fail("<key> outside a <dict>");
    // Other property list types such as <date> and <data> end up here, and one of them makes the
    // whole parse fail.
    return fail("unsupported element <" + n + ">");
  }

  const std::string& s_;
  size_t pos_ = 0;
  std::string err_;
};

}  // namespace

// Null when the value is of another type. The pointer is borrowed and stays good only while
// something still owns the dictionary.
const PlistDict* PlistValue::dict() const {
  auto* p = std::get_if<std::shared_ptr<PlistDict>>(&value);
  return p ? p->get() : nullptr;
}

const PlistArray* PlistValue::array() const {
  auto* p = std::get_if<std::shared_ptr<PlistArray>>(&value);
  return p ? p->get() : nullptr;
}

// Numbers are written out as text, reals in the shortest form that reads back to the same double.
// Booleans and containers give an empty string.
std::string PlistValue::asString() const {
  if (auto* s = std::get_if<std::string>(&value)) return *s;
  if (auto* i = std::get_if<long long>(&value)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&value)) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *d);
    return ec == std::errc() ? std::string(buf, end) : std::string();
  }
  return {};
}

// Text counts by its leading number, so "12px" gives 12 and "abc" gives 0. Booleans and containers
// also give 0.
double PlistValue::asDouble() const {
  if (auto* d = std::get_if<double>(&value)) return *d;
  if (auto* i = std::get_if<long long>(&value)) return static_cast<double>(*i);
  if (auto* s = std::get_if<std::string>(&value)) return std::atof(s->c_str());
  return 0;
}

long long PlistValue::asInt() const {
  // Stored integers are returned directly, because a detour through double would lose exactness
  // above 2^53. Other values are cut towards zero, so -2.9 gives -2, and are limited to the
  // integer range.
  if (auto* i = std::get_if<long long>(&value)) return *i;
  double d = asDouble();
  // A cast of an out-of-range double is undefined behaviour; files may hold any number.
  if (std::isnan(d)) return 0;
  // As a double this literal rounds up to 2^63, the first value that does not fit, so the
  // comparison has to include equality.
  if (d >= 9223372036854775807.0) return std::numeric_limits<long long>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<long long>::min();
  return static_cast<long long>(d);
}

bool PlistValue::asBool() const {
  if (auto* b = std::get_if<bool>(&value)) return *b;
  if (auto* i = std::get_if<long long>(&value)) return *i != 0;
  if (auto* d = std::get_if<double>(&value)) return *d != 0;
  if (auto* s = std::get_if<std::string>(&value)) {
    std::string_view v = trimmed(*s);
    if (v == "true" || v == "YES" || v == "yes") return true;
    // The copy supplies the terminating NUL that atof() needs and a trimmed view does not have.
    // Words not listed above, "TRUE" included, read as 0 and so give false.
    return std::atof(std::string(v).c_str()) != 0;
  }
  return false;
}

// Gives null both for a missing key and for a value that is not a dictionary, so a caller need not
// test the type first. The result points into the dictionary and must not outlive it.
const PlistValue* PlistValue::get(const std::string& key) const {
  const PlistDict* d = dict();
  if (!d) return nullptr;
  auto it = d->find(key);
  return it == d->end() ? nullptr : &it->second;
}

// The error pointer may be null. When given, it receives the message on failure and is emptied on
// success, so old text does not linger.
std::optional<PlistValue> parsePlist(const std::string& xml, std::string* error) {
  Parser p(xml);
  PlistValue v;
  if (!p.parseDocument(v)) {
    if (error) *error = p.error();
    return std::nullopt;
  }
  if (error) error->clear();
  return v;
}

}  // namespace eng
