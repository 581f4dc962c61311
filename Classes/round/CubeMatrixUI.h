#pragma once
// The playing field: a 7 x 8 grid of cubes of five colours. It finds groups of touching cubes of
// one colour, takes the taps on plain, special and tool cubes, refills empty columns with colours
// that keep the board playable, shows the hint, lets the monster re-colour single cubes, fires
// the boss skills and carries out the special-cube, tool-cube and last-chance conversions.
#include <memory>
#include <vector>

#include "eng/Layer.h"
#include "round/CubeBase.h"

using CubeGroup = std::vector<CubeBase*>;
using CubeGroups = std::vector<CubeGroup>;

// What the board offers to clear.
struct ArrOfArrayCount {
  int clearCubes = 0;   // cubes in groups of 3 or more
  int clearGroups = 0;  // groups of 3 or more
};

class CubeMatrixUI : public eng::Layer {
 public:
  static constexpr int kColumns = 7;
  static constexpr int kRows = 8;
  static constexpr int kSpawnRow = 8;
  static constexpr int kFullBoard = 56;
  static constexpr int kMinGroup = 3;
  static constexpr int kTagFrame = 1;
  static constexpr int kTagPetCube = 99;

  static std::shared_ptr<CubeMatrixUI> create() { return eng::create<CubeMatrixUI>(); }
  bool init() override;

  // --- access -----------------------------------------------------------------------------
  const std::vector<CubePtr>& getCubeArray() const { return cubes_; }
  eng::Node* getMainNode() const { return mainNode_.get(); }
  CubeBase* getCubeBaseByLocate(int x, int y) const;
  eng::Vec2 getCubePositonByLocate(int x, int y) const { return cellCentre(x, y); }
  // The centre of cell (x, y), from the visible area and the sizes of the frame and cell pictures.
  static eng::Vec2 cellCentre(int x, int y);
  int getDoubleSpecialCount() const { return doubleSpecial_; }
  bool getIsShoot() const { return shoot_; }
  void setIsShoot(bool on) { shoot_ = on; }
  void setIsCouldShoot() { shoot_ = true; }

  // Puts a cube on the board: into the list and under the main node.
  void addCube(const CubePtr& cube, int tag = eng::kInvalidTag);
  // Takes every cube off the board at once (a new layout).
  void clearAllCubes();
  // Takes a cube out of the list (it stays on screen until its own clean-up).
  void removeCubeFromArray(CubeBase* cube);

  // --- groups -----------------------------------------------------------------------------
  CubeGroup getThisCubeSameCube(CubeBase* cube);
  CubeGroups separateCubeArray();
  static bool theCubeIsObjectOfArr(const CubeBase* cube, const CubeGroup& group);
  static const CubeGroup* theArrOfClickCubeAt(const CubeBase* cube, const CubeGroups& groups);
  static void releaseTheArrOfArray(CubeGroups& groups);
  static ArrOfArrayCount getArrOfArrayCount(const CubeGroups& groups);

  // --- taps -------------------------------------------------------------------------------
  void clickNormalCube(CubeBase* cube);
  void clickSpecialCube(CubeBase* cube);
  void clickToolCube(CubeBase* cube);
  void crazyTheClearArray(CubeGroup& group);
  void removeTheArray(const CubeGroup& group);
  void findSpecialArrClear(CubeBase* cube);

  // --- the per-frame update ---------------------------------------------------------------
  void update(float dt) override;
  void updateCubeUI(float dt);
  void updateCreateCube();
  int getTheColorOfUper(int x);
  int getTheColorByPer(int fitting);
  void updateMonsterAttack();
  // Both take the groups of the board as it stands, so a caller that has just split it does not
  // split it again.
  CubeBase* increaseCubeRemove(const CubeGroups& groups);
  CubeBase* decreaseCubeRemove(int k, const CubeGroups& groups);
  static bool compareTowArrIsArround(const CubeGroup& a, const CubeGroup& b);
  // The groups of exactly `size` cubes orthogonally next to `group`, in group order.
  static std::vector<const CubeGroup*> getArroundArr(const CubeGroup& group, const CubeGroups& groups, size_t size);

  // --- boss skills ------------------------------------------------------------------------
  void monsterTriggerSkill();
  CubeBase* decreaseSpecialCube();
  void addChenMoXiaoGuo();

  // --- called by the round director -------------------------------------------------------
  void updateToolCubeCreate();
  void changeNormalToToolCube(int type);
  void promoteClear();
  void createSpecialCubeByPet();
  void createBoHe();
  int getSpecialAndToolNum() const;
  bool isEnterBonuRushState() const;
  void clearToolAndSpecial();
  void changeNormalToSpecialCube();
  // The colour the last-chance box converts, 0 for none.
  int getChangeColor() const;

  // --- touch and motion -------------------------------------------------------------------
  void setBlock(bool enabled);
  void backToResumeTouch() { setBlock(true); }
  void errorClickForbidTouch();
  void mainNodeShake();
  void mainNodeShakeByPet();

 private:
  // Group finding on a cell index of the list (same groups and order as a scan of the list).
  void buildCellIndex();
  void collectSameCube(int index, CubeGroup& out);
  void useColourBall();
  void useBomb();
  void useChangeBall();
  // The monster's shot and the wait after it re-coloured a cube.
  void monsterShotAt(CubeBase* cube);
  void holdShooting(float seconds);
  static int randomColor();

  std::vector<CubePtr> cubes_;
  eng::NodePtr mainNode_;
  int doubleSpecial_ = 0;
  bool shoot_ = true;

  // Scratch for group finding: per cell the list index of its first cube, -1 for none.
  static constexpr int kIndexRows = 24;
  int cellIndex_[kColumns][kIndexRows];
  bool indexExact_ = true;  // false: a cell holds two cubes or one lies off the index, so scan
};
