#pragma once
// What the audio engine asks of a backend. Paths are full paths of existing files.
#include <string>

namespace eng {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void preloadMusic(const std::string& path) {}
  virtual void preloadEffect(const std::string& path) {}
  virtual void unloadEffect(const std::string& path) {}
  virtual bool playMusic(const std::string& path, bool loop) = 0;
  virtual void pauseMusic() = 0;
  virtual void resumeMusic() = 0;
  virtual void stopMusic() = 0;
  // A handle above 0, or 0 when the effect could not be played.
  virtual unsigned playEffect(const std::string& path, bool loop) = 0;
  virtual void stopEffect(unsigned handle) = 0;
  virtual void pauseAllEffects() {}
  virtual void resumeAllEffects() {}
  virtual void stopAllEffects() = 0;
  virtual void setMusicVolume(float v) {}
  virtual void setEffectsVolume(float v) {}
};

// Plays nothing, hands out handles: what the headless backend and a machine without sound use.
class SilentAudioDevice : public AudioDevice {
 public:
  bool playMusic(const std::string&, bool) override { return true; }
  void pauseMusic() override {}
  void resumeMusic() override {}
  void stopMusic() override {}
  unsigned playEffect(const std::string&, bool) override { return ++next_; }
  void stopEffect(unsigned) override {}
  void stopAllEffects() override {}

 private:
  unsigned next_ = 0;
};

}  // namespace eng
