/*
 * Builds a sprite menu item from picture file names. Each name becomes a Sprite, and
 * MenuItemSprite handles the rest.
 */
#include "eng/MenuItemImage.h"

#include "eng/Sprite.h"

namespace eng {

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                                     Callback callback) {
  return eng::create<MenuItemImage>(normalFile, selectedFile, std::string(), std::move(callback));
}

std::shared_ptr<MenuItemImage> MenuItemImage::create(const std::string& normalFile, const std::string& selectedFile,
                                                     const std::string& disabledFile, Callback callback) {
  return eng::create<MenuItemImage>(normalFile, selectedFile, disabledFile, std::move(callback));
}

bool MenuItemImage::init(const std::string& normalFile, const std::string& selectedFile,
                         const std::string& disabledFile, Callback callback) {
  // An empty name gives no picture rather than a failed load. MenuItemSprite shows the normal
  // picture for a state that has none, so the selected and disabled files are optional.
  auto picture = [](const std::string& file) -> NodePtr {
    if (file.empty()) return nullptr;
    return Sprite::create(file);
  };
  return MenuItemSprite::init(picture(normalFile), picture(selectedFile), picture(disabledFile), std::move(callback));
}

}  // namespace eng
