#pragma once
// Text from a glyph picture: one row of equal glyphs starting at `firstChar`. The content size is
// characters x glyph width by glyph height; characters outside the picture draw nothing.
#include "eng/Node.h"
#include "eng/Texture.h"

namespace eng {

class LabelAtlas : public Node {
 public:
  static std::shared_ptr<LabelAtlas> create(const std::string& text, const std::string& charMapFile, int glyphWidth,
                                            int glyphHeight, int firstChar);
  bool init(const std::string& text, const std::string& charMapFile, int glyphWidth, int glyphHeight, int firstChar);
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  int glyphWidth() const { return glyphW_; }
  int glyphHeight() const { return glyphH_; }
  int firstChar() const { return first_; }
  const std::string& getCharMapFile() const { return file_; }
  void draw(Renderer& renderer, const DrawContext& ctx) override;

 private:
  std::string text_, file_;
  TexturePtr texture_;
  int glyphW_ = 0, glyphH_ = 0, first_ = 0;
};

}  // namespace eng
