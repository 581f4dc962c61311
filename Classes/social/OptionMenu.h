#pragma once
// The options window: the player's head, nickname and best score, the music and sound switches
// the device remembers, help, feedback to the Java side, logging in again, and close. The
// tutorial drives it through its notifications while the player's touches go to the tutorial.
#include <memory>
#include <string>

#include "eng/Node.h"

namespace eng {
class Menu;
class Scale9Sprite;
}  // namespace eng
class STBButton;

class OptionMenu : public eng::Node {
 public:
  // Buttons by tag.
  static constexpr int kTagHelp = 100;
  static constexpr int kTagRelogin = 101;
  static constexpr int kTagClose = 102;
  static constexpr int kTagMusic = 103;
  static constexpr int kTagEffects = 104;
  static constexpr int kTagFeedback = 105;
  // The window's own children, and the frame's.
  static constexpr int kTagDim = 1;
  static constexpr int kTagFrame = 2;
  static constexpr int kTagMenu = 10;
  static constexpr int kTagHead = 11;
  static constexpr int kTagNickname = 12;
  static constexpr int kTagBestScore = 13;
  static constexpr float kFrameWidth = 528, kFrameHeight = 656;
  static constexpr float kStartY = -1000;
  static constexpr float kSlideSpeed = 4500;  // points per second
  static constexpr float kHeadSize = 100;

  static std::shared_ptr<OptionMenu> create() { return eng::create<OptionMenu>(); }
  OptionMenu();
  ~OptionMenu() override;
  bool init() override;

  void buttonOver(STBButton* sender);
  // Removes the window and gives the main layer its touch back.
  void backMainMenu();
  // "guid_gotoQDA" and "guid_backmainscene" of the tutorial.
  void guid_gotoQDA();
  void guid_back();
  // Ends a running round, resets the login state and starts a new login.
  void loginAgain();

  eng::Node* getFrame() const { return frame_; }
  eng::Menu* getMenu() const { return menu_; }
  STBButton* getButton(int tag) const;

 private:
  void addPlayerInfo();

  eng::Node* frame_ = nullptr;
  eng::Menu* menu_ = nullptr;
  STBButton* music_ = nullptr;
  STBButton* effects_ = nullptr;
};
using OptionMenuPtr = std::shared_ptr<OptionMenu>;
