/*
 * Plays music and effects by name through an optional audio device and records each playback
 * request in a call list. A request is resolved to a full path and handed to the device only if
 * both exist, so the list and the music state are kept even without a device. The playing and
 * paused flags decide which later stop, pause and resume requests reach the device.
 */
#include "eng/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "eng/AudioDevice.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"

namespace eng {

namespace {

AudioEngine* gInstance = nullptr;

AudioEngine::Call call(std::string op, std::string name = {}, unsigned handle = 0, bool loop = false,
                       float volume = 0) {
  AudioEngine::Call c;
  c.op = std::move(op);
  c.name = std::move(name);
  c.handle = handle;
  c.loop = loop;
  c.volume = volume;
  return c;
}

}  // namespace

AudioEngine* AudioEngine::getInstance() {
  if (!gInstance) gInstance = new AudioEngine();
  return gInstance;
}

void AudioEngine::destroyInstance() {
  // The device belongs to the backend, which silences itself when it shuts down.
  delete gInstance;
  // Cleared so that the next getInstance() builds a new engine instead of returning the deleted
  // one.
  gInstance = nullptr;
}

void AudioEngine::setDevice(AudioDevice* device) { device_ = device; }

// Returns an empty path for an unknown sound, which callers take as "do not touch the device". The
// log key contains the name, so different missing sounds are reported separately.
std::string AudioEngine::resolve(const std::string& name) const {
  std::string path = FileUtils::getInstance()->fullPathForFilename(name);
  if (path.empty()) logOnce("sound-missing:" + name, "audio: no sound named %s", name.c_str());
  return path;
}

// Gives the names in request order, with repeats kept; operations that take no name contribute
// empty strings.
std::vector<std::string> AudioEngine::namesOf(const std::string& op) const {
  std::vector<std::string> out;
  for (const auto& c : calls_) {
    if (c.op == op) out.push_back(c.name);
  }
  return out;
}

void AudioEngine::preloadBackgroundMusic(const std::string& name) {
  calls_.push_back(call("preloadMusic", name));
  std::string path = resolve(name);
  if (!path.empty() && device_) device_->preloadMusic(path);
}

void AudioEngine::playBackgroundMusic(const std::string& name, bool loop) {
  calls_.push_back(call("playMusic", name, 0, loop));
  std::string path = resolve(name);
  // A new track replaces the old one even when it cannot be played: the old one stops.
  if (musicPlaying_ && device_ && path.empty()) device_->stopMusic();
  // The requested name is kept even when the track turns out to be missing or unplayable; only
  // musicPlaying_ tells whether it counts as playing.
  music_ = name;
  musicPaused_ = false;
  if (path.empty()) {
    musicPlaying_ = false;
    return;
  }
  // Without a device the track still counts as playing, so pause and resume go on tracking state.
  // Only a refusal by the device takes the flag back.
  musicPlaying_ = true;
  if (device_ && !device_->playMusic(path, loop)) {
    logOnce("sound-unplayable:" + path, "audio: cannot play %s", path.c_str());
    musicPlaying_ = false;
  }
}

void AudioEngine::stopBackgroundMusic() {
  calls_.push_back(call("stopMusic"));
  if (musicPlaying_ && device_) device_->stopMusic();
  musicPlaying_ = false;
  musicPaused_ = false;
  music_.clear();
}

void AudioEngine::pauseBackgroundMusic() {
  calls_.push_back(call("pauseMusic"));
  // A second pause, or a pause with no music, is recorded but goes no further.
  // resumeBackgroundMusic() mirrors this and acts only on paused music.
  if (!musicPlaying_ || musicPaused_) return;
  if (device_) device_->pauseMusic();
  musicPaused_ = true;
}

void AudioEngine::resumeBackgroundMusic() {
  calls_.push_back(call("resumeMusic"));
  if (!musicPlaying_ || !musicPaused_) return;
  if (device_) device_->resumeMusic();
  musicPaused_ = false;
}

void AudioEngine::preloadEffect(const std::string& name) {
  calls_.push_back(call("preloadEffect", name));
  std::string path = resolve(name);
  if (!path.empty() && device_) device_->preloadEffect(path);
}

unsigned AudioEngine::playEffect(const std::string& name, bool loop) {
  std::string path = resolve(name);
  unsigned handle = 0;
  if (!path.empty() && device_) handle = device_->playEffect(path, loop);
  // Recorded after the device call, unlike the other requests, because the entry holds the handle
  // the device returned. It stays 0 when the sound is missing or there is no device.
  calls_.push_back(call("playEffect", name, handle, loop));
  return handle;
}

void AudioEngine::stopEffect(unsigned handle) {
  calls_.push_back(call("stopEffect", {}, handle));
  // 0 is what playEffect() returns when nothing was started, so callers may pass its result back
  // unchecked.
  if (handle != 0 && device_) device_->stopEffect(handle);
}

void AudioEngine::stopAllEffects() {
  calls_.push_back(call("stopAllEffects"));
  if (device_) device_->stopAllEffects();
}

void AudioEngine::pauseAllEffects() {
  calls_.push_back(call("pauseAllEffects"));
  if (device_) device_->pauseAllEffects();
}

void AudioEngine::resumeAllEffects() {
  calls_.push_back(call("resumeAllEffects"));
  if (device_) device_->resumeAllEffects();
}

void AudioEngine::setBackgroundMusicVolume(float v) {
  // NaN needs its own test because std::clamp would pass it through. Otherwise 1.7 becomes 1 and
  // -0.5 becomes 0, and the list holds the limited value.
  v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  calls_.push_back(call("setMusicVolume", {}, 0, false, v));
  if (device_) device_->setMusicVolume(v);
}

void AudioEngine::setEffectsVolume(float v) {
  v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  calls_.push_back(call("setEffectsVolume", {}, 0, false, v));
  if (device_) device_->setEffectsVolume(v);
}

}  // namespace eng
