#pragma once
// A picture button built from files (or sheet frames of those names, as sprites resolve them).
#include <string>

#include "eng/MenuItemSprite.h"

namespace eng {

class MenuItemImage : public MenuItemSprite {
 public:
  // An empty disabled name means the item has no disabled picture. Missing files leave empty
  // pictures (logged once by the sprite), never a null item.
  static std::shared_ptr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile,
                                               Callback callback = {});
  static std::shared_ptr<MenuItemImage> create(const std::string& normalFile, const std::string& selectedFile,
                                               const std::string& disabledFile, Callback callback = {});
  using MenuItemSprite::init;
  bool init(const std::string& normalFile, const std::string& selectedFile, const std::string& disabledFile,
            Callback callback);
};
using MenuItemImagePtr = std::shared_ptr<MenuItemImage>;

}  // namespace eng
