#include "social/Announcement.h"

#include <cstdio>

#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "eng/Actions.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/NotificationCenter.h"
#include "eng/Sprite.h"
#include "eng/TextureCache.h"
#include "net/HttpManager.h"
#include "social/AnnouncementBoard.h"
#include "ui/STBButton.h"
#include "ui/ZembaTableview.h"

namespace {

constexpr const char* kBackingPicture = "Background/x_gonggaodiban.png";
constexpr int kSoundButton = 32;

}  // namespace

Announcement::~Announcement() {
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
}

bool Announcement::init() {
  if (!eng::Layer::init()) return false;
  const eng::Vec2 centre = VisibleRect::center();
  board_ = announcement::addBoard(*this, [this](STBButton* b) { buttonOver(b); });
  const eng::Size bs = board_->getContentSize();

  auto backing = eng::Sprite::create(kBackingPicture);
  backing->setPosition(bs.width / 2, bs.height / 2);
  board_->addChild(backing, 0, kTagBacking);

  eng::NotificationCenter::getInstance()->addObserver(this, Notify::kFreshannoument,
                                                      [this](const eng::NotificationPayload& p) {
                                                        if (p.hasText()) freshAnnounmentPic(p.asText());
                                                      });

  setTouchEnabled(true);
  setTouchPriority(kTouchPriority);
  setTouchMode(true, true);

  const float slide = (centre.y - kStartY) / kSlideSpeed;
  board_->runAction(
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
