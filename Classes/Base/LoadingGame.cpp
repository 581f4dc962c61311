#include "Base/LoadingGame.h"

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "eng/Actions.h"
#include "eng/Menu.h"
#include "eng/Sprite.h"
#include "eng/TextureCache.h"
#include "eng/UserDefault.h"
#include "net/HttpManager.h"
#include "net/JavaBridge.h"
#include "ui/STBButton.h"
#include "ui/WaitingProgress.h"

namespace {

constexpr int kSoundWelcome = 20;
constexpr float kWelcomeDelay = 0.2f;
constexpr float kAutoLoginDelay = 1.5f;
// The Java part answers at once; the server login waits a second so the scene's fade is over.
constexpr float kServerLoginDelay = 1.0f;
// A login button press holds the button off this long, so a double tap starts one login.
constexpr float kButtonHold = 1.0f;
// The logo stands at this fraction of the visible top and breathes between these scales.
constexpr float kLogoHeight = 0.72f;
constexpr float kLogoLargest = 1.1f, kLogoSmallest = 0.9f;
// The login's own waiting text begins this far left of the middle; the status line too.
constexpr float kStatusLeft = 0.20f;
constexpr float kButtonHeight = 0.10f;
constexpr const char* kStatusText = "正在登录";

}  // namespace

std::shared_ptr<eng::Scene> LoadingGame::scene() {
  auto s = eng::Scene::create();
  s->addChild(create(), 0, 1);
  return s;
}

bool LoadingGame::init() {
  if (!eng::Layer::init()) return false;
  setKeypadEnabled(true);
  // Background moments before this login belong to an earlier player's hearts.
  auto* store = eng::UserDefault::getInstance();
  store->setIntegerForKey("wss_lastlovetime", 0);
  store->flush();

  const eng::Rect vis = VisibleRect::getVisibleRect();
  auto bg = eng::Sprite::create("Background/x_LoadingBackground.png");
  bg->setScale(1.25f);
  bg->setPosition(VisibleRect::center());
  addChild(bg, 0, kTagBackground);

  auto logo = eng::Sprite::createWithSpriteFrameName("x_LOGO.png");
  logo->setPosition(vis.maxX() / 2, vis.maxY() * kLogoHeight);
  addChild(logo, 0, kTagLogo);
  logo->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::ScaleTo::create(1, kLogoLargest), eng::ScaleTo::create(1, kLogoSmallest)})));

  scheduleOnce([](float) { MusicManager::sharedManager()->playOneEffect(kSoundWelcome); }, kWelcomeDelay, "welcome");

  // Only the first loading scene of a run logs in by itself; logging in again from the options
  // has already asked the Java part and waits for its answer.
  auto* data = GameDataManager::sharedManager();
  if (!data->getAutoLogin()) {
    data->setAutoLogin(true);
    scheduleOnce([this](float) { sendSDKLoading(); }, kAutoLoginDelay, "autoLogin");
  }

  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  const eng::Vec2 buttonAt{VisibleRect::center().x, vis.minY() + vis.size.height * kButtonHeight};
  auto button =
      STBButton::create("x_loadingDowm.png", "x_loadingDowm.png", buttonAt, [this](STBButton* b) { buttonOver(b); });
  menu->addChild(button, 0, kTagLoginButton);
  menu->setVisible(false);
  loginMenu_ = menu.get();
  addChild(menu, kLoginMenuZ, kTagLoginMenu);

  // A first login starts by itself and a login again from the options has already asked the
  // platform: either way the player is waiting for a login from the first frame.
  auto status = WaitingProgress::createDottedText(a2u(kStatusText));
  status->setPosition(buttonAt.x - vis.size.width * kStatusLeft, buttonAt.y);
  status_ = status.get();
  addChild(status, kLoginMenuZ, kTagStatus);

  auto* nc = eng::NotificationCenter::getInstance();
  nc->addObserver(this, Notify::kSendHttpLoading,
                  [this](const eng::NotificationPayload& p) { sendHttp_Loading(p.hasText() ? p.asText() : ""); });
  nc->addObserver(this, Notify::kLoginFail, [this](const eng::NotificationPayload&) { loginFail(); });
  nc->addObserver(this, Notify::kGotoMainScene, [this](const eng::NotificationPayload&) { gotoMainScene(); });
  nc->addObserver(this, Notify::kMainLayerShielded,
                  [this](const eng::NotificationPayload& p) { setBlock(Notify::shieldFlag(p)); });
  loginInProgress_ = false;
  return true;
}

LoadingGame::~LoadingGame() {
  eng::NotificationCenter::getInstance()->removeAllObservers(this);
  // The loading pictures are not seen again until the next login.
  auto* textures = eng::TextureCache::getInstance();
  for (const char* name : {"Background/x_LoadingBackground.png", "x_LoadingBackground.png", "logo.png", "logorun.png"})
    textures->removeTextureForKey(name);
}

void LoadingGame::sendHttp_Loading(const std::string& text) {
  loginMenu_->setVisible(false);
  // The server login already sent answers for this player; a second identity would race it.
  if (loginInProgress_) return;
  status_->setVisible(true);
  loginText_ = text;
  scheduleOnce([this](float) { loginFromJava(); }, kServerLoginDelay, "loginFromJava");
}

void LoadingGame::loginFail() {
  loginMenu_->setVisible(true);
  status_->setVisible(false);
}

bool LoadingGame::isStatusShown() const { return status_ && status_->isVisible(); }

float LoadingGame::logoBottom() {
  const eng::Rect vis = VisibleRect::getVisibleRect();
  float height = 0;
  if (auto logo = eng::Sprite::createWithSpriteFrameName("x_LOGO.png")) height = logo->getContentSize().height;
  return vis.maxY() * kLogoHeight - height * kLogoLargest / 2;
}

void LoadingGame::gotoMainScene() { SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING); }

void LoadingGame::setBlock(bool enable) { loginMenu_->setEnabled(enable); }

void LoadingGame::sendSDKLoading() {
  // Over the login button only once the platform has answered and the button has gone, and
  // not over the waiting text of a server login still under way.
  status_->setVisible(!loginMenu_->isVisible() && !loginInProgress_);
  loginInProgress_ = false;
  // A missing method leaves only a log line: the menu stays hidden until a failure shows it.
  JavaBridge::call("Login", {"1"});
}

void LoadingGame::buttonOver(STBButton* sender) {
  if (!sender || sender->getTag() != kTagLoginButton) return;
  loginMenu_->setEnabled(false);
  scheduleOnce([this](float) { loginMenu_->setEnabled(true); }, kButtonHold, "loginButtonHold");
  sendSDKLoading();
}

std::string LoadingGame::loginQuery(const std::string& text) {
  std::string f[kLoginFields];
  for (int i = 0; i < kLoginFields; ++i) f[i] = GetStrByIndex(text, i, '$');
  return HttpManager::formatQuery("channelId=%s&coordinate=%s;%s;%s&img=%s&sex=%s&username=%s",
                                  {f[FIELD_CHANNEL], f[FIELD_COORD1], f[FIELD_COORD2], f[FIELD_COORD3],
                                   f[FIELD_PICTURE], f[FIELD_SEX], f[FIELD_USERNAME]});
}

void LoadingGame::loginFromJava() {
  // The request's waiting text takes the status line's place until the reply.
  status_->setVisible(false);
  HttpManager::getInstance()->HttpSendData(HTTP_LOGIN, loginQuery(loginText_));
  loginInProgress_ = true;
}

void LoadingGame::keyBackClicked() { JavaBridge::call("exit", {"1"}); }
