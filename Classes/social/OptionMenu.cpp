/*
 * Builds the options window in one pass and routes its buttons. The constructor registers the
 * sprite sheet; init lays out a dim layer and a frame that slides in from below, fills the frame
 * with the player's data and the buttons, and subscribes to two tutorial notifications. Button
 * presses arrive at buttonOver, which picks the action by tag, while the notifications reach the
 * same help and closing actions directly.
 */
#include "social/OptionMenu.h"

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "eng/NotificationCenter.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "net/JavaBridge.h"
#include "round/GameDirector.h"
#include "ui/STBButton.h"

namespace {

constexpr const char* kSheet = "plistR_10.plist";
constexpr const char* kSheetPicture = "plistR_10.png";
constexpr uint8_t kDimOpacity = 140;
constexpr int kSoundButton = 32;
constexpr int kSoundClose = 48;
const eng::Color3B kNicknameColour{255, 211, 110};

// Turns fractions of the frame into the frame's own points: 0.5 and 0.10 give (264, 65.6). Nodes
// placed this way slide along with the frame.
eng::Vec2 inFrame(float fx, float fy) { return {OptionMenu::kFrameWidth * fx, OptionMenu::kFrameHeight * fy}; }

}  // namespace

OptionMenu::OptionMenu() { eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet, kSheetPicture); }

// Both singletons are tested for null here, unlike in the constructor, so destruction still goes
// through when either is gone.
OptionMenu::~OptionMenu() {
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
  if (auto* frames = eng::SpriteFrameCache::getInstance()) frames->removeSpriteFramesFromFile(kSheet);
}

bool OptionMenu::init() {
  if (!eng::Node::init()) return false;
  const eng::Rect vis = VisibleRect::getVisibleRect();
  auto dim = eng::LayerColor::create({0, 0, 0, kDimOpacity}, vis.size.width, vis.size.height);
  dim->setPosition(vis.origin);
  addChild(dim, 0, kTagDim);

  auto frame = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  frame->setPreferredSize({kFrameWidth, kFrameHeight});
  const eng::Vec2 place(VisibleRect::center().x, vis.origin.y + 0.55f * vis.size.height);
  frame->setPosition(place.x, kStartY);
  // A bare pointer, as the window's child list keeps the frame alive. It has to be set before
  // addPlayerInfo, which hangs its nodes on frame_.
  frame_ = frame.get();
  addChild(frame, 1, kTagFrame);
  // The time is derived from the distance to keep the speed at kSlideSpeed: with a visible height
  // of 1000 and its origin at 0, the frame climbs 550 + 1000 = 1550 points in about 0.34 s.
  frame->runAction(eng::MoveTo::create((0.55f * vis.size.height - kStartY) / kSlideSpeed, place));

  auto title = eng::Sprite::createWithSpriteFrameName("w_sz.png");
  title->setPosition(inFrame(0.5f, 0.91f));
  frame->addChild(title, 1);
  for (float y : {0.60f, 0.38f}) {
    auto line = eng::Sprite::createWithSpriteFrameName("x_setLines.png");
    line->setPosition(inFrame(0.5f, y));
    frame->addChild(line, 1);
  }
  addPlayerInfo();

  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  menu_ = menu.get();
  auto pressed = [this](STBButton* b) { buttonOver(b); };
  struct Plain {
    int tag;
    const char* picture;
    float fx, fy;
  };
  for (const Plain& b :
       {Plain{kTagHelp, "h_help_off.png", 0.25f, 0.28f}, Plain{kTagFeedback, "x_feedBackUp.png", 0.75f, 0.28f},
        Plain{kTagRelogin, "h_exit_off.png", 0.5f, 0.10f}, Plain{kTagClose, "h_lucky_gb.png", 0.97f, 0.97f}}) {
    menu->addChild(STBButton::create(b.picture, b.picture, inFrame(b.fx, b.fy), pressed), 0, b.tag);
  }
  auto* user = UserManager::shareManager();
  // A change button starts on its first picture, the one for "on", so it is flipped once when the
  // stored setting is off. Later presses change picture and setting in the same step, which is
  // what keeps the two matching.
  auto music = STBButton::createChangeButton("w_yyon.png", "w_yyoff.png", inFrame(0.25f, 0.48f), pressed);
  if (!user->getBackgroundMusic()) music->changeImage();
  music_ = music.get();
  menu->addChild(music, 0, kTagMusic);
  auto effects = STBButton::createChangeButton("w_yxOn.png", "w_yxoff.png", inFrame(0.75f, 0.48f), pressed);
  if (!user->getEffectMusic()) effects->changeImage();
  effects_ = effects.get();
  menu->addChild(effects, 0, kTagEffects);
  frame->addChild(menu, 2, kTagMenu);

  // The callbacks capture a bare this and must not outlive the window; backMainMenu and the
  // destructor both remove them.
  auto* nc = eng::NotificationCenter::getInstance();
  nc->addObserver(this, Notify::kGuidBackMainScene, [this](const eng::NotificationPayload&) { guid_back(); });
  nc->addObserver(this, Notify::kGuidGotoQDA, [this](const eng::NotificationPayload&) { guid_gotoQDA(); });
  return true;
}

