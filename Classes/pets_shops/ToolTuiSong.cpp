/*
 * Puts a dimmed layer with one boost offer on screen, slides it up and settles it by the decline
 * or the buy button. Both ways out close the layer, write the two boost flags of GameDirector and
 * then post a single spend notification; closed_ keeps a second press from repeating this. A buy
 * the player cannot afford shows a frame instead and leaves the offer open. The kind is fixed
 * while the layer is built and decides picture, text, price and flag.
 */
#include "pets_shops/ToolTuiSong.h"

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/TextureCache.h"
#include "round/GameDirector.h"
#include "ui/STBButton.h"

namespace {

constexpr int kSoundButton = 32;
constexpr const char* kZiDanPicture = "Background/z_gaonengzidan.png";
constexpr const char* kDoublePicture = "Background/z_shuangbeifangkuai.png";
constexpr float kTextBox = 286;

eng::SpritePtr picture(const std::string& name) { return eng::Sprite::createWithSpriteFrameName(name); }

void post(const char* name, const eng::NotificationPayload& payload = {}) {
  eng::NotificationCenter::getInstance()->postNotification(name, payload);
}

}  // namespace

std::shared_ptr<ToolTuiSong> ToolTuiSong::create() { return createWithKind(getRandNums(2)); }

std::shared_ptr<ToolTuiSong> ToolTuiSong::createWithKind(int kind) {
  // Built by hand because the generic path would run init, which draws a kind of its own and would
  // ignore the one asked for.
  auto offer = std::make_shared<ToolTuiSong>();
  if (!offer->initWithKind(kind)) return nullptr;
  return offer;
}

bool ToolTuiSong::init() { return initWithKind(getRandNums(2)); }

int ToolTuiSong::priceOf(int kind) {
  // The price is looked up at each call, so the label shows the value read while the layer was
  // built and clickToolTuiSong reads it again.
  return GameDataManager::sharedManager()->getZuanShiByIndex(kind == OFFER_DOUBLE ? 0 : 1);
}

std::string ToolTuiSong::backgroundOf(int kind) { return kind == OFFER_DOUBLE ? kDoublePicture : kZiDanPicture; }

bool ToolTuiSong::initWithKind(int kind) {
  if (!eng::Layer::init()) return false;
  // A value other than OFFER_DOUBLE becomes the bullet offer, so the later comparisons see just
  // these two kinds.
  kind_ = kind == OFFER_DOUBLE ? OFFER_DOUBLE : OFFER_ZIDAN;
  const eng::Rect vis = VisibleRect::getVisibleRect();
  const eng::Vec2 c = VisibleRect::center();

  // The dim reaches past both edges: the offer stands 50 units up once it has slid in.
  auto dim = eng::LayerColor::create({0, 0, 0, 230}, vis.size.width, vis.size.height + 200);
  // With 200 units of extra height and a start 100 below the screen, the final rise of 50 leaves
  // 50 units spare at the bottom and 150 at the top.
  dim->setPosition(vis.origin.x, vis.origin.y - 100);
  addChild(dim, 0, kTagDim);

  auto board = eng::Sprite::create(backgroundOf(kind_));
  board->setPosition(c);
  addChild(board, 1, kTagPicture);
  const eng::Size bs = board->getContentSize();
  // Decorations are children of the board, placed by fractions of its size, so they keep their
  // place if the picture changes size.
  auto deco = [&](const std::string& name, float fx, float fy, int z) {
    auto s = picture(name);
    s->setPosition(bs.width * fx, bs.height * fy);
    board->addChild(s, z);
    return s;
  };

  std::string text;
  if (kind_ == OFFER_ZIDAN) {
    deco("z_gaonengtubiao.png", 0.5f, 0.66f, 1);
    deco("z_gaonengyanjing.png", 0.5f, 0.67f, 2);
    // The three bullets stand at 0.30, 0.50 and 0.70 of the board's width.
    for (int i = 0; i < 3; ++i) deco("yx_zd.png", 0.30f + 0.20f * i, 0.46f, 1);
    text = a2u("高能子弹!\n游戏中子弹伤害增加5!");
  } else {
    deco("z_shuangbeitubiao.png", 0.5f, 0.66f, 1);
    deco("z_shuangbeiyanjing.png", 0.5f, 0.67f, 2);
    deco("z_TigerBall.png", 0.27f, 0.45f, 1);
    deco("z_TigerBall.png", 0.73f, 0.45f, 1);
    deco("x2_2.png", 0.5f, 0.45f, 2);
    text = a2u("双倍方块!\n游戏中每16连击获得双倍特殊方块!");
  }
  auto label =
      eng::Label::create(text, heitiFont(), 26, {kTextBox, kTextBox}, eng::TextHAlign::Center, eng::TextVAlign::Center);
  label->setColor({255, 255, 255});
  // White on the picture's light middle needs a dark backing to be read.
  auto backing = picture("z_tuisongwenzidi.png");
  // Backing and text are children of the layer, not of the board, so they are measured from the
  // screen centre c.
  backing->setPosition(c.x, c.y - bs.height * 0.27f);
  addChild(backing, 2, kTagTextBack);
  label->setPosition(backing->getPosition());
  addChild(label, 3, kTagText);

  auto press = [this](STBButton* b) { buttonOver(b); };
  auto decline = STBButton::create("z_tuisongguanbi.png", "z_tuisongguanbi.png",
                                   {c.x + bs.width / 2 - 26, c.y + bs.height / 2 - 26}, press);
  decline->setTag(kTagDecline);
  auto buy = STBButton::create("z_tuisongzuanshi.png", "z_tuisongzuanshi.png", {c.x, c.y - bs.height / 2 - 10}, press);
  buy->setTag(kTagBuy);
  runPulse(buy.get());
  char price[24];
  // The longest 32-bit number takes 11 characters; with the x and the closing zero that is 13,
  // well within the 24.
  std::snprintf(price, sizeof price, "x%d", getPrice());
  auto priceLabel = eng::Label::create(price, heitiFont(), 45);
  const eng::Size buySize = buy->getContentSize();
  priceLabel->setPosition(buySize.width * 0.62f, buySize.height / 2 + 2);
  priceLabel->setColor({255, 255, 255});
  buy->addChild(priceLabel, 2, kTagPrice);

  auto menu = eng::Menu::create({decline, buy});
  menu->setPosition(0, 0);
  addChild(menu, 4, kTagMenu);
  return true;
}

