#pragma once
// The round screen: background, board, monster area and status strip, the boxes that open during
// a round and who of them gets touches, and the round's feedback (banners, combo numbers, leaves,
// the monster's shot, the boss lasers and their penalties, the pet head's flight).
#include <memory>

#include "eng/Layer.h"
#include "eng/NotificationCenter.h"

class CubeMatrixUI;
class MonsterHomeUI;
class StataBox;
class PauseBox;
class PopBox;
class LuckyWheel;

class GameUI : public eng::Layer {
 public:
  static GameUI* sharedManager();
  // Drops the singleton (application teardown and tests).
  static void destroy();
  static std::shared_ptr<GameUI> sharedPtr();
  bool init() override;
  ~GameUI() override;

  // --- building ---------------------------------------------------------------------------
  void initWithEveryUI();
  void refreshGameUIWithMode(int mode);
  void showCubeUI();
  void showMonsterUI();
  void showStateBox();

  CubeMatrixUI* getCubeUI() const { return cubeUI_; }
  StataBox* getStateBox() const { return stateBox_; }
  MonsterHomeUI* getMonsterUI() const { return monsterUI_; }
  eng::Node* getTopOverlay() const { return getChildByTag(kTagOverlay); }
  PauseBox* getPauseBox() const { return pauseBox_; }
  eng::Node* getReadyBoard() const { return readyBoard_; }
  eng::Node* getGoodsMenu() const { return goodsMenu_; }
  eng::Node* getMonsterMap() const { return monsterMap_; }
  // The settlement box: the dim layer and the settlement (its child tag 101).
  eng::Node* getGameBox() const { return gameBox_; }
  PopBox* getPopBox() const { return popBox_; }
  LuckyWheel* getLuckyWheel() const { return luckyWheel_; }

  // --- boxes ------------------------------------------------------------------------------
  // Each opening of a modal box, and the closing of the pause box and the ready board, posts
  // "mainLayerShielded" 1 so the shielding rule below decides who gets touches.
  void showPauseBox();
  void removePauseBox();
  void showPopBox();
  void removePopBox();
  void showLuckey();
  void removeLuckey();
  // A replay's ready board with the goods menu.
  void showReadyBoard();
  void showGoodMenu();
  void removeReadyBoard();
  // The stage map at the round's current stage.
  void showMap();
  // The settlement on its dim layer, once.
  void showGameOverBox();
  void showBlackBoard();
  void removeBlackBoard();
  void removeCenterFun();

  // --- whole-screen control ---------------------------------------------------------------
  void pauseGameUIAllAction();
  void resumeGameUIAllAction();
  void stopGameAllAction();
  // Observer of "mainLayerShielded": which layer of the round gets touches.
  void setBlock(const eng::NotificationPayload& payload);
  void applyShielding();
  // A shielding post with 0: nothing of the round takes touches.
  void shieldEverything();

  // --- feedback ---------------------------------------------------------------------------
  void displayReady();
  void displayGo();
  void displayBunaRush();
  void displayTimeUp();
  void displayBossComing();
  void displayCombNum();
  // kind 0 mint cube, 1 pet attack (skill 9), 2 monster killed (skill 7), 3 boss killed (skill 5)
  void displayBoHeAction(const eng::Vec2& point, int kind);
  void displayScoreAction(const eng::Vec2& point);
  void displayDecreseScore();
  void displayDecreseBoHe();
  void displayDecreseTime();
  void displayMonsterAddHP();
  // A pet cube reached the bottom at `point`: the pet head flies to the pet and pays its skills.
  // Both live with the pets (GameUIPetFlight.cpp).
  void displayCubePetAtteck(eng::Vec2 point);
  void petSkill(eng::Node* head);

  // --- shots ------------------------------------------------------------------------------
  void monsterShootAction(const eng::Vec2& monster, const eng::Vec2& cube);
  void bossOneSkill(const eng::Vec2& monster, const eng::Vec2& cube);
  void bossTwoSkill(const eng::Vec2& monster, const eng::Vec2& cube);
  void bossThreeSkill(const eng::Vec2& monster);  // at the score
  void bossFourSkill(const eng::Vec2& monster);   // at the time bar
  void bossFiveSkill(const eng::Vec2& monster);   // at the mint counter
  void bossSixSkill(const eng::Vec2& monster);
  void displayBossOutAction();
  void playJuGuangAction(const eng::Vec2& monster);

  static float calculateTwoPointRotate(const eng::Vec2& source, const eng::Vec2& target);
  static float calculateLongBian(float len, float degrees);
  static float claculateSmallBian(float len, float degrees);

  // Children of the round screen by tag.
  static constexpr int kTagBackground = 1;
  static constexpr int kTagOverlay = 2;
  static constexpr int kTagBlackBoard = 3;
  static constexpr int kTagDarkLayer = 4;
  static constexpr int kTagReadyBoard = 7;
  static constexpr int kTagGoodsMenu = 8;
  static constexpr int kTagPopBox = 9;
  static constexpr int kTagLeaf = 11;
  static constexpr int kTagReady = 20;
  static constexpr int kTagGo = 21;
  static constexpr int kTagBanner = 22;  // bonus and boss coming
  static constexpr int kTagTimeUp = 23;
  static constexpr int kTagMap = 100;
  static constexpr int kTagGameBox = 101;
  // The settlement inside its dim layer.
  static constexpr int kTagAccount = 101;
  // Children that have no tag of their own in the table.
  static constexpr int kTagPauseBox = 5;
  static constexpr int kTagLuckyWheel = 6;

 private:
  // A beam from source to target that moves and shrinks; `then` runs when it is gone.
  eng::Node* shootBeam(const std::string& picture, const eng::Vec2& source, const eng::Vec2& target, float delay,
                       int effect, std::function<void()> then);
  eng::Node* bossLaser(const eng::Vec2& monster, const eng::Vec2& target, std::function<void()> then);
  void showBanner(const std::string& picture, int tag, bool hold);
  void showPenaltyText(const std::string& text, const eng::Vec2& offset);
  void removePauseBoxNode();
  // The settlement inside its dim layer, or null.
  eng::Node* settlement() const;

  CubeMatrixUI* cubeUI_ = nullptr;
  StataBox* stateBox_ = nullptr;
  MonsterHomeUI* monsterUI_ = nullptr;
  PauseBox* pauseBox_ = nullptr;
  eng::Node* readyBoard_ = nullptr;
  eng::Node* goodsMenu_ = nullptr;
  eng::Node* monsterMap_ = nullptr;
  eng::Node* gameBox_ = nullptr;
  PopBox* popBox_ = nullptr;
  LuckyWheel* luckyWheel_ = nullptr;
};