void OptionMenu::addPlayerInfo() {
  const UserSelf self = UserManager::shareManager()->getUserInfo();
  // The gold nickname and the white caption want a dark ground on the light frame.
  auto plate = eng::Scale9Sprite::createWithSpriteFrameName("x_setInfoBoard.png");
  plate->setPreferredSize({kFrameWidth - 60, 0.21f * kFrameHeight});
  plate->setPosition(inFrame(0.5f, 0.71f));
  frame_->addChild(plate, 0);
  auto head = eng::Sprite::create(self.headPicFile);
  // Without a picture the window simply shows no head. Width and height are scaled separately to
  // fill a 100 by 100 square, so a 200 by 50 picture gets factors 0.5 and 2. The size test avoids
  // a division by zero.
  if (head) {
    const eng::Size s = head->getContentSize();
    if (s.width > 0 && s.height > 0) {
      head->setScaleX(kHeadSize / s.width);
      head->setScaleY(kHeadSize / s.height);
    }
    head->setPosition(inFrame(0.18f, 0.71f));
    frame_->addChild(head, 1, kTagHead);
  }

  auto name = eng::Label::create(self.nickName, heitiFont(), 30);
  name->setColor(kNicknameColour);
  name->setAnchorPoint({0, 0.5f});
  name->setPosition(inFrame(0.36f, 0.78f));
  frame_->addChild(name, 1, kTagNickname);

  auto caption = eng::Label::create(a2u("历史最高得分"), heitiFont(), 24);
  caption->setAnchorPoint({0, 0.5f});
  caption->setPosition(inFrame(0.36f, 0.72f));
  frame_->addChild(caption, 1);

  // The score carries comma separators, so the atlas starts at ','. Counted from there in
  // character order, '0' is the fifth picture and '9' the fourteenth.
  auto best =
      eng::LabelAtlas::create(strAddComma(std::to_string(self.bestScore)), "GameFont/xx_setzi_2.png", 30, 41, ',');
  best->setAnchorPoint({0, 0.5f});
  best->setPosition(inFrame(0.36f, 0.65f));
  frame_->addChild(best, 1, kTagBestScore);
}

STBButton* OptionMenu::getButton(int tag) const { return menu_ ? menu_->getChildByTag<STBButton>(tag) : nullptr; }

// Closing and logging in again can take down the window together with the pressed button, so
// nothing after those calls may touch sender or a member.
void OptionMenu::buttonOver(STBButton* sender) {
  if (!sender) return;
  auto* sound = MusicManager::sharedManager();
  auto* user = UserManager::shareManager();
  switch (sender->getTag()) {
    case kTagHelp:
      sound->playOneEffect(kSoundButton);
      SceneManager::sharedManager()->showQDA();
      break;
    case kTagFeedback:
      sound->playOneEffect(kSoundButton);
      JavaBridge::call("feedBack", {"1"});
      break;
    case kTagRelogin:
      sound->playOneEffect(kSoundButton);
      loginAgain();
      break;
    case kTagClose:
      sound->playOneEffect(kSoundClose);
      backMainMenu();
      break;
    case kTagMusic:
      sound->playOneEffect(kSoundButton);
      sender->changeImage();
      user->setBackgroundMusic();
      sound->setBgMusic();
      break;
    case kTagEffects:
      // Heard with the next sound.
      sound->playOneEffect(kSoundButton);
      sender->changeImage();
      user->setEffectMusic();
      break;
    default: break;
  }
}

void OptionMenu::backMainMenu() {
  // removeFromParent can drop the last owner of the window; self keeps it alive until this method
  // returns. The main layer is told only once the window has left the tree.
  eng::NodePtr self = sharedFromThis();
  // Closed, it no longer answers the tutorial, even before it is destroyed.
  eng::NotificationCenter::getInstance()->removeAllObservers(this);
  removeFromParent();
  eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
}

void OptionMenu::guid_gotoQDA() { SceneManager::sharedManager()->showQDA(); }

void OptionMenu::guid_back() { backMainMenu(); }

// The round is quit first, while its scene is still the current one. User and game data are reset
// before the Java side is asked for a login, and the scene is replaced last, with self holding the
// window should that release it.
void OptionMenu::loginAgain() {
  auto* scenes = SceneManager::sharedManager();
  eng::NodePtr self = sharedFromThis();
  if (scenes->getCurrentScene() == SCENE_GAME) GameDirector::sharedManager()->QuitTheGame();
  UserManager::shareManager()->loadingAgin();
  // Also arms the announcements of the next login again.
  GameDataManager::sharedManager()->loadingAgin();
  UserManager::shareManager()->setTaday_login(true);
  JavaBridge::call("Login", {"2"});
  scenes->replaceWithScene(SCENE_LOADING, SCENE_GAME);
}
