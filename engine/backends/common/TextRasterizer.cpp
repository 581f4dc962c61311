#include "common/TextRasterizer.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "eng/Log.h"
#include "eng/Utf8.h"

namespace eng {

namespace {

// Past this a texture is certainly a mistake (a runaway string or font size); the text is cut.
constexpr int kMaxSurfaceSide = 8192;
constexpr float kMinFontSize = 1, kMaxFontSize = 512;
// Without a font file a glyph is taken as this fraction of the font size wide.
constexpr float kEstimatedAdvance = 0.6f;

// Fonts stay open across engine restarts; they are closed at exit (or by
// shutdownTextRasterizer) so that nothing SDL_ttf allocated outlives the cache.
struct FontCache {
  bool ttfReady = false;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts;
  void clear() {
    for (auto& [key, font] : fonts)
      if (font) TTF_CloseFont(font);
    fonts.clear();
    if (ttfReady) {
      TTF_Quit();
      ttfReady = false;
    }
  }
  ~FontCache() { clear(); }
};
FontCache gCache;

int pointSize(float fontSize) {
  return static_cast<int>(std::lround(std::clamp(fontSize, kMinFontSize, kMaxFontSize)));
}

TTF_Font* fontFor(const std::string& path, int size) {
  if (path.empty()) {
    logOnce("font:<none>", "text: no font file given; text sizes are estimated");
    return nullptr;
  }
  auto key = std::make_pair(path, size);
  if (auto it = gCache.fonts.find(key); it != gCache.fonts.end()) return it->second;
  if (!gCache.ttfReady) {
    if (TTF_Init() != 0) {
      logOnce("ttf-init", "text: SDL_ttf could not start (%s); text sizes are estimated", TTF_GetError());
      return nullptr;
    }
    gCache.ttfReady = true;
  }
  TTF_Font* font = TTF_OpenFont(path.c_str(), size);
  if (!font)
    logOnce("font:" + path, "text: cannot open font %s (%s); text sizes are estimated", path.c_str(), TTF_GetError());
  // A failure is remembered too, so a missing font is not retried on every label.
  gCache.fonts[key] = font;
  return font;
}

// Measures single lines with the font, or estimates them without one.
class Measurer {
 public:
  Measurer(TTF_Font* font, float fontSize) : font_(font), size_(std::clamp(fontSize, kMinFontSize, kMaxFontSize)) {}
  int width(const std::string& line) const {
    if (line.empty()) return 0;
    if (font_) {
      int w = 0, h = 0;
      if (TTF_SizeUTF8(font_, line.c_str(), &w, &h) == 0) return w;
    }
    return static_cast<int>(std::ceil(static_cast<float>(utf8Length(line)) * size_ * kEstimatedAdvance));
  }
  int lineHeight() const { return font_ ? std::max(1, TTF_FontLineSkip(font_)) : static_cast<int>(std::ceil(size_)); }

