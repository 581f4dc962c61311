#pragma once
// A picture on screen: a whole file, a sheet frame, or a rectangle of either.
#include "eng/Node.h"
#include "eng/SpriteFrameCache.h"
#include "eng/Texture.h"

namespace eng {

class Sprite : public Node {
 public:
  // A missing picture gives an empty sprite (size 0, logged once), never nullptr.
  static std::shared_ptr<Sprite> create() { return eng::create<Sprite>(); }
  static std::shared_ptr<Sprite> create(const std::string& file);
  static std::shared_ptr<Sprite> create(const std::string& file, const Rect& rect);
  static std::shared_ptr<Sprite> createWithSpriteFrameName(const std::string& frameName);
  static std::shared_ptr<Sprite> createWithSpriteFrame(const SpriteFramePtr& frame);
  static std::shared_ptr<Sprite> createWithTexture(const TexturePtr& tex);
  static std::shared_ptr<Sprite> createWithTexture(const TexturePtr& tex, const Rect& rect);

  bool init() override;  // anchor (0.5, 0.5), no picture
  bool initWithFile(const std::string& file);
  bool initWithFile(const std::string& file, const Rect& rect);
  bool initWithSpriteFrame(const SpriteFramePtr& frame);
  bool initWithTexture(const TexturePtr& tex, const Rect& rect);

  // Replaces the picture; the content size follows the new rectangle.
  void setTexture(const TexturePtr& tex);
  void setTextureRect(const Rect& rect);  // pixels, origin top left of the texture
  void setDisplayFrame(const SpriteFramePtr& frame);
  void setSpriteFrame(const std::string& frameName);
  bool isFrameDisplayed(const SpriteFramePtr& frame) const;
  SpriteFramePtr displayFrame() const;
  const TexturePtr& getTexture() const { return texture_; }
  const Rect& getTextureRect() const { return rect_; }
  // The name the picture was made from (file or frame), for tests and debugging.
  const std::string& getPictureName() const { return pictureName_; }
  void setFlipX(bool f) { flipX_ = f; }
  void setFlipY(bool f) { flipY_ = f; }
  bool isFlipX() const { return flipX_; }
  bool isFlipY() const { return flipY_; }

  void draw(Renderer& renderer, const DrawContext& ctx) override;

 protected:
  TexturePtr texture_;
  Rect rect_;
  std::string pictureName_;
  bool flipX_ = false, flipY_ = false;
};
using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace eng
