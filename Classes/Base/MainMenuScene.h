#pragma once
// The main menu scene's frame: the background, the main board, the goods menu, and the panels
// opened by the boards' notifications (ready board, daily tasks, weekly benefits, achievements).
// The panels are built through SceneManager's screen registry, so a panel class that joins the
// game shows up here without touching this file.
#include "Base/SceneManager.h"
#include "eng/Layer.h"
#include "eng/NotificationCenter.h"

class MainMenuScene : public eng::Layer {
 public:
  // Children by tag.
  static constexpr int kTagMainBoard = 2;
  static constexpr int kTagReadyBoard = 3;
  static constexpr int kTagGoodsMenu = 4;
  static constexpr int kTagTaskPanel = 10;  // daily tasks or weekly benefits
  static constexpr int kTagAchievement = 11;

  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<MainMenuScene> create() { return eng::create<MainMenuScene>(); }
  bool init() override;
  ~MainMenuScene() override;

  // Notification handlers.
  void showReadBoard(const eng::NotificationPayload& payload);
  void showTask(const eng::NotificationPayload& payload);
  void showBenefits(const eng::NotificationPayload& payload);
  void showAchievement(const eng::NotificationPayload& payload);
  void setVisualBegin(const eng::NotificationPayload& payload);
  void setBlockNotify(const eng::NotificationPayload& payload);
  // Passes the flag to the main board, the ready board and the goods menu; while the ready board
  // is open the main board stays off, and while a task or achievement window is open only that
  // window gets the flag.
  void setBlock(bool enable);

  // Do nothing: these screens are opened on the running scene through the scene manager.
  void showOption() {}
  void showEmailBox() {}
  void showPetHourse() {}

  void keyBackClicked() override;

 private:
  void openPanel(SCREENID id, int tag, bool slides, float slideToY);
};
