#pragma once
// One looping background track at a time and any number of effects, played through the
// backend's audio device. Every call is also recorded, so tests can read what was played.
#include <string>
#include <vector>

namespace eng {

class AudioDevice;

class AudioEngine {
 public:
  static AudioEngine* getInstance();
  static void destroyInstance();
  void setDevice(AudioDevice* device);  // not owned; null = silent

  // Names are asset names; a missing file is logged once and plays nothing (handle 0).
  void preloadBackgroundMusic(const std::string& name);
  void playBackgroundMusic(const std::string& name, bool loop = true);
  void stopBackgroundMusic();
  void pauseBackgroundMusic();
  void resumeBackgroundMusic();
  bool isBackgroundMusicPlaying() const { return musicPlaying_ && !musicPaused_; }
  const std::string& currentBackgroundMusic() const { return music_; }
  void preloadEffect(const std::string& name);
  unsigned playEffect(const std::string& name, bool loop = false);
  void stopEffect(unsigned handle);
  void stopAllEffects();
  void pauseAllEffects();
  void resumeAllEffects();
  void setBackgroundMusicVolume(float v);
  void setEffectsVolume(float v);

  struct Call {
    std::string op;    // "preloadMusic", "playMusic", "stopMusic", "pauseMusic", "resumeMusic",
                       // "preloadEffect", "playEffect", "stopEffect", "stopAllEffects", ...
    std::string name;  // asset name where the call has one
    unsigned handle = 0;
    bool loop = false;
    float volume = 0;  // "setMusicVolume", "setEffectsVolume"
  };
  const std::vector<Call>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // Names played with op, in order (tests).
  std::vector<std::string> namesOf(const std::string& op) const;

 private:
  std::string resolve(const std::string& name) const;
  AudioDevice* device_ = nullptr;
  std::vector<Call> calls_;
  std::string music_;
  bool musicPlaying_ = false;
  bool musicPaused_ = false;
};

}  // namespace eng
