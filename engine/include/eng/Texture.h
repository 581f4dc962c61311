#pragma once
// A picture as the engine knows it: its pixel size and whatever the backend keeps to draw it.
#include <memory>
#include <string>

#include "eng/Types.h"

namespace eng {

class Texture {
 public:
  Texture(std::string path, int w, int h) : path_(std::move(path)), width_(w), height_(h) {}
  virtual ~Texture() = default;
  const std::string& getPath() const { return path_; }
  int getPixelsWide() const { return width_; }
  int getPixelsHigh() const { return height_; }
  Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }

 private:
  std::string path_;
  int width_, height_;
};
using TexturePtr = std::shared_ptr<Texture>;

// What a text label asks of the backend: one rendered block of text.
struct TextSpec {
  std::string text;      // UTF-8
  std::string fontPath;  // a TrueType file
  float fontSize = 24;
  Size dimensions;  // 0 x 0 = one free line; width > 0 wraps; height 0 follows the text
  TextHAlign hAlign = TextHAlign::Left;
  TextVAlign vAlign = TextVAlign::Top;
};

}  // namespace eng
