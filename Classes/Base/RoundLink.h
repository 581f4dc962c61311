#pragma once
// What the frame and the server layer need to know about a running round, and what they ask of it.
// The round director implements this and hands itself to `SceneManager::setRoundLink` while it
// lives; with no round attached, both behave as if no round were running.

// The round's states, as the director numbers them.
enum ROUNDSTATE {
  ROUND_WHEEL = 0,
  ROUND_START = 1,
  ROUND_READY = 2,  // the count-down before play
  ROUND_PLAYING = 3,
  ROUND_PAUSED = 4,
  ROUND_BONUSRUSH = 5,
  ROUND_LASTCHANCE = 6,
  ROUND_GAMEOVER = 8,
  ROUND_SETTLED = 9,
};

class RoundLink {
 public:
  virtual ~RoundLink() = default;
  virtual int getGameState() const = 0;
  // The ten-second frenzy is on.
  virtual bool getIsCrazyIng() const = 0;
  // Milliseconds of play left.
  virtual int getCurrentCutTime() const = 0;
  // Stops the round's sounds and opens its pause box.
  virtual void pauseGame() = 0;
  // Restarts the round's tick after the server answered its end, or after the last-hit box.
  virtual void resumeRuning() = 0;
  // The server accepted the replay of a paused round: the round starts over.
  virtual void replayGameReadyAfter() = 0;
  // Takes the round down and returns to the main menu (the server corrected the player's data).
  virtual void backToMainMenuScene() = 0;

  // The round would run on while the player is away: count-down, play or bonus rush.
  bool isRunningRound() const {
    int s = getGameState();
    return s == ROUND_READY || s == ROUND_PLAYING || s == ROUND_BONUSRUSH;
  }
};
