#pragma once
// The tour of the game: a fresh player is walked through every screen and box the game has, by
// touches (the automatic player plays the rounds in between), and each is saved as
// DIR/<ClassName>.png, or DIR/<ClassName>-<state>.png for a screen shown in several states.
//
// The tour is a list of steps; a screen joins it with one entry in tourSteps() (Tour.cpp).
#include <functional>
#include <string>
#include <vector>

class Bot;
class TouchInput;
namespace eng {
class Node;
class SdlBackend;
}  // namespace eng

struct TourStep {
  std::string name;  // the picture: DIR/<name>.png
  // The screen is up and still (checked after every frame).
  std::function<bool()> shown;
  // Tapped first to open the screen (the bot holds off meanwhile); null: the bot's play leads there.
  std::function<eng::Node*()> open;
  // Tapped after the picture to leave it; null: the bot carries on from it.
  std::function<eng::Node*()> close;
  // The picture holds only this node's rectangle; null: the whole screen.
  std::function<eng::Node*()> crop;
  // While waiting: a node the tour taps itself instead of letting the bot play (null: the bot plays).
  std::function<eng::Node*()> assist;
  bool holdBot = false;   // the bot waits too (a part of the screen already up)
  int settleFrames = 20;  // frames the screen is left alone before its picture
  double timeout = 240;   // seconds of game time to wait for it
  // Taken whenever it shows up, in whatever order, rather than waited for in its turn: the screens
  // of a round the bot plays.
  bool anyTime = false;
  // Shown only on some runs (a wheel the server grants, a frenzy): missing it is no fault.
  bool optional = false;
};

std::vector<TourStep> tourSteps();

class Tour {
 public:
  Tour(std::string dir, TouchInput& input, Bot& bot, eng::SdlBackend& backend);
  // After every frame; true once the tour is over.
  bool afterFrame();
  const std::vector<std::string>& saved() const { return saved_; }
  const std::vector<std::string>& missing() const { return missing_; }

 private:
  bool shoot(const TourStep& step);
  bool roundScreensTaken() const;
  bool tapNode(eng::Node* n);

  std::string dir_;
  TouchInput& input_;
  Bot& bot_;
  eng::SdlBackend& backend_;
  std::vector<TourStep> steps_;
  std::vector<bool> done_;
  size_t next_ = 0;
  enum class Phase { Open, Wait, Settle } phase_ = Phase::Open;
  int settle_ = 0;
  double stepStart_ = 0, openedAt_ = 0;
  bool pressed_ = false;
  float pressX_ = 0, pressY_ = 0;
  std::vector<std::string> saved_, missing_;
};
