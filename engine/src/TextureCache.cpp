/*
 * Loads pictures through the backend and shares them under their resolved path. addImage is the
 * one method that loads, textureForKey merely looks, and the removal methods drop just the cache's
 * own reference, so a texture held elsewhere lives on.
 */
#include "eng/TextureCache.h"

#include "eng/Backend.h"
#include "eng/Engine.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"

namespace eng {

namespace {
TextureCache* gInstance = nullptr;
}

TextureCache* TextureCache::getInstance() {
  if (!gInstance) gInstance = new TextureCache();
  return gInstance;
}

void TextureCache::destroyInstance() {
  delete gInstance;
  gInstance = nullptr;
}

TexturePtr TextureCache::addImage(const std::string& name) {
  if (name.empty()) return nullptr;
  std::string path = FileUtils::getInstance()->fullPathForFilename(name);
  if (path.empty()) {
    logOnce("texture-missing:" + name, "textures: no picture named %s", name.c_str());
    return nullptr;
  }
  // Keyed by the resolved path: "a.png" and its full path are one picture, loaded once.
  if (auto it = textures_.find(path); it != textures_.end()) return it->second;
  Backend* backend = Engine::backend();
  if (!backend) {
    logOnce("texture-nobackend:" + path, "textures: cannot load %s before the engine starts", path.c_str());
    return nullptr;
  }
  TexturePtr tex = backend->loadTexture(path);
  // A failed load stores nothing, so a later call asks the backend again.
  if (!tex) {
    logOnce("texture-bad:" + path, "textures: %s is not a readable picture", path.c_str());
    return nullptr;
  }
  textures_.emplace(path, tex);
  return tex;
}

TexturePtr TextureCache::textureForKey(const std::string& name) const {
  if (auto it = textures_.find(name); it != textures_.end()) return it->second;
  std::string path = FileUtils::getInstance()->fullPathForFilename(name);
  if (path.empty()) return nullptr;
  auto it = textures_.find(path);
  return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& name) {
  if (name.empty()) return;
  // The name is tried as a key itself, which works for a full path even when the file can no
  // longer be found.
  textures_.erase(name);
  std::string path = FileUtils::getInstance()->fullPathForFilename(name);
  if (!path.empty()) textures_.erase(path);
}

void TextureCache::removeAllTextures() { textures_.clear(); }

void TextureCache::removeUnusedTextures() {
  for (auto it = textures_.begin(); it != textures_.end();) {
    // A count of one means the map holds the sole reference. Sprite frames hold their texture, so
    // a sheet's picture goes only after its frames have been released.
    if (it->second.use_count() == 1) {
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace eng
