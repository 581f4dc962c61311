/*
 * Shows the pause panel with its three buttons and passes each press on to the round's director.
 * init builds the panel, and buttonOver picks the action by the pressed button's tag. The box's
 * sprite sheet is loaded in init and dropped in the destructor.
 */
#include "round/PauseBox.h"

#include "Base/MusicManager.h"
#include "Base/VisibleRect.h"
#include "eng/Menu.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "round/GameDirector.h"
#include "ui/STBButton.h"

namespace {
constexpr const char* kSheet = "plistR_14.plist";
constexpr const char* kSheetPicture = "plistR_14.png";
constexpr float kPanelWidth = 528, kPanelHeight = 656;
constexpr int kEffectButton = 32;
}  // namespace

bool PauseBox::init() {
  if (!eng::Layer::init()) return false;
  // Has to come before the pieces below, which are made from frame names.
  eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet, kSheetPicture);

  auto panel = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  panel->setPreferredSize({kPanelWidth, kPanelHeight});
  panel->setPosition(VisibleRect::center());
  addChild(panel, 0, kTagPanel);

  auto title = eng::Sprite::createWithSpriteFrameName("yx_ztbt.png");
  // Children of the panel use its own space, so this is the middle of its top edge.
  title->setPosition(kPanelWidth / 2, kPanelHeight);
  panel->addChild(title, 1);

  auto press = [this](STBButton* b) { buttonOver(b); };
  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  // The y values are fractions of the panel's height: 0.7, 0.43 and 0.16 of 656 put the buttons at
  // about 459, 282 and 105.
  const struct {
    const char* picture;
    float y;
    int tag;
  } buttons[] = {{"h_continue_on.png", 0.7f, kTagContinue},
                 {"h_resume_on.png", 0.43f, kTagReplay},
                 {"h_main_on.png", 0.16f, kTagMainMenu}};
  for (const auto& b : buttons)
    menu->addChild(STBButton::create(b.picture, b.picture, {kPanelWidth * 0.5f, kPanelHeight * b.y}, press), 0, b.tag);
  panel->addChild(menu, 2, kTagMenu);
  menu_ = menu.get();
  return true;
}

PauseBox::~PauseBox() { eng::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet); }

void PauseBox::buttonOver(STBButton* button) {
  // Continue and the way back take this box off the screen while its button is still pressed.
  auto keep = sharedFromThis();
  MusicManager::sharedManager()->playOneEffect(kEffectButton);
  GameDirector* round = GameDirector::sharedManager();
  switch (button->getTag()) {
    case kTagContinue: round->resureGame(); break;
    case kTagReplay: round->replayGameReadyBefore(); break;
    case kTagMainMenu: {
      // The round is left first, and only then are the three sheets dropped.
      round->backToMainMenuScene();
      auto* frames = eng::SpriteFrameCache::getInstance();
      for (const char* sheet : {"plistR_13.plist", "plistR_4.plist", "plistR_16.plist"})
        frames->removeSpriteFramesFromFile(sheet);
      break;
    }
    default: break;
  }
}

void PauseBox::setBlock(bool enable) {
  // True enables the buttons. menu_ is null until init has built them.
  if (menu_) menu_->setEnabled(enable);
}
