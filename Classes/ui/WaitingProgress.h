#pragma once
// The cover shown while a server request is under way: a dark layer that takes every touch, with
// either a jumping monster and three loading dots or a short text with one to three dots.
#include <memory>
#include <string>

#include "eng/Layer.h"

namespace eng {
class LayerColor;
class Label;
}  // namespace eng

class WaitingProgress : public eng::Layer {
 public:
  static constexpr int kCoverTag = 100;
  static constexpr int kTouchPriority = -129;

  static std::shared_ptr<WaitingProgress> create() { return eng::create<WaitingProgress>(); }
  bool init() override;

  void setOpc(int opacity);
  // The monster of the player's best stage picture, jumping, with the loading dots.
  void showWaitProgress();
  // `text` is one of the game's own texts.
  void showTextDot(const std::string& text);
  // The owner removes the indicator; nothing to do here.
  void hideWaitProgress() {}

  // A text in the indicator's look followed by one, two, three dots in turn, every 0.3 s: a node
  // anchored at its left middle holding one label. `utf8` is ready for the screen. The loading
  // scene's login status is drawn with it too, so the two read as one line when they take turns.
  static std::shared_ptr<eng::Node> createDottedText(const std::string& utf8);

  // The monster picture number for a stored best-level picture index: 1 to 30, going round
  // again after 30 (31 is 1, 60 is 30).
  static int monsterPicNumber(int bestLevelPicIndex);

  // The cover keeps the visible area covered wherever the indicator is placed.
  void setPosition(const eng::Vec2& p) override;
  using eng::Node::setPosition;

  bool onTouchBegan(eng::Touch* touch) override;

  const std::string& getText() const { return text_; }
  // The node holding the dots (picture mode) or the dotted text (text mode); null before either.
  eng::Node* getDotNode() const { return dotNode_.get(); }

 private:
  void drawDots(int count);

  std::shared_ptr<eng::LayerColor> cover_;
  std::shared_ptr<eng::Node> dotNode_;
  std::string text_;  // UTF-8, ready for the screen
};
