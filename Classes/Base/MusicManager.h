#pragma once
// The game's only way to make sound: effects by number, the background track by scene.
#include <string>
#include <vector>

class RoundLink;

class MusicManager {
 public:
  static MusicManager* sharedManager();
  static void destroy();

  // Plays effect n when effects are switched on; 13 picks one of the three lasers.
  void playOneEffect(int n);
  void stopEffect();
  // The track of the current scene; in a round it follows the hour and the round's state.
  void setBgMusic();
  // A round's track at that local hour: day 6 to 17, night otherwise; frenzy first, then the
  // last ten seconds, else the plain one. No round reads as the plain track.
  static std::string roundTrack(int hour, const RoundLink* round);
  void stopAllMusic();
  void resumeAllMusic();
  // The sounds and tracks loaded at the end of the logo sequence.
  void preloadAll();

  // The file of effect n, or empty for numbers that play nothing.
  static std::string effectFile(int n);
  static const std::vector<int>& preloadedEffects();
  static const std::vector<std::string>& preloadedTracks();

 private:
  unsigned rollingHandle_ = 0;  // the number-rolling effect (22), so it can be stopped
};
