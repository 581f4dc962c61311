/*
 * Turns sprite sheet property lists into named rectangles on a shared texture and hands them out
 * by name. Loading resolves the list's path, parses it, gets its picture from TextureCache, then
 * checks the entries one by one and stores the good ones in frames_, while sheets_ remembers under
 * the resolved path which names the list brought, so that they can be dropped together. A lookup
 * that finds no frame falls back to a whole picture file and keeps that as a frame too. The brace
 * scanner near the top serves the rectangle and point text parsers at the end.
 */
#include "eng/SpriteFrameCache.h"

#include <charconv>
#include <cmath>

#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Plist.h"
#include "eng/TextureCache.h"

namespace eng {

namespace {

SpriteFrameCache* gInstance = nullptr;

// A tiny scanner for the "{a,b}" texts of sheets: spaces anywhere between tokens, nothing else.
class BraceScanner {
 public:
  // Holds a reference to the text, so the string must outlive the scanner; both parsers below scan
  // their own argument.
  explicit BraceScanner(const std::string& s) : s_(s) {}
  void skipSpaces() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  bool expect(char c) {
    skipSpaces();
    if (pos_ >= s_.size() || s_[pos_] != c) return false;
    ++pos_;
    return true;
  }
  // Reads one finite decimal number into out, parsing as double and then narrowing to float.
  bool number(float& out) {
    skipSpaces();
    size_t start = pos_;
    // from_chars takes no '+'; a sign of either kind must touch its digits.
    if (pos_ < s_.size() && s_[pos_] == '+') {
      ++pos_;
      // Without this test "+-5" would pass, because from_chars takes a minus by itself.
      if (pos_ >= s_.size() || !((s_[pos_] >= '0' && s_[pos_] <= '9') || s_[pos_] == '.')) return false;
    }
    const char* b = s_.data() + pos_;
    const char* e = s_.data() + s_.size();
    double v = 0;
    // The fixed format leaves an exponent unread: in "1e3" the scan stops at the 'e', and the next
    // expect then fails.
    auto [end, ec] = std::from_chars(b, e, v, std::chars_format::fixed);
    // from_chars accepts "inf" and "nan" as numbers, hence the test for a finite value.
    if (ec != std::errc() || end == b || !std::isfinite(v)) {
      pos_ = start;
      return false;
    }
    pos_ = static_cast<size_t>(end - s_.data());
    out = static_cast<float>(v);
    // A value can be finite as a double and still overflow a float, such as 1 followed by 39
    // zeros.
    return std::isfinite(out);
  }
  bool pair(float& a, float& b) { return expect('{') && number(a) && expect(',') && number(b) && expect('}'); }
  bool atEnd() {
    skipSpaces();
    return pos_ == s_.size();
  }

 private:
  const std::string& s_;
  size_t pos_ = 0;
};

// Keeps the trailing slash so a file name can be appended directly: "a/b.plist" gives "a/", and a
// bare name gives an empty string.
std::string folderOf(const std::string& name) {
  size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A dot counts as an extension only after the last slash: "ui/menu.plist" gives "ui/menu.png", but
// "ui.v2/menu" gives "ui.v2/menu.png".
std::string withPngExtension(const std::string& plist) {
  size_t dot = plist.rfind('.');
  size_t slash = plist.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return plist + ".png";
  return plist.substr(0, dot) + ".png";
}

// The frame rectangle of one entry of "frames", in any of the layouts sheet writers use.
bool frameRectOf(const PlistValue& entry, Rect& out, std::string& why) {
  if (!entry.isDict()) {
    why = "is not a dictionary";
    return false;
  }
  if (const PlistValue* rotated = entry.get("rotated"); rotated && rotated->asBool()) {
    why = "is rotated, which this engine does not draw";
    return false;
  }
  // The text layouts win over separate numbers, and once a text is present a malformed one fails
  // the entry instead of falling through to the number keys.
  const PlistValue* text = entry.get("frame");
  if (!text) text = entry.get("textureRect");
  if (text) {
    if (!text->isString() || !parseRectString(text->asString(), out)) {
      why = "has a malformed rectangle \"" + text->asString() + "\"";
      return false;
    }
    return true;
  }
  const PlistValue* x = entry.get("x");
  const PlistValue* y = entry.get("y");
  const PlistValue* w = entry.get("width");
  const PlistValue* h = entry.get("height");
  // All four keys must be there. Their values are not judged here; the loader tests them against
  // the picture.
  if (x && y && w && h) {
    out = Rect(static_cast<float>(x->asDouble()), static_cast<float>(y->asDouble()), static_cast<float>(w->asDouble()),
               static_cast<float>(h->asDouble()));
    return true;
  }
  why = "has no rectangle";
  return false;
}

}  // namespace

// The frame shares ownership of its texture, so the picture counts as used while the frame lives.
std::shared_ptr<SpriteFrame> SpriteFrame::create(TexturePtr tex, Rect rect, std::string name) {
  auto f = std::make_shared<SpriteFrame>();
  f->texture = std::move(tex);
  f->rect = rect;
  f->name = std::move(name);
  return f;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
  if (!gInstance) gInstance = new SpriteFrameCache();
  return gInstance;
}

void SpriteFrameCache::destroyInstance() {
  delete gInstance;
  gInstance = nullptr;
}

// sheets_ is keyed by resolved path, so the name is tried as it stands first and then resolved.
bool SpriteFrameCache::isSheetLoaded(const std::string& plist) const {
  if (sheets_.count(plist)) return true;
  std::string path = FileUtils::getInstance()->fullPathForFilename(plist);
  return !path.empty() && sheets_.count(path) != 0;
}

// An empty picture name makes the other overload work out the picture from the sheet.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return addSpriteFramesWithFile(plist, {}); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& png) {
  auto* files = FileUtils::getInstance();
  std::string plistPath = files->fullPathForFilename(plist);
  if (plistPath.empty()) {
    log("sheets: no sheet named %s", plist.c_str());
    return false;
  }
  // A sheet already loaded counts as success, and the png given this time is not looked at.
  if (sheets_.count(plistPath)) return true;

