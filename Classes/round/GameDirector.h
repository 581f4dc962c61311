#pragma once
// Runs one round: its state machine and clocks on a 0.1 s tick, the score, combo and frenzy
// rules, the props and pets brought in, the tallies read afterwards, and the end of the round
// (time up, last chance, bonus rush, the upload of the result, the wheel, the settlement).
//
// A process-wide node: the game scene adds it as a child so that its tick and delays run, and
// every round resets it. While it lives it is the round the frame and the server layer see.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Base/RoundLink.h"
#include "eng/Node.h"
#include "eng/Types.h"
#include "pets_shops/PETDATA.h"

// Where a score comes from; the per-source tallies exist for the consistency check.
enum SCOREKIND {
  SCORE_CUBE = 0,
  SCORE_COMBO = 1,
  SCORE_PETSKILL = 2,
  SCORE_BOSSPENALTY = 3,
  SCORE_MONSTERKILL = 4,
};

class GameDirector : public eng::Node, public RoundLink {
 public:
  static GameDirector* sharedManager();
  // The shared node, for adding it to a scene.
  static std::shared_ptr<GameDirector> sharedNode();
  // Application shutdown.
  static void destroy();

  GameDirector();
  ~GameDirector() override;
  bool init() override;
  // On a scene the director is the round the frame and the server layer see.
  void onEnter() override;
  void onExit() override;

  // --- the round's course ----------------------------------------------------------------
  // State Start, game mode 0, and the 0.1 s tick.
  void gameStart();
  // The tick.
  void gameRuning(float dt);
  void pauseGame() override;
  // Back from the pause box, the last-hit box or the wheel.
  void resureGame();
  // Stop / restart the tick only.
  void pauseRuning();
  void resumeRuning() override;
  // A replay from the pause box: the ready board first, then the server's yes starts over.
  void replayGameReadyBefore();
  void replayGameReadyAfter() override;
  void backToMainMenuScene() override;
  // The same teardown without leaving the scene (logging in again from inside a round).
  void QuitTheGame();

  // --- what the board, cubes, monsters and HUD report -------------------------------------
  void addScore(int points, int kind);
  void addComoNum();
  void addCubeClearNum(int n);
  void addSpecialCubeNum(int n);
  void addBoHeNum(int n);
  void addBoHeCubeNum(int n);
  void addCurrentCutTime(int ms);
  void guankaUpgrad();
  // A pet cube reached the bottom row at `point`.
  void petAtteckMonster(eng::Vec2 point);

  // --- pets and props ---------------------------------------------------------------------
  bool IsHaveThisSkill(int skill) const;
  // The truncated value of the first pet of the round with that skill, 0 without one.
  int getThisSkillNum(int skill) const;
  PETDATA getCurrentPetData() const;
  void setToolVec(const std::vector<int>& props) { toolVec_ = props; }
  std::vector<int> getToolVec() const { return toolVec_; }
  void setPetVec(const std::vector<PETDATA>& pets) { petVec_ = pets; }
  std::vector<PETDATA> getPetVec() const { return petVec_; }
  int getCurrentPet() const { return currentPet_; }
  void setCurrentPet(int index) { currentPet_ = index; }
  // The pets on the battle sites join the round; the first one shows itself.
  void initPetFun();
  // The pushed offers: set before the round by the hearts panel and the push offer.
  void setTuiSongZiDan(bool on) { tuiSongZiDan_ = on; }
  void setTuiSongDouble(bool on) { tuiSongDouble_ = on; }
  bool getIsTuiSongZiDan() const { return tuiSongZiDan_; }
  bool getIsTuiSongTeShuCube() const { return tuiSongDouble_; }

