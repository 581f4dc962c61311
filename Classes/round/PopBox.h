#pragma once
// The last-hit offer at the end of every round: for a price in diamonds the rarest colour on the
// board turns into special cubes for the bonus rush. A bar counts the ten seconds down.
#include <memory>

#include "Base/Blockable.h"
#include "eng/Layer.h"

namespace eng {
class Menu;
class ProgressTimer;
}  // namespace eng
class STBButton;

class PopBox : public eng::Layer, public Blockable {
 public:
  // Children of the box and of its panel, and the button tags.
  static constexpr int kTagDim = 1;
  static constexpr int kTagPanel = 2;
  static constexpr int kTagMenu = 3;
  static constexpr int kTagColour = 4;  // the colour that would turn, on the panel
  static constexpr int kTagPrice = 5;   // the price plate, on the panel
  static constexpr int kTagBuy = 10;
  static constexpr int kTagClose = 11;
  // Where the price sits in the diamond price list.
  static constexpr int kPriceIndex = 3;
  // The offer lasts this long (the last-chance clock).
  static constexpr int kOfferMs = 10000;

  static std::shared_ptr<PopBox> create() { return eng::create<PopBox>(); }
  bool init() override;

  void allCallBack(STBButton* button);
  // The bar follows the round's last-chance clock.
  void updateTimepProgress();
  void setBlock(bool enable) override;

  eng::ProgressTimer* getProgress() const { return progress_; }
  eng::Menu* getMenu() const { return menu_; }
  int getPrice() const;

 private:
  void buy();
  void close();

  eng::ProgressTimer* progress_ = nullptr;
  eng::Menu* menu_ = nullptr;
};
