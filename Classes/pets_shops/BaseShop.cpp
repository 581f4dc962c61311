/*
 * Builds the sliding panel the shops share and applies their common buying and closing rules.
 * init() lays out the dim and the panels below the screen; the owning shop then adds title, close
 * button and goods list, and showShop() slides everything up as one layer. Rows are shown in the
 * reverse of the catalogue's order, and goodsIdOf turns a row back into a catalogue place when a
 * purchase is sent. Closing removes the shops from the running scene and hands touch back to the
 * screen below.
 */
#include "pets_shops/BaseShop.h"

#include <algorithm>
#include <cstdio>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/RoundLink.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/LayerColor.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "eng/TableView.h"
#include "net/HttpManager.h"
#include "ui/STBButton.h"
#include "ui/ShopTableView.h"

namespace {

constexpr int kSoundClose = 48;
constexpr const char* kSheet = "plistR_9.plist";
constexpr const char* kDigitFont = "GameFont/xxw_zi_1.png";
constexpr int kDigitWidth = 32, kDigitHeight = 41;
// Row layout, in the row's own 580 x 120.
constexpr float kRowMiddle = 62;
constexpr float kIconX = 40, kAmountX = 74, kPriceX = 398, kBuyX = 518;
// Between the bonus, the price icon and the price.
constexpr float kGap = 4;
// The inner panel stands this much below the outer one's centre, leaving the top to the title;
// the rows start this far inside it.
constexpr float kInnerDrop = 50, kListMargin = 15;
constexpr int kBonusSize = 20, kPriceSize = 26;
const eng::Color3B kBonusColour{214, 64, 52};
const eng::Color3B kPriceColour{112, 62, 24};

struct ShopLook {
  const char* goodsIcon;
  const char* priceIcon;
  const char* buyButton;
};
// Kinds other than mint and hearts get the diamond shop's look, whose price icon and buy button
// differ because diamonds are not paid for in diamonds.
ShopLook lookOf(int shopKind) {
  switch (shopKind) {
    case SHOP_MINT: return {"x_MintMax.png", "w_littlecrytalIcon.png", "w_buy1.png"};
    case SHOP_LOVEHEART: return {"w_bigtili.png", "w_littlecrytalIcon.png", "w_buy1.png"};
    default: return {"x_CrytalIcon.png", "x_rmbIcon.png", "w_buy2.png"};
  }
}

void post(const char* name, int value) { eng::NotificationCenter::getInstance()->postNotification(name, value); }

}  // namespace

bool BaseShop::init() {
  if (!eng::Layer::init()) return false;
  eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
  const eng::Rect vis = VisibleRect::getVisibleRect();
  centre_ = VisibleRect::center();
  // The dim travels with the panels, so it reaches down as far as they start below the screen.
  const float below = kBelowScreen + 100;
  auto dim = eng::LayerColor::create({0, 0, 0, 140}, vis.size.width, vis.size.height + below);
  dim->setPosition(vis.origin.x, vis.origin.y - below);
  addChild(dim, 0, kTagDim);

  auto panel = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  panel->setContentSize({kPanelWidth, kPanelHeight});
  panel->setPosition(centre_);
  addChild(panel, 1, kTagPanel);
  auto inner = eng::Scale9Sprite::createWithSpriteFrameName("jiugong3.png");
  inner->setContentSize({kInnerWidth, kInnerHeight});
  inner->setPosition(centre_ + eng::Vec2(0, -kInnerDrop));
  addChild(inner, 2, kTagInnerPanel);

  // Moving the whole layer, not its children, lets showShop() bring everything up with a single
  // action.
  setPosition(0, vis.origin.y - kBelowScreen);
  return true;
}

float BaseShop::getShownY() const { return kShownHeightShare * VisibleRect::getVisibleRect().size.height; }

void BaseShop::showShop() {
  const float to = getShownY();
  // The duration follows from the distance, so the speed is the same on every screen. With a
  // visible height of 1000 starting at 0, the layer goes from -1000 to 26, which takes 1026 /
  // 4500, about 0.23 seconds.
  runAction(eng::MoveTo::create(std::abs(to - getPositionY()) / kSlideSpeed, {0, to}));
}

void BaseShop::addTitle(const std::string& picture) {
  // The old title goes first, so a repeated call replaces the picture instead of stacking a second
  // one under the same tag.
  removeChildByTag(kTagTitle);
  auto title = eng::Sprite::createWithSpriteFrameName(picture);
  title->setPosition(centre_ + eng::Vec2(0, kPanelHeight / 2 - 92));
  addChild(title, 3, kTagTitle);
}