void ToolTuiSong::showToolTuiSong() {
  const eng::Vec2 to(0, kShownY);
  // The time follows from the distance, so the slide has the same speed from wherever the layer
  // was put. Starting at y -850 it covers 900 units in 0.2 s.
  const float distance = std::abs(to.y - getPositionY());
  runAction(eng::MoveTo::create(distance / kSlideSpeed, to));
}

void ToolTuiSong::buttonOver(STBButton* button) {
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  if (!button) return;
  if (button->getTag() == kTagDecline) removeToolTuiSong();
  if (button->getTag() == kTagBuy) clickToolTuiSong();
}

void ToolTuiSong::closeOffer() {
  closed_ = true;
  // The parent may be the last owner; this reference keeps the layer alive until the method ends.
  eng::NodePtr keep = sharedFromThis();
  removeFromParent();
  auto* textures = eng::TextureCache::getInstance();
  // Both backgrounds are dropped from the cache, whichever was shown, since the other may remain
  // from an earlier offer.
  textures->removeTextureForKey(kZiDanPicture);
  textures->removeTextureForKey(kDoublePicture);
  post(Notify::kMainLayerShielded, 1);
}

void ToolTuiSong::removeToolTuiSong() {
  if (closed_) return;
  eng::NodePtr keep = sharedFromThis();
  closeOffer();
  GameDirector* director = GameDirector::sharedManager();
  // Declining clears both flags, so a boost set earlier does not carry over. They are written
  // before the notification, so its receivers find the new values.
  director->setTuiSongZiDan(false);
  director->setTuiSongDouble(false);
  post(Notify::kSendSpendForGame, 0);
}

void ToolTuiSong::clickToolTuiSong() {
  if (closed_) return;
  // The balance is only compared here, not reduced. On too few diamonds closed_ stays false, so
  // the player can press buy again or decline.
  if (UserManager::shareManager()->getTotalCrytal() < getPrice()) {
    SceneManager::sharedManager()->showTk(FRAME_NOCRYTAL, REWARD_BUY);
    return;
  }
  eng::NodePtr keep = sharedFromThis();
  closeOffer();
  GameDirector* director = GameDirector::sharedManager();
  // One flag is set and the other cleared by the same pair of lines, so the two boosts are not on
  // together after a purchase.
  director->setTuiSongZiDan(kind_ == OFFER_ZIDAN);
  director->setTuiSongDouble(kind_ == OFFER_DOUBLE);
  post(Notify::kSendSpendForGame, 0);
}
