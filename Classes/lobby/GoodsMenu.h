#pragma once
// The strip along the top of the main menu and of the round screen after a round: diamonds, mint
// and level with its progress, and the plus buttons to the diamond and mint shops.
#include <memory>

#include "Base/Blockable.h"
#include "eng/Layer.h"
#include "eng/NotificationCenter.h"

namespace eng {
class LabelAtlas;
class Menu;
class ProgressTimer;
}  // namespace eng
class STBButton;

class GoodsMenu : public eng::Layer, public Blockable {
 public:
  // Buttons.
  static constexpr int kTagAddCrytal = 101;
  static constexpr int kTagAddMint = 102;
  // Children of the strip.
  static constexpr int kTagMenu = 1;
  static constexpr int kTagCrytalBack = 2;
  static constexpr int kTagMintBack = 3;
  static constexpr int kTagLevelBack = 4;
  static constexpr int kTagCrytalNums = 5;
  static constexpr int kTagMintNums = 6;
  static constexpr int kTagPercent = 7;
  static constexpr int kTagGrade = 8;
  static constexpr int kTagProgress = 9;
  static constexpr int kTagCrytalShine = 10;
  static constexpr int kTagMintShine = 11;
  static constexpr int kTagLevelShine = 12;

  static std::shared_ptr<GoodsMenu> create() { return eng::create<GoodsMenu>(); }
  bool init() override;
  ~GoodsMenu() override;

  void freshShopData(const eng::NotificationPayload& payload);
  void freshCrytalNums();
  void freshMintNums();
  void buttonOver(STBButton* button);
  void setBlock(bool enable) override;

 private:
  void addCrytalGroup();
  void addMintGroup();
  void addLevelGroup();

  eng::Menu* menu_ = nullptr;
};
