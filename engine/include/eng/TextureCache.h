#pragma once
// Pictures by name, loaded once through the backend. Sprites keep their texture alive on their
// own, so purging the cache never breaks what is already on screen.
#include <string>
#include <unordered_map>

#include "eng/Texture.h"

namespace eng {

class TextureCache {
 public:
  static TextureCache* getInstance();
  static void destroyInstance();
  // By asset name or full path; nullptr (logged once) when missing or unreadable.
  TexturePtr addImage(const std::string& name);
  TexturePtr textureForKey(const std::string& name) const;
  // Forgets one picture, by asset name or full path; sprites that show it keep it alive.
  void removeTextureForKey(const std::string& name);
  void removeAllTextures();
  void removeUnusedTextures();
  size_t size() const { return textures_.size(); }

 private:
  std::unordered_map<std::string, TexturePtr> textures_;
};

// Reads width and height from a PNG's header without decoding it; false for anything that is
// not a well-formed PNG signature + IHDR chunk.
bool readPngSize(const std::string& fullPath, int& width, int& height);
bool readPngSizeFromMemory(const std::string& bytes, int& width, int& height);

}  // namespace eng
