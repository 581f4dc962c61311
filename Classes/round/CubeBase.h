#pragma once
// One piece of the board: a sprite that takes its own taps. It knows its kind, colour and cell,
// falls by itself when the cell below is free, and when removed it scores, counts, fires a bullet
// and disappears.
#include <memory>
#include <string>

#include "eng/Sprite.h"
#include "eng/Touch.h"

class CubeMatrixUI;

// Cube colours; 0 is the colour of special, tool and pet cubes.
enum CUBECOLOR {
  CUBE_NONE = 0,
  CUBE_BLUE = 2,
  CUBE_GREEN = 3,
  CUBE_PINK = 4,
  CUBE_RED = 5,
  CUBE_YELLOW = 6,
};

// How a removed cube disappears.
enum CUBEREMOVETYPE {
  CUBE_REMOVE_GROUP = 0,
  CUBE_REMOVE_BEAM = 1,
  CUBE_REMOVE_TOOL = 2,
};

class CubeBase : public eng::Sprite, public eng::TouchDelegate {
 public:
  static constexpr int kTagMintCover = 1;
  static constexpr int kTouchPriority = 0;

  // Each is placed at the centre of cell (x, y) and starts its per-frame fall check.
  static std::shared_ptr<CubeBase> createCubeBase(int x, int y, int color);
  static std::shared_ptr<CubeBase> createCubeSpecial(int x, int y);
  static std::shared_ptr<CubeBase> createCubePet(int x, int y, int petId);

  bool init() override;
  ~CubeBase() override;

  // Pictures of the colours and kinds.
  static std::string colorPicture(int color);  // empty outside 2..6
  static std::string toolPicture(int toolType);
  static const char* specialPicture() { return "z_TigerBall.png"; }
  static const char* greyPicture() { return "z_grey.png"; }
  static const char* petPicture() { return "h_pet_touxiang.png"; }
  // A picture from the loaded sheets, or the file of that name when no sheet holds it.
  static eng::SpritePtr picture(const std::string& name);

  // --- fields -----------------------------------------------------------------------------
  int getCubeColor() const { return color_; }
  void setCubeColor(int c) { color_ = c; }  // the picture stays as it is
  int getCubeToolType() const { return toolType_; }
  void setCubeToolType(int t) { toolType_ = t; }
  int getPetId() const { return petId_; }
  int getCubeRemoveType() const { return removeType_; }
  void setCubeRemoveType(int t) { removeType_ = t; }
  int getLocateX() const { return locateX_; }
  void setLocateX(int x) { locateX_ = x; }
  int getLocateY() const { return locateY_; }
  void setLocateY(int y) { locateY_ = y; }
  int getPreLocateY() const { return preLocateY_; }
  int getFallingBelow() const { return fallingBelow_; }
  bool getHasBoHe() const { return hasBoHe_; }
  bool getIsMoving() const { return moving_; }
  void setIsMoving(bool on) { moving_ = on; }
  bool getIsInGroup() const { return inGroup_; }
  void setIsInGroup(bool on) { inGroup_ = on; }
  bool getIsDispearing() const { return blocked_; }
  void setIsDispearing(bool on) { blocked_ = on; }
  bool getIsAlive() const { return alive_; }
  bool getIsNormalCube() const { return normal_; }
  void setIsNormalCube(bool on) { normal_ = on; }
  bool getIsSpecialCube() const { return special_; }
  void setIsSpecialCube(bool on) { special_ = on; }
  bool getIsToolCube() const { return tool_; }
  void setIsToolCube(bool on) { tool_ = on; }
  bool getIsPetCube() const { return pet_; }
  bool getIsSelectedCube() const { return selected_; }
  void setIsSclectedCube(bool on) { selected_ = on; }

  // --- conversions ------------------------------------------------------------------------
  void initCubeColor(int c);
  void changeCubeColor();
  void cubeBackToNormalColor();
  void changeToCubeSpecial();
  void specialToNormal();
  void changeToCubeToolType(int t);
  void tianjiaBoHe();
  void cubeClickError();

  // --- removal ----------------------------------------------------------------------------
  void removeCubeBase();
  void addCubeScore();
  void shootBullet();
  void starClearFromeArr();
  void starClearUI();
  // The cube's centre on the round screen.
  eng::Vec2 worldCentre() const;

  // --- falling ----------------------------------------------------------------------------
  void update(float dt) override;
  void updateCheckMove(float dt);
  void moveDown(int x, int target);
  void setMove();
  // Seconds a fall of `rows` takes (frenzy or not).
  static float fallDuration(int rows, bool frenzy);

  // --- touch ------------------------------------------------------------------------------
  eng::Rect rect() const;
  bool onTouchBegan(eng::Touch* touch) override;
  void onEnter() override;
  void onExit() override;

  // Sets the picture by name (sheet frame or file).
  void showPicture(const std::string& name);

 private:
  bool initAt(int x, int y);
  // The board this cube lies on (the parent of its main node), or none while off the board.
  CubeMatrixUI* board() const;

  int color_ = 0;
  int toolType_ = 0;
  int petId_ = 0;
  int removeType_ = 0;
  int locateX_ = -1;
  int locateY_ = -1;
  int preLocateY_ = -1;
  int fallingBelow_ = -1;
  bool hasBoHe_ = false;
  bool moving_ = false;
  bool inGroup_ = false;
  bool blocked_ = false;
  bool alive_ = true;
  bool normal_ = false;
  bool special_ = false;
  bool tool_ = false;
  bool pet_ = false;
  bool selected_ = false;
  bool touchRegistered_ = false;
};
using CubePtr = std::shared_ptr<CubeBase>;
