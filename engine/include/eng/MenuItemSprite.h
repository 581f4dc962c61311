#pragma once
// A button made of pictures: the normal one, the one shown while pressed and the one shown while
// disabled. The pictures are children anchored at the item's lower-left corner, so a picture
// the owner re-anchors (a wobbling pressed picture, say) stays where the owner puts it.
#include "eng/MenuItem.h"

namespace eng {

class MenuItemSprite : public MenuItem {
 public:
  static std::shared_ptr<MenuItemSprite> create(const NodePtr& normal, const NodePtr& selected, Callback callback = {});
  static std::shared_ptr<MenuItemSprite> create(const NodePtr& normal, const NodePtr& selected, const NodePtr& disabled,
                                                Callback callback = {});
  bool init() override;
  bool init(const NodePtr& normal, const NodePtr& selected, const NodePtr& disabled, Callback callback);

  // The content size follows the normal picture.
  void setNormalImage(const NodePtr& image);
  void setSelectedImage(const NodePtr& image);
  void setDisabledImage(const NodePtr& image);
  Node* getNormalImage() const { return normal_.get(); }
  Node* getSelectedImage() const { return selected_.get(); }
  Node* getDisabledImage() const { return disabled_.get(); }

  void selected() override;
  void unselected() override;
  void setEnabled(bool on) override;

 private:
  void replaceImage(NodePtr& slot, const NodePtr& image, int tag);
  // Shows the one picture that fits the state; a missing picture falls back to the normal one.
  void updateImagesVisibility();
  NodePtr normal_, selected_, disabled_;
};
using MenuItemSpritePtr = std::shared_ptr<MenuItemSprite>;

}  // namespace eng
