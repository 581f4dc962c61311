#pragma once
// The automatic player. It plays the way a person does: it looks at what is on the screen (the
// node tree: tags, positions, the board's cubes, the round's state) and answers with touches and
// the back key only, never by calling the game to change anything. Its choices ("sometimes a
// prop", which group) come from its own generator seeded from --seed, so a run with the same seed
// plays the same game.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "eng/Types.h"

class TouchInput;
class CubeBase;
namespace eng {
class Application;
class Node;
}  // namespace eng

// What a round came to, as the settlement shows it.
struct BotRound {
  int index = 0;  // 1-based
  int score = 0;  // the final score
  int stage = 0;
  int cubesCleared = 0;
  int maxCombo = 0;
  int frenzies = 0;
  int petAttacks = 0;
  bool lastHit = false;
  double gameSeconds = 0;  // on the game's clock, from Start on the ready board to the settlement
  double cpuMs = 0;        // processor time of the whole process over the same stretch
  long rssKb = 0;          // the process's resident size when the round was settled
  std::vector<int> props;  // the props it took into the round
  bool wheelSpun = false;

  // One JSON object on one line.
  std::string json() const;
  std::string summary() const;
};

class Bot {
 public:
  struct Options {
    int rounds = 1;
    uint64_t seed = 1;
    // One JSON line per round; empty: a short summary per round on stdout.
    std::string reportFile;
    bool quiet = false;  // no summary lines either (tests)
  };

  Bot(const Options& options, TouchInput& input);
  ~Bot();

  // Called once after every frame: looks at the screen and perhaps touches it.
  void afterFrame();
  // A frame on which someone else has the screen (the tour): only lifts a finger that is down.
  void holdOff();
  bool finished() const { return finished_; }
  const std::vector<BotRound>& rounds() const { return rounds_; }
  // Why the bot is stuck, when it is (nothing it knows how to answer for a long time).
  const std::string& stuckReason() const { return stuck_; }
  // Frames spent waiting for hearts, in all.
  long heartWaitFrames() const { return heartWaitFrames_; }

  // The virtual clock's start for a seed: an epoch second in the daytime of a day in 2027-2036.
  static int64_t epochSecondsForSeed(uint64_t seed);

  // --- the board, as the bot sees it (public for its tests) ---------------------------------
  struct Cell {
    int color = 0;  // 2..6 plain, 0 otherwise
    bool special = false, tool = false, usable = false;
    CubeBase* cube = nullptr;
  };
  using Grid = std::vector<std::vector<Cell>>;  // [x][y]
  // The settled cubes of the board that a finger may take now, by cell.
  static Grid readBoard();
  // The cells of the largest group of three or more of one colour (ties: the first found,
  // columns left to right, rows bottom to top); empty when there is none.
  static std::vector<std::pair<int, int>> largestGroup(const Grid& grid);

 private:
  void tap(const eng::Node* node);
  void tapPoint(eng::Vec2 p);
  bool tapButton(eng::Node* button);
  void waitFrames(int n) { cooldown_ = std::max(cooldown_, n); }
  bool chance(double p);
  bool patient(int lo, int hi) const;
  int between(int lo, int hi);

  bool handleOverlays();
  bool handleTutorial();
  bool handleLogin();
  bool handleMainMenu();
  bool handleReadyBoard(eng::Node* board);
  bool handleRound();
  bool playBoard();
  void beginRound();
  void finishRound();
  void writeReport(const BotRound& r);

  Options options_;
  TouchInput& input_;
  std::mt19937_64 rng_;
  bool finished_ = false;
  bool pressed_ = false;
  eng::Vec2 pressPoint_;
  int cooldown_ = 0;
  long idleFrames_ = 0;
  long traceFrames_ = 0;
  double patience_ = 0.5;
  long heartWaitFrames_ = 0;
  std::string stuck_;

  // The round under way.
  bool inRound_ = false;
  bool roundRecorded_ = false;
  bool propsChosen_ = false;
  std::vector<int> wantedProps_;  // prop cells still to touch on the ready board
  bool rolled_ = false;           // the dice has drawn the name in the editor
  long signInWaitFrames_ = 0;     // frames on the main menu waiting for the weekly login box
  bool lastChanceDecided_ = false;
  int wheelPresses_ = 0;
  BotRound current_;
  double roundStartGame_ = 0;
  double roundStartCpu_ = 0;
  long framesSeenSettled_ = 0;
  std::vector<BotRound> rounds_;
  FILE* report_ = nullptr;
};

// Runs the game's frames until the driver says it is done, the game ends or `maxSeconds` of game
// time pass (below 0: no limit). The driver runs after each frame. Paced, a window keeps its frame
// interval (a person watches); otherwise frames of 1/60 s run as fast as the processor allows.
// Returns the process exit code.
int runDriven(eng::Application& app, const std::function<bool()>& afterFrame, double maxSeconds, bool paced);

// Processor time of the whole process, in milliseconds.
double processCpuMs();
// The process's resident size, in KiB.
long residentKb();
