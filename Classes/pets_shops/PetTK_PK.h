#pragma once
// Opening the next locked site for diamonds. The server opens the site; this only checks the
// balance before it asks.
#include <memory>

#include "eng/Layer.h"

class PetTK_PK : public eng::Layer {
 public:
  static constexpr int kTagMenu = 1001;
  static constexpr int kTagClose = 100;
  static constexpr int kTagOpen = 200;
  static constexpr int kTagPrice = 5;  // on the diamond button
  static constexpr int kTagText = 6;   // which site it opens

  static std::shared_ptr<PetTK_PK> create() { return eng::create<PetTK_PK>(); }
  bool init() override;
  ~PetTK_PK() override;
  // The site index (0..3) whose price is shown.
  void setNum(int siteIndex);
  int getPrice() const;
  // "petPointOpenShielded": the buttons work only while the last value was not 0.
  void setTouchReht(bool on) { enabled_ = on; }
  bool isTouchOn() const { return enabled_; }

  void closeDialog();
  void openSite();

  bool onTouchBegan(eng::Touch*) override { return true; }

 private:
  int siteIndex_ = 0;
  bool enabled_ = true;
  bool done_ = false;
};
