#pragma once
// Named rectangles of sheet pictures. A sheet is a PNG plus an XML property list whose "frames"
// dictionary gives each frame's rectangle as "{{x,y},{w,h}}" (pixels, origin top left).
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "eng/Texture.h"
#include "eng/Types.h"

namespace eng {

struct SpriteFrame {
  TexturePtr texture;
  Rect rect;  // pixels in the texture, origin top left
  std::string name;
  static std::shared_ptr<SpriteFrame> create(TexturePtr tex, Rect rect, std::string name = {});
};
using SpriteFramePtr = std::shared_ptr<SpriteFrame>;

class SpriteFrameCache {
 public:
  static SpriteFrameCache* getInstance();
  static void destroyInstance();

  // Loads a sheet by the names of its list and its picture; false (logged) on a missing or
  // malformed file. Loading the same sheet twice does nothing.
  bool addSpriteFramesWithFile(const std::string& plist, const std::string& png);
  bool addSpriteFramesWithFile(const std::string& plist);  // picture from the list's metadata
  void removeSpriteFramesFromFile(const std::string& plist);
  void removeSpriteFrames();
  void addSpriteFrame(const SpriteFramePtr& frame, const std::string& name);
  // A frame of a loaded sheet, or, failing that, the whole picture of that file name; nullptr
  // (logged once) when neither exists.
  SpriteFramePtr spriteFrameByName(const std::string& name);
  bool hasFrame(const std::string& name) const { return frames_.count(name) != 0; }
  bool isSheetLoaded(const std::string& plist) const;
  size_t frameCount() const { return frames_.size(); }

 private:
  std::unordered_map<std::string, SpriteFramePtr> frames_;
  std::unordered_map<std::string, std::vector<std::string>> sheets_;  // plist -> frame names
};

// Parses "{{x,y},{w,h}}" / "{x,y}"; false on anything else.
bool parseRectString(const std::string& s, Rect& out);
bool parsePointString(const std::string& s, Vec2& out);

}  // namespace eng
