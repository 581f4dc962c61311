#pragma once
// The round's pictures come from the loaded sheets when they hold them, else from loose files of
// the same name, so a piece shows whichever way the pack ships it.
#include <string>

#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"

namespace monsterpic {

inline eng::SpritePtr picture(const std::string& name) {
  auto* frames = eng::SpriteFrameCache::getInstance();
  if (frames && frames->spriteFrameByName(name)) return eng::Sprite::createWithSpriteFrameName(name);
  return eng::Sprite::create(name);
}

}  // namespace monsterpic
