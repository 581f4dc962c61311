#pragma once
// Music and effects through SDL_mixer. An effect's handle names one play of one channel: the
// channel's current handle changes on every play, so stopping an old handle can never cut off
// a newer sound that happens to reuse the channel.
#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <string>
#include <unordered_map>

#include "eng/AudioDevice.h"

namespace eng {

class SdlAudioDevice : public AudioDevice {
 public:
  static constexpr int kChannels = 32;

  SdlAudioDevice() = default;
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  // Opens the sound card (44.1 kHz stereo); false when there is none.
  bool open();

  void preloadMusic(const std::string& path) override;
  void preloadEffect(const std::string& path) override;
  void unloadEffect(const std::string& path) override;
  bool playMusic(const std::string& path, bool loop) override;
  void pauseMusic() override;
  void resumeMusic() override;
  void stopMusic() override;
  unsigned playEffect(const std::string& path, bool loop) override;
  void stopEffect(unsigned handle) override;
  void pauseAllEffects() override;
  void resumeAllEffects() override;
  void stopAllEffects() override;
  void setMusicVolume(float v) override;
  void setEffectsVolume(float v) override;

  // For tests: whether the play behind `handle` is still sounding.
  bool isEffectPlaying(unsigned handle) const;
  size_t cachedEffects() const { return chunks_.size(); }

 private:
  Mix_Chunk* chunk(const std::string& path);
  Mix_Music* music(const std::string& path);
  int channelOf(unsigned handle) const;

  bool open_ = false;
  std::unordered_map<std::string, Mix_Chunk*> chunks_;
  std::unordered_map<std::string, Mix_Music*> musics_;
  std::array<unsigned, kChannels> channelHandle_{};
  unsigned nextHandle_ = 0;
  int effectsVolume_ = MIX_MAX_VOLUME;
};

}  // namespace eng