void BaseShop::addButton(int shopKind) {
  // closeCallBack passes this kind on to closeShops, where it decides whether a held round may
  // resume, so it must match the shop that owns the panel.
  shopKind_ = shopKind;
  removeChildByTag(kTagCloseMenu);
  auto close = STBButton::create("h_lucky_gb.png", "h_lucky_gb.png", {}, [this](STBButton* b) { closeCallBack(b); });
  auto menu = eng::Menu::create();
  menu->setPosition(centre_ + eng::Vec2(kPanelWidth / 2 - 44, kPanelHeight / 2 - 44));
  menu->addChild(close, 0, kTagClose);
  addChild(menu, 4, kTagCloseMenu);
}

void BaseShop::addTableView(int shopKind, const std::vector<int>& amounts, const std::vector<int>& prices) {
  removeChildByTag(kTagList);
  const ShopLook look = lookOf(shopKind);
  // Lists of unequal length are cut to the shorter one, so each row has both an amount and a
  // price.
  const int n = static_cast<int>(std::min(amounts.size(), prices.size()));
  // The price icon stands just before the price, the bonus just before the icon.
  const float iconWidth = eng::Sprite::createWithSpriteFrameName(look.priceIcon)->getContentSize().width;
  // Worked from right to left: with an icon 40 wide, its centre is 398 - 4 - 20 = 374 and the
  // bonus ends at 374 - 20 - 4 = 350.
  const float priceIconX = kPriceX - kGap - iconWidth / 2, bonusRight = priceIconX - iconWidth / 2 - kGap;

  ZembaTableview::PerCell<std::string> pictures, buttons, digits;
  ZembaTableview::PerCell<LABEL> labels;
  ZembaTableview::PerCell<LABELA> fonts;
  ZembaTableview::PerCell<eng::Vec2> picturePos, labelPos, buttonPos, digitPos;
  ZembaTableview::PerCell<int> carried;
  LABELA font;
  font.font = kDigitFont;
  font.anchor = {0, 0.5f};
  font.width = kDigitWidth;
  font.height = kDigitHeight;
  font.first = '0';
  for (int r = 0; r < n; ++r) {
    const int price = prices[r], base = baseAmount(shopKind, price);
    // Pictures and positions pair up by index, so a picture added here needs its position at the
    // same place in the next line.
    pictures.push_back({"w_buyxuxian.png", look.goodsIcon, look.priceIcon});
    picturePos.push_back({{ShopTableView::kRowWidth / 2, 3}, {kIconX, kRowMiddle}, {priceIconX, kRowMiddle}});
    LABEL bonus;
    bonus.text = a2u(bonusText(base, amounts[r]));
    bonus.size = kBonusSize;
    // The spaces before the bonus are wider than the digits they stand for; hung from its right
    // end, the bonus stands in a tidy column beside the price whatever the number's length.
    bonus.anchor = {1, 0.5f};
    bonus.colour = kBonusColour;
    LABEL cost;
    cost.text = std::to_string(price);
    cost.size = kPriceSize;
    cost.anchor = {0, 0.5f};
    cost.colour = kPriceColour;
    labels.push_back({bonus, cost});
    labelPos.push_back({{bonusRight, kRowMiddle}, {kPriceX, kRowMiddle}});
    buttons.push_back({look.buyButton, look.buyButton});
    buttonPos.push_back({{kBuyX, kRowMiddle}});
    // The large digits show the amount without the bonus; the bonus label carries the difference
    // to the real amount.
    digits.push_back({std::to_string(base)});
    fonts.push_back({font});
    digitPos.push_back({{kAmountX, kRowMiddle}});
  }

  auto list = ShopTableView::create(shopKind);
  list->initCell(pictures, labels, buttons, picturePos, labelPos, buttonPos, digits, carried, fonts, digitPos, 1);
  // A short list gets a shorter view, while a longer one is capped at kRowsShown rows and has to
  // scroll.
  const int shown = std::min(n, ShopTableView::kRowsShown);
  const eng::Size size(ShopTableView::kRowWidth, ShopTableView::kRowHeight * static_cast<float>(shown));
  // The rows hang from the top of the inner panel, however few there are.
  const float innerTop = centre_.y - kInnerDrop + kInnerHeight / 2;
  // The position is the list's centre, hence the half height. With three rows of 120 the inner top
  // is 325 above the panel centre, and the list's centre lands at 325 - 15 - 180 = 130 above it.
  list->initNum(size, {centre_.x, innerTop - kListMargin - size.height / 2});
  addChild(list, 3, kTagList);
}

ShopTableView* BaseShop::getTableView() const { return getChildByTag<ShopTableView>(kTagList); }

// The list and the close menu are tested separately, so this also works before either has been
// added.
void BaseShop::setAllTouch(bool flag) {
  if (ShopTableView* list = getTableView()) {
    list->setPress(flag);
    if (eng::TableView* table = list->getTable()) table->setTouchEnabled(flag);
  }
  if (auto* menu = getChildByTag<eng::Menu>(kTagCloseMenu)) menu->setEnabled(flag);
}