  auto text = files->getContents(plistPath);
  if (!text) {
    log("sheets: cannot read %s", plistPath.c_str());
    return false;
  }
  std::string error;
  auto root = parsePlist(*text, &error);
  if (!root) {
    log("sheets: %s is malformed: %s", plist.c_str(), error.c_str());
    return false;
  }
  const PlistValue* frames = root->get("frames");
  if (!frames || !frames->isDict()) {
    log("sheets: %s has no \"frames\" dictionary", plist.c_str());
    return false;
  }

  // A png from the caller is used as given. Otherwise the metadata names it, and failing that the
  // list's own name does: "res/ui.plist" leads to "res/ui.png".
  std::string picture = png;
  if (picture.empty()) {
    const PlistValue* meta = root->get("metadata");
    const PlistValue* file = meta ? meta->get("textureFileName") : nullptr;
    if (!file) file = meta ? meta->get("realTextureFileName") : nullptr;
    std::string fileName = file ? file->asString() : std::string();
    // The list names its picture relative to its own folder: the one it was read from, not
    // whichever search path happens to hold a file of that name first.
    picture = fileName.empty() ? withPngExtension(plistPath) : folderOf(plistPath) + fileName;
  }
  // The picture is loaded before frames_ is touched, so a failure up to here leaves the cache as
  // it was.
  TexturePtr tex = TextureCache::getInstance()->addImage(picture);
  if (!tex) {
    log("sheets: %s: its picture %s is missing or unreadable", plist.c_str(), picture.c_str());
    return false;
  }

  const float texW = static_cast<float>(tex->getPixelsWide());
  const float texH = static_cast<float>(tex->getPixelsHigh());
  std::vector<std::string> names;
  for (const auto& [name, entry] : *frames->dict()) {
    Rect r;
    std::string why;
    // A bad entry costs only itself; the rest of the sheet still loads.
    if (!frameRectOf(entry, r, why)) {
      log("sheets: %s: frame %s %s; skipped", plist.c_str(), name.c_str(), why.c_str());
      continue;
    }
    // A frame may touch the far edge but not cross it: in a picture 256 wide, x 192 with width 64
    // ends at 256 and passes, while x 193 is skipped.
    if (r.origin.x < 0 || r.origin.y < 0 || r.size.width <= 0 || r.size.height <= 0 || r.maxX() > texW ||
        r.maxY() > texH) {
      log("sheets: %s: frame %s {{%g,%g},{%g,%g}} lies outside its %gx%g picture; skipped", plist.c_str(), name.c_str(),
          r.origin.x, r.origin.y, r.size.width, r.size.height, texW, texH);
      continue;
    }
    // A frame already stored under this name is replaced.
    frames_[name] = SpriteFrame::create(tex, r, name);
    names.push_back(name);
  }
  sheets_[plistPath] = std::move(names);
  return true;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
  auto it = sheets_.find(plist);
  if (it == sheets_.end()) it = sheets_.find(FileUtils::getInstance()->fullPathForFilename(plist));
  if (it == sheets_.end()) return;
  for (const auto& name : it->second) frames_.erase(name);
  sheets_.erase(it);
}

// sheets_ has to be cleared along with the frames: a list still marked as loaded would return
// early from the load and not bring its frames back.
void SpriteFrameCache::removeSpriteFrames() {
  frames_.clear();
  sheets_.clear();
}

// A frame added here is entered in no sheet's name list.
void SpriteFrameCache::addSpriteFrame(const SpriteFramePtr& frame, const std::string& name) {
  if (!frame || name.empty()) return;
  frames_[name] = frame;
}

SpriteFramePtr SpriteFrameCache::spriteFrameByName(const std::string& name) {
  if (auto it = frames_.find(name); it != frames_.end()) return it->second;
  // Not in a sheet: the whole picture of a file of that name stands in.
  if (FileUtils::getInstance()->isFileExist(name)) {
    if (TexturePtr tex = TextureCache::getInstance()->addImage(name)) {
      auto frame = SpriteFrame::create(
          tex, Rect(0, 0, static_cast<float>(tex->getPixelsWide()), static_cast<float>(tex->getPixelsHigh())), name);
      // Stored so that the next lookup skips the file check; like a frame added by hand, it is
      // tied to no sheet.
      frames_[name] = frame;
      return frame;
    }
    return nullptr;  // addImage has said why
  }
  logOnce("frame-missing:" + name, "sheets: no frame or picture named %s", name.c_str());
  return nullptr;
}

// Reads "{{2,3},{40,50}}" as x 2, y 3, width 40, height 50. Text after the last brace is refused,
// and out is written only when the whole string fits.
bool parseRectString(const std::string& s, Rect& out) {
  BraceScanner in(s);
  float x, y, w, h;
  if (!in.expect('{') || !in.pair(x, y) || !in.expect(',') || !in.pair(w, h) || !in.expect('}') || !in.atEnd())
    return false;
  out = Rect(x, y, w, h);
  return true;
}

bool parsePointString(const std::string& s, Vec2& out) {
  BraceScanner in(s);
  float x, y;
  if (!in.pair(x, y) || !in.atEnd()) return false;
  out = Vec2(x, y);
  return true;
}

}  // namespace eng
