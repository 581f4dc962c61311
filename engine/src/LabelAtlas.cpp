/*
 * Draws text from a picture that holds fixed-size glyphs side by side in one row, one quad per
 * byte of the string. init() fixes the glyph size and the code of the first glyph, setString()
 * derives the content size from the byte count, and draw() maps each byte to a column.
 */
#include "eng/LabelAtlas.h"

#include "eng/Backend.h"
#include "eng/TextureCache.h"

namespace eng {

std::shared_ptr<LabelAtlas> LabelAtlas::create(const std::string& text, const std::string& charMapFile, int glyphWidth,
                                               int glyphHeight, int firstChar) {
  return eng::create<LabelAtlas>(text, charMapFile, glyphWidth, glyphHeight, firstChar);
}

bool LabelAtlas::init(const std::string& text, const std::string& charMapFile, int glyphWidth, int glyphHeight,
                      int firstChar) {
  file_ = charMapFile;
  // Negative sizes become 0, which draw() checks before it divides by the glyph width.
  glyphW_ = glyphWidth > 0 ? glyphWidth : 0;
  glyphH_ = glyphHeight > 0 ? glyphHeight : 0;
  first_ = firstChar;
  // A missing picture is logged by the cache; the label keeps its size so layouts hold.
  texture_ = TextureCache::getInstance()->addImage(charMapFile);
  text_.clear();
  setString(text);
  return true;
}

void LabelAtlas::setString(const std::string& text) {
  text_ = text;
  setContentSize(Size(static_cast<float>(text_.size()) * static_cast<float>(glyphW_), static_cast<float>(glyphH_)));
}

void LabelAtlas::draw(Renderer& renderer, const DrawContext& ctx) {
  if (!texture_ || glyphW_ <= 0 || glyphH_ <= 0) return;
  const int glyphs = texture_->getPixelsWide() / glyphW_;
  const float gw = static_cast<float>(glyphW_), gh = static_cast<float>(glyphH_);
  const Color4B tint{ctx.color.r, ctx.color.g, ctx.color.b, ctx.opacity};
  for (size_t i = 0; i < text_.size(); ++i) {
    // With first_ at 48, the byte '3' (51) selects column 3. Going through unsigned char keeps
    // bytes above 127 from turning negative.
    const int index = static_cast<int>(static_cast<unsigned char>(text_[i])) - first_;
    // A byte without a glyph is skipped, but x comes from i, so it still leaves a gap one glyph
    // wide.
    if (index < 0 || index >= glyphs) continue;
    const float x = static_cast<float>(i) * gw;
    Vec2 c[4] = {ctx.world.apply({x, 0}), ctx.world.apply({x + gw, 0}), ctx.world.apply({x + gw, gh}),
                 ctx.world.apply({x, gh})};
    renderer.drawTexture(*texture_, Rect(static_cast<float>(index) * gw, 0, gw, gh), c, tint);
  }
}

}  // namespace eng
