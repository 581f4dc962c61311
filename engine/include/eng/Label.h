#pragma once
// Text drawn with a TrueType font. The font is named as the game names it ("黑体" and the like,
// mapped through the asset pack's "fonts.txt") or given as a .ttf/.ttc file.
#include "eng/Node.h"
#include "eng/Texture.h"

namespace eng {

class Label : public Node {
 public:
  static std::shared_ptr<Label> create(const std::string& utf8, const std::string& font, float size);
  static std::shared_ptr<Label> create(const std::string& utf8, const std::string& font, float size,
                                       const Size& dimensions, TextHAlign h, TextVAlign v = TextVAlign::Top);
  bool init(const std::string& utf8, const std::string& font, float size, const Size& dimensions, TextHAlign h,
            TextVAlign v);

  void setString(const std::string& utf8);
  const std::string& getString() const { return spec_.text; }
  void setFontSize(float size);
  float getFontSize() const { return spec_.fontSize; }
  const std::string& getFontName() const { return fontName_; }
  void setDimensions(const Size& d);
  const Size& getDimensions() const { return spec_.dimensions; }
  void setHorizontalAlignment(TextHAlign a);
  void setVerticalAlignment(TextVAlign a);
  TextHAlign getHorizontalAlignment() const { return spec_.hAlign; }
  TextVAlign getVerticalAlignment() const { return spec_.vAlign; }
  // The rendered block; replaced only when the text, size, box or alignment change.
  const TexturePtr& getTexture() const { return texture_; }
  const std::string& getFontPath() const { return spec_.fontPath; }

  void draw(Renderer& renderer, const DrawContext& ctx) override;

  // Maps a font name to a file: the pack's fonts.txt, else the name itself when it is a file.
  static std::string resolveFont(const std::string& font);

 private:
  void refresh();
  TextSpec spec_;
  std::string fontName_;
  TexturePtr texture_;
};
using LabelPtr = std::shared_ptr<Label>;

}  // namespace eng
