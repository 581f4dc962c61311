#pragma once
// The pet chooser of one open site: the owned pets standing on no site, a touch sends one there.
#include <memory>

#include "eng/Layer.h"

class PetView;

class PetTK_PC : public eng::Layer {
 public:
  static constexpr int kTagGrid = 1000;
  static constexpr int kTagCloseMenu = 1001;
  static constexpr int kTagClose = 100;
  static constexpr float kGridWidth = 601, kGridHeight = 450;
  // With the shop slid in, the cells lie 445 to 865 below the top of a 1280-high screen.
  static constexpr float kGridBottom = 375;

  static std::shared_ptr<PetTK_PC> create() { return eng::create<PetTK_PC>(); }
  bool init() override;
  // Builds the grid for `site`.
  void setNum(int site);
  int getNum() const { return site_; }
  PetView* getGrid() const;
  void closeChooser();

  bool onTouchBegan(eng::Touch*) override { return true; }

 private:
  int site_ = 0;
};