  // --- the round's values -----------------------------------------------------------------
  int getGameState() const override { return gameState_; }
  void setGameState(int state) { gameState_ = state; }
  int getGameMode() const { return gameMode_; }
  int getCurrentCutTime() const override;
  int getMaxTime() const;
  int getCurrentGuanKa() const;
  int getTotalScore() const { return totalScore_; }
  int getRushScore() const { return rushScore_; }
  int getLevelScore() const { return levelScore_; }
  int getAllScore() const { return allScore_; }
  int getHuodeJingYan() const { return huodeJingYan_; }
  bool getIsBestLevel() const { return isBestLevel_; }
  int getCurrentComoNum() const { return comoNum_; }
  int getCurrentCrazyComoNum() const { return crazyComoNum_; }
  int getMaxComoboNum() const;
  int getComboTimeout() const { return comboTimeout_; }
  int getCurrentBoHe() const { return boHe_; }
  int getBoHeCubeNum() const { return boHeCubeNum_; }
  int getCubeClearNum() const { return cubeClearNum_; }
  int getPetCubeProgress() const { return petCubeProgress_; }
  int getSpecialCubeNum() const { return specialCubeNum_; }
  int getToolCubeNum() const { return toolCubeNum_; }
  int getCrazyNum() const { return crazyNum_; }
  int getPetAttackNum() const { return petAttackNum_; }
  bool getIsCrazyIng() const override { return isCrazy_; }
  bool getIsSuperCrazy() const { return isSuperCrazy_; }
  bool getIsSuperBullet() const { return isSuperBullet_; }
  bool getIsSuperChongFen() const { return isSuperChongFen_; }
  bool getIsCreateSpecialCube() const { return createSpecialCube_; }
  void setIsCreateSpecialCube(bool on) { createSpecialCube_ = on; }
  bool getIsCreateCubePet() const { return createCubePet_; }
  void setIsCreateCubePet(bool on) { createCubePet_ = on; }
  void setIsUseLast(bool used) { isUseLast_ = used; }
  bool getIsUseLast() const { return isUseLast_; }
  bool getIsShowLuckey() const { return luckeyShown_; }
  bool getIsCommitData() const { return resultsSent_; }
  void setBestScoreBefore(int score) { bestScoreBefore_ = score; }
  int getBestScoreBefore() const { return bestScoreBefore_; }
  // The clocks, in ms.
  int getPlayTime() const { return playClock_; }
  int getReadyTime() const { return readyClock_; }
  int getRushTime() const { return rushClock_; }
  int getDelayTime() const { return lastChanceClock_; }
  int getOverTime() const { return overClock_; }

  // --- the result -------------------------------------------------------------------------
  // Checks the tallies, computes the final score and experience and sends the result; a failed
  // check says so and sends nothing. The tick stops either way.
  void commitSeverData();
  // The protected values agree with their scrambled copies and the tallies with each other.
  bool checkRoundData() const;
  // The four values by which the server verifies a final score: a keyed hash of the player, the
  // count of rounds the server has started for them, and the score.
  static std::array<int, 4> scoreCheckValues(const std::string& key, int uid, int roundsPlayed, int score);
  // The endGame query of the round as it stands (after commitSeverData's computations).
  std::string endGameQuery(int uid, int roundsPlayed) const;

 private:
  void resetRound();
  void applyBuffPropsPets();
  void readyTick();
  void playingTick();
  void gameTimeUp();
  void bonusRushTick();
  void lastChanceTick();
  void gameOverTick();
  void petSkillAddTime();
  void startTick();
  void stopTick();
  void teardownRound();
  void setCutTime(int ms);
  void setMaxTime(int ms);
  void setBoHe(int n);

  int gameState_ = ROUND_START;
  int gameMode_ = 0;

  int playClock_ = 0, readyClock_ = 0, rushClock_ = 0, lastChanceClock_ = 0, overClock_ = 0;
  // Held only scrambled (GameDataManager::Lock): time left, round length, stage, longest combo.
  int cutTimeLocked_ = 0, maxTimeLocked_ = 0, guanKaLocked_ = 0, maxComboLocked_ = 0;

  int totalScore_ = 0, rushScore_ = 0, levelScore_ = 0, allScore_ = 0, huodeJingYan_ = 0;
  bool isBestLevel_ = false;
  // What each source really changed the score by, and scrambled second copies of score and mint,
  // for the check.
  std::array<int, 5> scoreBySource_{};
  int scoreLocked_ = 0, boHeLocked_ = 0;

  int comoNum_ = 0, crazyComoNum_ = 0, lastComboTime_ = 0, comboTimeout_ = 1000, crazyStart_ = 0;
  int boHe_ = 0, boHeCubeNum_ = 0;
  int cubeClearNum_ = 0, petCubeProgress_ = 0, specialCubeNum_ = 0, toolCubeNum_ = 0, crazyNum_ = 0;
  int petAttackNum_ = 0;
  bool isCrazy_ = false, isSuperCrazy_ = false, isSuperBullet_ = false, isSuperChongFen_ = false;
  bool createSpecialCube_ = false, createCubePet_ = false, isUseLast_ = false;
  bool luckeyShown_ = false, resultsSent_ = false;
  int rushCubesAtStart_ = 0;
  int bestScoreBefore_ = 0;

  std::vector<int> toolVec_;
  std::vector<PETDATA> petVec_;
  int currentPet_ = 0;
  bool tuiSongZiDan_ = false, tuiSongDouble_ = false;
};