void BaseShop::closeCallBack(STBButton*) {
  // The close takes this panel down with its shop; the press still runs in it.
  eng::NodePtr keep = sharedFromThis();
  MusicManager::sharedManager()->playOneEffect(kSoundClose);
  closeShops(shopKind_);
}

// --- the rules ---------------------------------------------------------------------------------

void BaseShop::goodsLists(int shopKind, std::vector<int>& amounts, std::vector<int>& prices) {
  amounts.clear();
  prices.clear();
  const std::vector<Good> goods = GameDataManager::sharedManager()->getGoodsInfo(shopKind);
  // Walking backwards puts the last entry in row 0. goodsIdOf relies on this order, so changing
  // one without the other would buy the wrong goods.
  for (auto it = goods.rbegin(); it != goods.rend(); ++it) {
    amounts.push_back(it->amount);
    prices.push_back(it->price);
  }
}

// A price of 30 gives 3000 mint, 15 hearts or 300 diamonds. The heart division drops the
// remainder, so a price of 5 gives 2.
int BaseShop::baseAmount(int shopKind, int price) {
  switch (shopKind) {
    case SHOP_MINT: return price * 100;
    case SHOP_LOVEHEART: return price / 2;
    default: return price * 10;
  }
}

// A base of 3000 with an amount of 3300 takes the four-digit format and shows a bonus of 300.
// Bases of five or more digits share the widest indent.
std::string BaseShop::bonusText(int base, int amount) {
  if (amount == base) return " ";
  const int digits = static_cast<int>(std::to_string(base).size());
  const char* format = digits <= 1   ? "            (赠送%d)"
                       : digits == 2 ? "                  (赠送%d)"
                       : digits == 3 ? "                       (赠送%d) "
                       : digits == 4 ? "                            (赠送%d)"
                                     : "                                (赠送%d)";
  char text[96];
  std::snprintf(text, sizeof text, format, amount - base);
  return text;
}

// Undoes the reversal made by goodsLists: with 6 rows, row 0 is goods id 6 and row 5 is id 1, or
// 106 and 101 for hearts.
int BaseShop::goodsIdOf(int shopKind, int row, int rows) { return rows - row + (shopKind == SHOP_LOVEHEART ? 100 : 0); }

// For the mint and heart shops only: a kind other than mint is recorded as hearts below. True
// means the request was handed over, not that the server accepted it, and no diamonds are deducted
// here.
bool BaseShop::buyForDiamonds(int shopKind, int row, const std::vector<int>& amounts, const std::vector<int>& prices,
                              BaseShop* base) {
  const int n = static_cast<int>(std::min(amounts.size(), prices.size()));
  if (row < 0 || row >= n) return false;
  UserManager* user = UserManager::shareManager();
  if (user->getTotalCrytal() < prices[row]) {
    // Nothing in this function turns the list back on; that takes a later setAllTouch(true). Base
    // may be null when no panel is involved.
    if (base) base->setAllTouch(false);
    SceneManager::sharedManager()->showTk(FRAME_NOCRYTAL, REWARD_BUY);
    return false;
  }
  GameDataManager* data = GameDataManager::sharedManager();
  // The pending reward's frame, type and amount are recorded before the request goes out, so they
  // are in place before a reply can arrive.
  data->setLingQuFrameType(shopKind == SHOP_MINT ? FRAME_MINT : FRAME_LOVEHEART);
  data->setLingQuRewardType(REWARD_BUY);
  data->setLingQuNum(amounts[row]);
  HttpManager::getInstance()->HttpSendData(
      HTTP_BUYPROP, HttpManager::formatQuery("uid=%d&propId=%d", {user->getUid(), goodsIdOf(shopKind, row, n)}));
  return true;
}

// All three shop tags are removed whatever shopKind says; the kind matters only for resuming the
// round at the end.
void BaseShop::closeShops(int shopKind) {
  SceneManager* scenes = SceneManager::sharedManager();
  eng::Scene* scene = scenes->getCurrentRuningScene();
  if (!scene) return;
  for (int tag : {TAG_CRYTALSHOP, TAG_LOVEHEARTSHOP, TAG_MINTSHOP}) scene->removeChildByTag(tag);
  // A shop opened over the pet shop must wake that screen's two listeners; otherwise the main
  // layer is the one below.
  if (scene->getChildByTag(TAG_PETSHOP)) {
    post(Notify::kPetInfoShielded, 1);
    post(Notify::kPetPointOpenShielded, 1);
  } else {
    post(Notify::kMainLayerShielded, 1);
  }
  if (shopKind == SHOP_CRYTAL && scenes->getCurrentScene() == SCENE_GAME) {
    RoundLink* round = scenes->getRoundLink();
    // Only a round waiting in its last chance is resumed; in other states closing the shop leaves
    // the round as it is.
    if (round && round->getGameState() == ROUND_LASTCHANCE) round->resumeRuning();
  }
}
