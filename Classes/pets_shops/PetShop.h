#pragma once
// The pet shop: every pet of the catalogue in a paged grid, the four deploy sites with the pets
// standing on them, the opening of the next locked site and the way into each pet's dialog. The
// shop never changes the catalogue; it redraws from it when a reply has replaced it.
#include <memory>
#include <vector>

#include "eng/Layer.h"
#include "eng/Menu.h"
#include "eng/NotificationCenter.h"

class PetView;
class STBButton;

class PetShop : public eng::Layer {
 public:
  // Where it slides to, and how fast.
  static constexpr float kShownY = 40;
  static constexpr float kSlideSpeed = 4500;
  // Children of the shop.
  static constexpr int kTagGrid = 1000;
  static constexpr int kTagCloseMenu = 1001;
  static constexpr int kTagClose = 1000;  // the close button inside its menu
  static constexpr int kTagSiteMenu = 1002;
  static constexpr int kTagSites = 44444;  // site k's pet picture inside: 10000 + k - 1
  static constexpr int kFirstSitePicture = 10000;
  static constexpr int kFirstSiteBack = 20000;   // site k's background: 20000 + k - 1
  static constexpr int kFirstSiteStand = 21000;  // site k's stand
  static constexpr int kTagAttackUp = 22000;
  static constexpr int kTagBuyOverlay = 987654;
  static constexpr int kSites = 4;
  // Site k's button is tag 100 k.
  static int siteButtonTag(int k) { return 100 * k; }

  static std::shared_ptr<PetShop> create() { return eng::create<PetShop>(); }
  bool init() override;
  ~PetShop() override;

  // The slide-in from below the screen.
  void showPetBox();
  // Grid, menus and the shop's own touch on or off ("petLayerShielded").
  void setTouchReht(bool on);
  bool isTouchOn() const { return touchOn_; }
  // Site buttons and site pictures from the catalogue.
  void addButton();
  void addPointBg();
  // Redraw after a deploy to `site`.
  void setPetPic(int site);
  // The catalogue changed (a purchase): every cell of the grid again.
  void refreshGrid();
  void closeShop();

  PetView* getGrid() const;
  eng::Node* getSites() const { return getChildByTag(kTagSites); }
  eng::Menu* getSiteMenu() const { return getChildByTag<eng::Menu>(kTagSiteMenu); }
  STBButton* getSiteButton(int k) const;
  int getDrawnPointNum() const { return drawnPointNum_; }

  bool onTouchBegan(eng::Touch* touch) override { return touchOn_; }
  void update(float dt) override;

 private:
  void fleshAll();
  void setView();
  void siteButtonPressed(STBButton* button);
  // The site's pet picture, swaying on its stand.
  eng::NodePtr sitePet(int k, int petId);
  static eng::Vec2 siteButtonPlace(int k);
  static eng::Vec2 sitePlace(int k);
  void sway(eng::Node& pet);

  std::vector<std::weak_ptr<eng::Menu>> menus_;
  int drawnPointNum_ = 0;
  bool touchOn_ = true;
  bool closed_ = false;
};
using PetShopPtr = std::shared_ptr<PetShop>;
