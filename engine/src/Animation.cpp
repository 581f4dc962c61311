/*
 * Builds sprite animations, either from ready frames or from a run of numbered names. The numbered
 * factories expand a name pattern with frameName() for each index and append one slot per name,
 * taken from the frame cache or made from a whole texture. A file that yields no texture still
 * takes a slot, so later frames keep their place in time.
 */
#include "eng/Animation.h"

#include <cctype>

#include "eng/TextureCache.h"

namespace eng {

std::shared_ptr<Animation> Animation::create() { return std::make_shared<Animation>(); }

std::shared_ptr<Animation> Animation::createWithSpriteFrames(std::vector<SpriteFramePtr> frames, float delay,
                                                             unsigned loops) {
  auto a = create();
  a->frames_ = std::move(frames);
  a->setDelayPerUnit(delay);
  a->loops_ = loops;
  return a;
}

// With "hero_%04d.png" and 7 the width is 4 and three zeros are added, giving "hero_0007.png". A
// format without a usable conversion gets the number and ".png" appended, so "walk" and 3 give
// "walk3.png".
std::string Animation::frameName(const std::string& format, int n) {
  // Names come from game data, never from a printf format we trust: the one integer
  // conversion is expanded by hand and everything else is copied as it is.
  size_t pct = format.find('%');
  while (pct != std::string::npos) {
    size_t i = pct + 1;
    bool zero = false;
    if (i < format.size() && format[i] == '0') {
      zero = true;
      ++i;
    }
    size_t width = 0;
    // Reading stops once width reaches 100, so it can't exceed 999, which rules out overflow and
    // huge padding.
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])) && width < 100)
      width = width * 10 + static_cast<size_t>(format[i++] - '0');
    if (i < format.size() && (format[i] == 'd' || format[i] == 'i')) {
      std::string digits = std::to_string(n < 0 ? -static_cast<long>(n) : n);
      std::string sign = n < 0 ? "-" : "";
      std::string num = sign + digits;
      if (num.size() < width) {
        size_t pad = width - num.size();
        // Zeros go between sign and digits, spaces before the sign: -5 in width 4 becomes "-005"
        // or "  -5".
        num = zero ? sign + std::string(pad, '0') + digits : std::string(pad, ' ') + num;
      }
      return format.substr(0, pct) + num + format.substr(i + 1);
    }
    // This percent sign starts no integer conversion, so it stays in the text and the search moves
    // on.
    pct = format.find('%', pct + 1);
  }
  return format + std::to_string(n) + ".png";
}

void Animation::addSpriteFrameWithName(const std::string& name) {
  // The cache logs a missing frame once; the empty slot keeps the timing.
  SpriteFrameCache* cache = SpriteFrameCache::getInstance();
  frames_.push_back(cache ? cache->spriteFrameByName(name) : nullptr);
}

void Animation::addSpriteFrameWithFile(const std::string& file) {
  SpriteFramePtr frame;
  TextureCache* cache = TextureCache::getInstance();
  if (TexturePtr tex = cache ? cache->addImage(file) : nullptr)
    frame = SpriteFrame::create(
        tex, Rect(0, 0, static_cast<float>(tex->getPixelsWide()), static_cast<float>(tex->getPixelsHigh())), file);
  frames_.push_back(std::move(frame));
}

std::shared_ptr<Animation> Animation::createWithFrameNames(const std::string& format, int first, int count,
                                                           float delay) {
  auto a = create();
  a->setDelayPerUnit(delay);
  // first 3 and count 2 give frames 3 and 4; a count of zero or less leaves the animation empty.
  for (int i = 0; i < count; ++i) a->addSpriteFrameWithName(frameName(format, first + i));
  return a;
}

std::shared_ptr<Animation> Animation::createWithFileNames(const std::string& format, int first, int count,
                                                          float delay) {
  auto a = create();
  a->setDelayPerUnit(delay);
  for (int i = 0; i < count; ++i) a->addSpriteFrameWithFile(frameName(format, first + i));
  return a;
}

}  // namespace eng