 private:
  TTF_Font* font_;
  float size_;
};

bool isSpace(char32_t c) { return c == ' ' || c == '\t'; }
// Scripts written without spaces may break between any two of their characters.
bool breaksAnywhere(char32_t c) { return c >= 0x2E80; }

// Closing punctuation never starts a line and an opening bracket never ends one: a wrapped
// "…，换一个吧" keeps its comma with the word before it.
bool noLineStart(char32_t c) {
  static constexpr char32_t kClosers[] = {U'，', U'。', U'、', U'；', U'：', U'！', U'？', U'）', U'】',
                                          U'」', U'』', U'”',  U'’',  U'…',  U'〉', U'》', U'～', U',',
                                          U'.',  U';',  U':',  U'!',  U'?',  U')',  U']',  U'}'};
  for (char32_t k : kClosers)
    if (c == k) return true;
  return false;
}
bool noLineEnd(char32_t c) {
  static constexpr char32_t kOpeners[] = {U'（', U'【', U'「', U'『', U'“', U'‘', U'〈', U'《', U'(', U'[', U'{'};
  for (char32_t k : kOpeners)
    if (c == k) return true;
  return false;
}
bool mayBreakBetween(char32_t prev, char32_t next) {
  if (noLineStart(next) || noLineEnd(prev)) return false;
  return isSpace(prev) || breaksAnywhere(prev) || breaksAnywhere(next);
}

struct CodePoint {
  size_t begin, end;  // byte range
  char32_t value;
};

// Greedy wrap of one paragraph: break after the last space or next to a CJK character that
// fits, and inside a word only when nothing else fits.
void wrapParagraph(const std::string& para, int maxWidth, const Measurer& m, std::vector<std::string>& out) {
  std::vector<CodePoint> cps;
  for (size_t pos = 0; pos < para.size();) {
    size_t b = pos;
    char32_t c = decodeUtf8(para, pos);
    cps.push_back({b, pos, c});
  }
  size_t start = 0;
  while (start < cps.size()) {
    size_t breakAt = 0;  // index of the first code point of the next line; 0 = none found yet
    size_t end = start;
    while (end < cps.size()) {
      // Spaces may hang past the edge: they are trimmed from the end of the line.
      if (end > start && !isSpace(cps[end].value) &&
          m.width(para.substr(cps[start].begin, cps[end].end - cps[start].begin)) > maxWidth)
        break;
      ++end;
      if (end < cps.size()) {
        if (mayBreakBetween(cps[end - 1].value, cps[end].value)) breakAt = end;
      }
    }
    if (end >= cps.size()) {
      breakAt = cps.size();
    } else if (breakAt <= start) {
      breakAt = end;  // one word longer than the box: cut it by characters
    }
    size_t lineEnd = breakAt;
    while (lineEnd > start && isSpace(cps[lineEnd - 1].value)) --lineEnd;
    out.push_back(lineEnd > start ? para.substr(cps[start].begin, cps[lineEnd - 1].end - cps[start].begin)
                                  : std::string());
    start = breakAt;
    // A wrapped line does not begin with the spaces it was broken at.
    while (start < cps.size() && isSpace(cps[start].value)) ++start;
  }
  if (cps.empty()) out.emplace_back();
}

struct Layout {
  std::vector<std::string> lines;
  std::vector<int> widths;
  int lineHeight = 0;
  int width = 0, height = 0;  // the block's size
  int textTop = 0;            // y of the first line inside the block (top down)
};

Layout layOut(const TextSpec& textBlock, TTF_Font* font) {
  Measurer m(font, textBlock.fontSize);
  Layout lay;
  lay.lineHeight = m.lineHeight();
  std::string text = sanitizeUtf8(textBlock.text);
  int boxW = textBlock.dimensions.width > 0 ? static_cast<int>(std::ceil(textBlock.dimensions.width)) : 0;
  int boxH = textBlock.dimensions.height > 0 ? static_cast<int>(std::ceil(textBlock.dimensions.height)) : 0;
  boxW = std::min(boxW, kMaxSurfaceSide);
  boxH = std::min(boxH, kMaxSurfaceSide);

  size_t from = 0;
  while (true) {
    size_t nl = text.find('\n', from);
    std::string para = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
    if (!para.empty() && para.back() == '\r') para.pop_back();
    if (boxW > 0)
      wrapParagraph(para, boxW, m, lay.lines);
    else
      lay.lines.push_back(para);
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  int widest = 0;
  for (auto& l : lay.lines) {
    lay.widths.push_back(m.width(l));
    widest = std::max(widest, lay.widths.back());
  }
  int textH = lay.lineHeight * static_cast<int>(lay.lines.size());
  lay.width = std::min(boxW > 0 ? boxW : widest, kMaxSurfaceSide);
  lay.height = std::min(boxH > 0 ? boxH : textH, kMaxSurfaceSide);
  if (boxH > 0) {
    switch (textBlock.vAlign) {
      case TextVAlign::Top: lay.textTop = 0; break;
      case TextVAlign::Center: lay.textTop = (boxH - textH) / 2; break;
      case TextVAlign::Bottom: lay.textTop = boxH - textH; break;
    }
  }
  return lay;
}

int lineX(const Layout& lay, size_t i, TextHAlign align) {
  switch (align) {
    case TextHAlign::Left: return 0;
    case TextHAlign::Center: return (lay.width - lay.widths[i]) / 2;
    case TextHAlign::Right: return lay.width - lay.widths[i];
  }
  return 0;
}

// Sizes of texts already measured, by font, size, box and text.
std::unordered_map<std::string, Size> gMeasured;

}  // namespace

std::vector<std::string> wrapText(const TextSpec& textBlock) {
  return layOut(textBlock, fontFor(textBlock.fontPath, pointSize(textBlock.fontSize))).lines;
}

Size measureText(const TextSpec& textBlock) {
  // A round measures the same few texts (damage numbers, counters) thousands of times. Alignment
  // moves lines inside the block but never changes its size.
  const float numbers[3] = {textBlock.fontSize, textBlock.dimensions.width, textBlock.dimensions.height};
  std::string key(reinterpret_cast<const char*>(numbers), sizeof numbers);
  key += textBlock.fontPath;
  key += '\0';
  key += textBlock.text;
  if (auto it = gMeasured.find(key); it != gMeasured.end()) return it->second;
  Layout lay = layOut(textBlock, fontFor(textBlock.fontPath, pointSize(textBlock.fontSize)));
  Size size(static_cast<float>(lay.width), static_cast<float>(lay.height));
  if (gMeasured.size() > 4096) gMeasured.clear();
  gMeasured.emplace(std::move(key), size);
  return size;
}

SDL_Surface* renderTextSurface(const TextSpec& textBlock) {
  TTF_Font* font = fontFor(textBlock.fontPath, pointSize(textBlock.fontSize));
  Layout lay = layOut(textBlock, font);
  SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, lay.width, lay.height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!block) {
    log("text: cannot allocate a %d x %d text surface (%s)", lay.width, lay.height, SDL_GetError());
    return nullptr;
  }
  SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
  if (!font) return block;
  const SDL_Color white{255, 255, 255, 255};
  for (size_t i = 0; i < lay.lines.size(); ++i) {
    if (lay.lines[i].empty()) continue;
    int y = lay.textTop + static_cast<int>(i) * lay.lineHeight;
    if (y >= lay.height || y + lay.lineHeight <= 0) continue;
    SDL_Surface* line = TTF_RenderUTF8_Blended(font, lay.lines[i].c_str(), white);
    if (!line) continue;
    // Lines never overlap, so copying (not blending) keeps the glyphs' own coverage as alpha.
    SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);
    SDL_Rect dst{lineX(lay, i, textBlock.hAlign), y, line->w, line->h};
    SDL_BlitSurface(line, nullptr, block, &dst);
    SDL_FreeSurface(line);
  }
  return block;
}

void shutdownTextRasterizer() {
  gCache.clear();
  gMeasured.clear();
}

}  // namespace eng
