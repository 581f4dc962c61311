/*
 * Renders a string into one texture through the backend and draws that texture as a single quad.
 * The setters here change one field of spec_ and then call refresh(), which renders again and
 * works out the content size; a value equal to the current one is dropped before that costly step.
 * Font names are resolved once, in init(), through a table read from fonts.txt that all labels
 * share.
 */
#include "eng/Label.h"

#include <cctype>
#include <map>
#include <sstream>

#include "eng/Backend.h"
#include "eng/Engine.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Utf8.h"

namespace eng {

namespace {

constexpr const char* kFallbackFont = "黑体";

// fonts.txt as last read, keyed by where it was found, so a new asset folder is read anew.
struct FontMap {
  std::string source;
  std::map<std::string, std::string> paths;
  std::string first;
};
FontMap& fontMap() {
  static FontMap map;
  return map;
}

// The path of fonts.txt is looked up on each call, but the file is parsed only when that path
// differs from the last one. An edit under the same path is therefore not picked up.
const FontMap& loadFontMap() {
  FontMap& map = fontMap();
  auto* files = FileUtils::getInstance();
  std::string source = files->fullPathForFilename("fonts.txt");
  if (source == map.source) return map;
  map = FontMap{};
  // Recorded before the read, so a file that cannot be read is not tried again for each new label.
  map.source = source;
  if (source.empty()) return map;
  auto text = files->getContents(source);
  if (!text) return map;
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    // getline strips only the line feed; with CRLF endings the carriage return would become part
    // of the path.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto eq = line.find('=');
    // Both sides must be non-empty: "=a.ttf", "name=" and a line without '=' are skipped. The
    // split is at the first '=', so a path may contain another one.
    if (eq == std::string::npos || eq == 0 || eq + 1 == line.size()) continue;
    std::string name = line.substr(0, eq), path = line.substr(eq + 1);
    if (map.first.empty()) map.first = path;
    // emplace does not overwrite, so the first line for a name wins.
    map.paths.emplace(name, path);
  }
  return map;
}

bool hasFontExtension(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  // tolower is undefined for negative values other than EOF, which a plain char above 127 may be.
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".ttf" || ext == ".ttc" || ext == ".otf";
}

}  // namespace

// Tries the table, then the name as a font file that exists, then the table's entry for the
// fallback font, and last the first path in the file. The result is empty when the table is empty
// too.
std::string Label::resolveFont(const std::string& font) {
  const FontMap& map = loadFontMap();
  if (auto it = map.paths.find(font); it != map.paths.end()) return it->second;
  if (hasFontExtension(font)) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(font);
    if (!full.empty()) return full;
  }
  logOnce("label-font:" + font, "label: unknown font \"%s\"; using %s", font.c_str(), kFallbackFont);
  if (auto it = map.paths.find(kFallbackFont); it != map.paths.end()) return it->second;
  return map.first;
}

std::shared_ptr<Label> Label::create(const std::string& utf8, const std::string& font, float size) {
  return eng::create<Label>(utf8, font, size, Size(), TextHAlign::Left, TextVAlign::Top);
}

std::shared_ptr<Label> Label::create(const std::string& utf8, const std::string& font, float size,
                                     const Size& dimensions, TextHAlign h, TextVAlign v) {
  return eng::create<Label>(utf8, font, size, dimensions, h, v);
}

bool Label::init(const std::string& utf8, const std::string& font, float size, const Size& dimensions, TextHAlign h,
                 TextVAlign v) {
  setAnchorPoint({0.5f, 0.5f});
  fontName_ = font;
  spec_.text = sanitizeUtf8(utf8);
  spec_.fontPath = resolveFont(font);
  spec_.fontSize = size;
  spec_.dimensions = dimensions;
  spec_.hAlign = h;
  spec_.vAlign = v;
  refresh();
  return true;
}

void Label::setString(const std::string& utf8) {
  std::string clean = sanitizeUtf8(utf8);
  // Compared after cleaning, because spec_.text holds cleaned text.
  if (clean == spec_.text) return;
  spec_.text = std::move(clean);
  refresh();
}

void Label::setFontSize(float size) {
  if (size == spec_.fontSize) return;
  spec_.fontSize = size;
  refresh();
}

void Label::setDimensions(const Size& d) {
  if (d == spec_.dimensions) return;
  spec_.dimensions = d;
  refresh();
}

void Label::setHorizontalAlignment(TextHAlign a) {
  if (a == spec_.hAlign) return;
  spec_.hAlign = a;
  refresh();
}

void Label::setVerticalAlignment(TextVAlign a) {
  if (a == spec_.vAlign) return;
  spec_.vAlign = a;
  refresh();
}

// With no backend or no rendered texture the size falls back to zero. Each positive box dimension
// then replaces the measured one: a 180x40 texture in a 200x0 box gives a content size of 200x40.
void Label::refresh() {
  Backend* backend = Engine::backend();
  texture_ = backend ? backend->renderText(spec_) : nullptr;
  Size size = texture_ ? texture_->getContentSize() : Size();
  // The texture is whole pixels; a box keeps the exact size the layout asked for.
  if (spec_.dimensions.width > 0) size.width = spec_.dimensions.width;
  if (spec_.dimensions.height > 0) size.height = spec_.dimensions.height;
  setContentSize(size);
}

void Label::draw(Renderer& renderer, const DrawContext& ctx) {
  // renderText may have produced nothing, so a label without pixels draws nothing.
  if (!texture_ || texture_->getPixelsWide() <= 0 || texture_->getPixelsHigh() <= 0) return;
  const Size& s = getContentSize();
  Vec2 c[4] = {ctx.world.apply({0, 0}), ctx.world.apply({s.width, 0}), ctx.world.apply({s.width, s.height}),
               ctx.world.apply({0, s.height})};
  renderer.drawTexture(*texture_, Rect(Vec2(), texture_->getContentSize()), c,
                       Color4B{ctx.color.r, ctx.color.g, ctx.color.b, ctx.opacity});
}

}  // namespace eng
