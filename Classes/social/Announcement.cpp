#include "social/Announcement.h"

#include <cstdio>

#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "eng/Actions.h"
#include "eng/FileUtils.h"
#include "eng/LayerColor.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/NotificationCenter.h"
#include "eng/Sprite.h"
#include "eng/TextureCache.h"
#include "net/HttpManager.h"
#include "ui/STBButton.h"
#include "ui/ZembaTableview.h"

namespace {

constexpr const char* kBoardPicture = "Background/x_AnnounBoard.png";
constexpr const char* kBackingPicture = "Background/x_gonggaodiban.png";
constexpr const char* kConfirmPicture = "h_sure_off.png";
constexpr uint8_t kDimOpacity = 140;
constexpr int kSoundButton = 32;
constexpr float kConfirmScale = 1.4f;

}  // namespace

Announcement::~Announcement() {
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
}

bool Announcement::init() {
  if (!eng::Layer::init()) return false;
  const eng::Rect vis = VisibleRect::getVisibleRect();
  const eng::Vec2 centre = VisibleRect::center();
  auto dim = eng::LayerColor::create({0, 0, 0, kDimOpacity}, vis.size.width, vis.size.height);
  dim->setPosition(vis.origin);
  addChild(dim, 0, kTagDim);

  auto board = eng::Sprite::create(kBoardPicture);
  const eng::Size bs = board->getContentSize();
  board->setPosition(centre.x, kStartY);
  board_ = board.get();
  addChild(board, 1, kTagBoard);

  auto backing = eng::Sprite::create(kBackingPicture);
  backing->setPosition(bs.width / 2, bs.height / 2);
  board->addChild(backing, 0, kTagBacking);

  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  menu->setTouchPriority(kMenuTouchPriority);
  auto confirm = STBButton::create(kConfirmPicture, kConfirmPicture, {0.5f * bs.width, 0.07f * bs.height},
                                   [this](STBButton* b) { buttonOver(b); });
  confirm->setScale(kConfirmScale);
  menu->addChild(confirm, 0, kTagConfirm);
  board->addChild(menu, 2, kTagMenu);

  eng::NotificationCenter::getInstance()->addObserver(this, Notify::kFreshannoument,
                                                      [this](const eng::NotificationPayload& p) {
                                                        if (p.hasText()) freshAnnounmentPic(p.asText());
                                                      });

  setTouchEnabled(true);
  setTouchPriority(kTouchPriority);
  setTouchMode(true, true);

  const float slide = (centre.y - kStartY) / kSlideSpeed;
  board->runAction(
      eng::Sequence::create({eng::MoveTo::create(slide, centre), eng::CallFunc::create([this]() { sendHttp(); })}));
  return true;
}

// Nothing under the announcement reacts while it is open.
bool Announcement::onTouchBegan(eng::Touch*) { return isRunning() && isVisibleInTree(); }

void Announcement::sendHttp() {
  auto* scenes = SceneManager::sharedManager();
  scenes->addWaitingProgress(0, VisibleRect::center(), "");
  address_ = GameDataManager::sharedManager()->getAnnouncementPic().announceContent;
  const std::string file = HttpManager::getPicNameWithUrl(address_);
  if (file.empty()) {
    // An address that names no file cannot be stored or shown; the board stays closable.
    eng::log("announcement: picture address \"%s\" names no file", address_.c_str());
    scenes->removeWaitingProgress();
    return;
  }
  if (eng::FileUtils::getInstance()->isFileExist(file)) {
    eng::NotificationCenter::getInstance()->postNotification(Notify::kFreshannoument, file);
    return;
  }
  HttpManager::getInstance()->downloadPicture(address_);
}

ZembaTableview* Announcement::getPictureList() const {
  return board_ ? board_->getChildByTag<ZembaTableview>(kTagPictureList) : nullptr;
}

void Announcement::freshAnnounmentPic(const std::string& path) {
  // Other pictures arrive through the same notification; only ours is shown.
  if (address_.empty() || path != HttpManager::getPicNameWithUrl(address_) || !board_) return;
  SceneManager::sharedManager()->removeWaitingProgress();
  const eng::Size pic = eng::Sprite::create(path)->getContentSize();
  if (pic.width <= 0 || pic.height <= 0) {
    // The address named a file of the device that is no picture: nothing to show, and the file
    // is not ours to delete on closing.
    eng::log("announcement: \"%s\" is no picture", path.c_str());
    return;
  }
  picPath_ = path;
  board_->removeChildByTag(kTagPictureList);
  const eng::Size bs = board_->getContentSize();
  const eng::Size view(0.91f * bs.width, 0.755f * bs.height);
  auto list = ZembaTableview::create();
  // One cell, the picture, centred across the view; a taller picture scrolls, a shorter one sits
  // in the middle of the backing rather than against its top.
  const float lower = pic.height < view.height ? (view.height - pic.height) / 2 : 0;
  list->initCell({{path}}, {{}}, {{}}, {{eng::Vec2(view.width / 2, pic.height / 2 - lower)}}, {{}}, {{}}, {{}}, {{}},
                 {{}}, {{}}, 0);
  list->initNum(view, {bs.width / 2, bs.height / 2});
  list->setTouchPriority(kListTouchPriority);
  if (eng::TableView* table = list->getTable()) table->setTouchPriority(kListTouchPriority);
  board_->addChild(list, 1, kTagPictureList);
}

void Announcement::buttonOver(STBButton* sender) {
  if (!sender || sender->getTag() != kTagConfirm || closing_) return;
  closing_ = true;
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  runAction(
      eng::Sequence::create({eng::DelayTime::create(kCloseDelay), eng::CallFunc::create([this]() { removeSelf(); })}));
}

void Announcement::removeSelf() {
  if (removed_) return;
  removed_ = true;
  eng::NodePtr self = sharedFromThis();
  const std::string picture = picPath_;
  eng::NotificationCenter::getInstance()->removeAllObservers(this);
  removeFromParent();
  GameDataManager::sharedManager()->removeAnnouncement();
  SceneManager::sharedManager()->showAnnouncementDialog();
  if (!picture.empty()) {
    // The next login downloads the announcement of that day afresh.
    if (auto* textures = eng::TextureCache::getInstance()) textures->removeTextureForKey(picture);
    std::remove(picture.c_str());
  }
}
