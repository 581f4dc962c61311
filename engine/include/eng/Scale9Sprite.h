#pragma once
// A nine-slice picture: the corners keep their size, the edges stretch along one axis and the
// middle along both, so a small frame picture makes a panel of any size.
#include "eng/Node.h"
#include "eng/SpriteFrameCache.h"

namespace eng {

class Scale9Sprite : public Node {
 public:
  // The cap insets are the stretchable middle, in pixels of the picture (origin top left); an
  // empty rectangle means the middle third in each direction. A missing picture gives an empty
  // node (logged once) that still takes the size it is given.
  static std::shared_ptr<Scale9Sprite> create(const std::string& file, const Rect& capInsets = {});
  static std::shared_ptr<Scale9Sprite> createWithSpriteFrameName(const std::string& frameName,
                                                                 const Rect& capInsets = {});
  static std::shared_ptr<Scale9Sprite> createWithSpriteFrame(const SpriteFramePtr& frame, const Rect& capInsets = {});
  bool init() override;  // anchor (0.5, 0.5), no picture
  bool initWithSpriteFrame(const SpriteFramePtr& frame, const Rect& capInsets);

  // The size the picture is stretched to; the same as setContentSize.
  void setPreferredSize(const Size& s) { setContentSize(s); }
  const Size& getPreferredSize() const { return getContentSize(); }
  void setCapInsets(const Rect& capInsets);
  // The insets in use (the middle third when none were given).
  Rect getCapInsets() const;
  // The picture's own size (the frame rectangle's size).
  Size getOriginalSize() const { return frame_ ? frame_->rect.size : Size(); }
  const SpriteFramePtr& getSpriteFrame() const { return frame_; }

  void draw(Renderer& renderer, const DrawContext& ctx) override;

 private:
  SpriteFramePtr frame_;
  Rect capInsets_;
};
using Scale9SpritePtr = std::shared_ptr<Scale9Sprite>;

}  // namespace eng
