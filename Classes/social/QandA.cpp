/*
 * Assembles the help screen from a dim layer, pictures, a contact text, the question list and a
 * close button, then slides the whole layer up into view. While it is running and visible the
 * layer claims the touches that reach it, and the close button leads to allCallBack, which removes
 * it. The sprite sheet is held from constructor to destructor, so it is loaded before init creates
 * the title and the list by frame name.
 */
#include "social/QandA.h"

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/VisibleRect.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "eng/NotificationCenter.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "social/QandATableView.h"
#include "ui/STBButton.h"

namespace {

constexpr const char* kSheet = "plistR_17.plist";
constexpr const char* kSheetPicture = "plistR_17.png";
constexpr uint8_t kDimOpacity = 140;
constexpr int kSoundButton = 32;
constexpr float kContactSize = 24;
const eng::Color3B kContactColour{191, 52, 54};

}  // namespace

QandA::QandA() { eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet, kSheetPicture); }

QandA::~QandA() {
  if (auto* frames = eng::SpriteFrameCache::getInstance()) frames->removeSpriteFramesFromFile(kSheet);
}

const char* QandA::contactText() {
  return "遇到问题请在设置里点“反馈”联系客服，\n客服服务时间：每天 9:00 - 21:00，\n我们会尽快回复你哦!";
}

bool QandA::init() {
  if (!eng::Layer::init()) return false;
  const eng::Rect vis = VisibleRect::getVisibleRect();
  const eng::Vec2 centre = VisibleRect::center();
  auto dim = eng::LayerColor::create({0, 0, 0, kDimOpacity}, vis.size.width, vis.size.height);
  dim->setPosition(vis.origin);
  addChild(dim, 0, kTagDim);

  auto backing = eng::Sprite::create("Background/n_jianglibeijing.png");
  backing->setScale(1.25f);
  backing->setPosition(centre);
  addChild(backing, 1, kTagBacking);

  auto title = eng::Sprite::createWithSpriteFrameName("n_wenda1.png");
  title->setPosition(centre.x, centre.y + 0.4f * vis.size.height);
  addChild(title, 2, kTagTitle);

  // contactText is GBK, so it goes through a2u before it reaches the label, as the list's texts
  // do.
  auto contact =
      eng::Label::create(a2u(contactText()), heitiFont(), kContactSize, eng::Size(600, 180), eng::TextHAlign::Left);
  contact->setColor(kContactColour);
  contact->setPosition(centre.x + 0.01f * vis.size.width, centre.y + 0.25f * vis.size.height);
  addChild(contact, 2, kTagContact);

  auto list = QandATableView::create();
  list->setPosition(0.2f * centre.x, 0.35f * centre.y);
  addChild(list, 2, kTagList);

  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  // Two below the layer's own -130, so that the close button gets its touches ahead of the layer,
  // which would otherwise claim them.
  menu->setTouchPriority(kMenuTouchPriority);
  auto close = STBButton::create("n_zhidao1.png", "n_zhidao1.png", {centre.x, centre.y - 0.4f * vis.size.height},
                                 [this](STBButton* b) { allCallBack(b); });
  menu->addChild(close, 0, kTagClose);
  addChild(menu, 3, kTagMenu);

  setTouchEnabled(true);
  setTouchPriority(kTouchPriority);
  setTouchMode(true, true);

  // The children are placed for a layer resting at (0, 0). Only the layer itself moves, from 2000
  // below, so the dim layer slides in with everything else.
  setPosition(0, kStartY);
  runAction(eng::MoveTo::create(kSlideTime, eng::Vec2(0, 0)));
  return true;
}

QandATableView* QandA::getList() const { return getChildByTag<QandATableView>(kTagList); }

// Nothing under help reacts while it is open.
bool QandA::onTouchBegan(eng::Touch*) { return isRunning() && isVisibleInTree(); }

void QandA::allCallBack(STBButton* sender) {
  if (!sender || sender->getTag() != kTagClose) return;
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  // The pressed button belongs to this layer, and removal can drop the layer's last owner; self
  // keeps it alive to the end. The notification goes out after the removal, so its observers find
  // help already gone from the tree.
  eng::NodePtr self = sharedFromThis();
  removeFromParent();
  // A player who has never used a prop is in the tutorial, which waits for help to close.
  if (UserManager::shareManager()->getUserUsePropsTotal() == 0)
    eng::NotificationCenter::getInstance()->postNotification(Notify::kGuidBackOption);
}
