#pragma once
// Frame animations built from numbered pictures, and the round's one-shot effects (clear bursts,
// beams, hint, frenzy flames, warnings, hits) played on the round screen.
#include <memory>
#include <string>

#include "eng/Animation.h"
#include "eng/Types.h"

namespace eng {
class Node;
}

// Effects that playAnimation knows (the round uses only these).
enum ANIMOTEEFFECT {
  ANIMOTE_BEAM_ROW = 0,     // a special cube's horizontal beam
  ANIMOTE_BEAM_COLUMN = 1,  // a special cube's vertical beam
  ANIMOTE_FRENZY = 2,       // the two frenzy flames, tags 40 and 41
  ANIMOTE_LOW_TIME = 4,     // the four blinking edges at 10 s left
  ANIMOTE_HINT = 6,         // tag 42
  ANIMOTE_CLEAR = 7,
  ANIMOTE_CLEAR_FRENZY = 8,
  ANIMOTE_TIME_BAR = 10,  // the time bar blinks at 10 s left
  ANIMOTE_HIT = 12,       // the main bullet hits the monster
  ANIMOTE_CUBE_CHANGE = 13,
  ANIMOTE_COMBO_UP = 14,  // every 10th combo
  ANIMOTE_BOSS_GLOW = 15,
};

class AnimotePack {
 public:
  static AnimotePack* getInstance();
  static void destroy();

  // Frames numbered 1 .. count after the name (name1, name2, ... with the picture extension), from the
  // loaded sheets.
  eng::AnimationPtr getAnimate(const std::string& name, float delay, int count);
  // The same frames from picture files; the sprite keeps the last frame at the end.
  eng::AnimationPtr getAnimateTex(const std::string& name, float delay, int count);
  // The catalogue animation of that number; an empty one for numbers it does not hold.
  eng::AnimationPtr getAnimate(int number);

  // Plays the effect of that number at a point of the round screen (z 3).
  void playAnimation(int number, const eng::Vec2& point);
  // End of a one-shot effect sprite.
  static void removeActionSprite(eng::Node* sprite);

  // Tags of the effects the round looks for.
  static constexpr int kTagFlameLeft = 40;
  static constexpr int kTagFlameRight = 41;
  static constexpr int kTagHint = 42;
  static constexpr int kEffectZ = 3;
};
