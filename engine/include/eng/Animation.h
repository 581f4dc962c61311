#pragma once
// A frame animation: pictures shown one after another, each for the same delay. Animate plays it
// on a sprite. A frame that could not be found keeps its time slot (the sprite goes on showing the
// previous picture), so an animation lasts as long as it should even with a picture missing.
#include <memory>
#include <string>
#include <vector>

#include "eng/SpriteFrameCache.h"

namespace eng {

class Animation {
 public:
  static std::shared_ptr<Animation> create();
  static std::shared_ptr<Animation> createWithSpriteFrames(std::vector<SpriteFramePtr> frames, float delay,
                                                           unsigned loops = 1);
  // Frames `first` .. `first + count - 1` by sprite frame name (sheets first, then files of that
  // name). `format` holds one integer conversion ("loveAni_%d.png", "%02d" also works); without
  // one it is a prefix and the frame names are prefix + number + ".png".
  static std::shared_ptr<Animation> createWithFrameNames(const std::string& format, int first, int count, float delay);
  // The same, always from picture files (never a sheet frame of that name).
  static std::shared_ptr<Animation> createWithFileNames(const std::string& format, int first, int count, float delay);
  // The name of frame `n` for a format or prefix as above.
  static std::string frameName(const std::string& format, int n);

  void addSpriteFrame(const SpriteFramePtr& frame) { frames_.push_back(frame); }
  void addSpriteFrameWithName(const std::string& frameName);
  void addSpriteFrameWithFile(const std::string& file);

  const std::vector<SpriteFramePtr>& getFrames() const { return frames_; }
  size_t getFrameCount() const { return frames_.size(); }
  float getDelayPerUnit() const { return delay_; }
  void setDelayPerUnit(float d) { delay_ = d > 0 ? d : 0; }
  // When on, the sprite gets back the picture it had before the animation when Animate stops.
  bool getRestoreOriginalFrame() const { return restore_; }
  void setRestoreOriginalFrame(bool on) { restore_ = on; }
  unsigned getLoops() const { return loops_; }
  void setLoops(unsigned loops) { loops_ = loops; }
  // One loop.
  float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }

  std::shared_ptr<Animation> clone() const { return std::make_shared<Animation>(*this); }

 private:
  std::vector<SpriteFramePtr> frames_;
  float delay_ = 0;
  bool restore_ = false;
  unsigned loops_ = 1;
};
using AnimationPtr = std::shared_ptr<Animation>;

}  // namespace eng
