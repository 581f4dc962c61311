/*
 * Plays music and effects through SDL_mixer, loading a sound on first use and keeping it in a
 * cache by path. open() has to succeed first; until then the play and preload calls do nothing.
 * playEffect() stores a fresh handle for the channel it got, and the calls that take a handle look
 * the channel up again through channelOf().
 */
#include "sdl/SdlAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "eng/Log.h"

namespace eng {

namespace {
// Out-of-range volumes are clamped first; 0.3 of 128 is 38.4 and becomes 38.
int toMixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

bool SdlAudioDevice::open() {
  if (open_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // As many channels as channelHandle_ has slots, so a channel number can index the array.
  Mix_AllocateChannels(kChannels);
  open_ = true;
  return true;
}

// Playback stops first, then the cached sounds are freed while the mixer is still open.
SdlAudioDevice::~SdlAudioDevice() {
  if (!open_) return;
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  for (auto& [path, m] : musics_) Mix_FreeMusic(m);
  for (auto& [path, c] : chunks_) Mix_FreeChunk(c);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The cache owns the chunk. A failed load is not cached, so a later call tries the file again.
Mix_Chunk* SdlAudioDevice::chunk(const std::string& path) {
  if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
  Mix_Chunk* c = Mix_LoadWAV(path.c_str());
  if (!c) {
    logOnce("sdl-audio-effect:" + path, "audio: cannot load effect %s: %s", path.c_str(), Mix_GetError());
    return nullptr;
  }
  chunks_.emplace(path, c);
  return c;
}

Mix_Music* SdlAudioDevice::music(const std::string& path) {
  if (auto it = musics_.find(path); it != musics_.end()) return it->second;
  Mix_Music* m = Mix_LoadMUS(path.c_str());
  if (!m) {
    logOnce("sdl-audio-music:" + path, "audio: cannot load music %s: %s", path.c_str(), Mix_GetError());
    return nullptr;
  }
  musics_.emplace(path, m);
  return m;
}

void SdlAudioDevice::preloadMusic(const std::string& path) {
  if (open_) music(path);
}

void SdlAudioDevice::preloadEffect(const std::string& path) {
  if (open_) chunk(path);
}

void SdlAudioDevice::unloadEffect(const std::string& path) {
  auto it = chunks_.find(path);
  if (it == chunks_.end()) return;
  for (int ch = 0; ch < kChannels; ++ch) {
    // Mix_GetChunk still reports a chunk that has finished playing, so handles of ended plays are
    // cleared too.
    if (Mix_GetChunk(ch) == it->second) {
      Mix_HaltChannel(ch);
      channelHandle_[ch] = 0;
    }
  }
  Mix_FreeChunk(it->second);
  chunks_.erase(it);
}

bool SdlAudioDevice::playMusic(const std::string& path, bool loop) {
  if (!open_) return false;
  Mix_Music* m = music(path);
  if (!m) return false;
  // Mix_PlayMusic counts plays, so 1 is once; Mix_PlayChannel counts repeats, so there 0 is once.
  return Mix_PlayMusic(m, loop ? -1 : 1) == 0;
}

void SdlAudioDevice::pauseMusic() {
  if (open_) Mix_PauseMusic();
}
void SdlAudioDevice::resumeMusic() {
  if (open_) Mix_ResumeMusic();
}
void SdlAudioDevice::stopMusic() {
  if (open_) Mix_HaltMusic();
}

unsigned SdlAudioDevice::playEffect(const std::string& path, bool loop) {
  if (!open_) return 0;
  Mix_Chunk* c = chunk(path);
  if (!c) return 0;
  const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch < 0 || ch >= kChannels) {
    logOnce("sdl-audio-busy", "audio: every channel is busy, an effect was dropped");
    return 0;
  }
  Mix_Volume(ch, effectsVolume_);
  // The unsigned counter wraps to 0 after its largest value, and the second step moves it on to 1.
  if (++nextHandle_ == 0) ++nextHandle_;  // 0 means "not played"
  channelHandle_[ch] = nextHandle_;
  return nextHandle_;
}

int SdlAudioDevice::channelOf(unsigned handle) const {
  // Unused channels hold 0, so a search for 0 would match one of them.
  if (handle == 0) return -1;
  for (int ch = 0; ch < kChannels; ++ch) {
    if (channelHandle_[ch] == handle) return ch;
  }
  return -1;
}

bool SdlAudioDevice::isEffectPlaying(unsigned handle) const {
  const int ch = channelOf(handle);
  // A handle outlives its sound, so the channel is asked as well; a paused effect still counts as
  // playing.
  return ch >= 0 && Mix_Playing(ch) != 0;
}

void SdlAudioDevice::stopEffect(unsigned handle) {
  const int ch = channelOf(handle);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  channelHandle_[ch] = 0;
}

void SdlAudioDevice::pauseAllEffects() {
  if (open_) Mix_Pause(-1);
}
void SdlAudioDevice::resumeAllEffects() {
  if (open_) Mix_Resume(-1);
}

void SdlAudioDevice::stopAllEffects() {
  if (open_) Mix_HaltChannel(-1);
  channelHandle_.fill(0);
}

void SdlAudioDevice::setMusicVolume(float v) {
  if (open_) Mix_VolumeMusic(toMixVolume(v));
}

void SdlAudioDevice::setEffectsVolume(float v) {
  // Remembered even while closed; playEffect() applies it to the channel later.
  effectsVolume_ = toMixVolume(v);
  if (open_) Mix_Volume(-1, effectsVolume_);
}

}  // namespace eng
