/*
 * Builds the parts that both announcements share and hangs them on the given layer: the dim over
 * the visible area, the board on top of it, and the confirm menu as a child of the board, so that
 * the button slides in with it.
 */
#include "social/AnnouncementBoard.h"

#include <cstdint>

#include "Base/VisibleRect.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "ui/STBButton.h"

namespace announcement {

namespace {
constexpr const char* kBoardPicture = "Background/x_AnnounBoard.png";
constexpr const char* kConfirmPicture = "h_sure_off.png";
constexpr uint8_t kDimOpacity = 140;
constexpr float kConfirmScale = 1.4f;
}  // namespace

eng::Sprite* addBoard(eng::Layer& layer, std::function<void(STBButton*)> onConfirm) {
  const eng::Rect vis = VisibleRect::getVisibleRect();
  auto dim = eng::LayerColor::create({0, 0, 0, kDimOpacity}, vis.size.width, vis.size.height);
  dim->setPosition(vis.origin);
  layer.addChild(dim, 0, kTagDim);

  auto board = eng::Sprite::create(kBoardPicture);
  const eng::Size bs = board->getContentSize();
  // x is the centre from the start, so a slide to the screen's centre moves the board straight up.
  board->setPosition(VisibleRect::center().x, kStartY);
  layer.addChild(board, 1, kTagBoard);

  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  menu->setTouchPriority(kMenuTouchPriority);
  auto confirm =
      STBButton::create(kConfirmPicture, kConfirmPicture, {0.5f * bs.width, 0.07f * bs.height}, std::move(onConfirm));
  confirm->setScale(kConfirmScale);
  menu->addChild(confirm, 0, kTagConfirm);
  board->addChild(menu, 2, kTagMenu);
  // The layer keeps the board as its child; the bare pointer is good only while the board exists.
  return board.get();
}

}  // namespace announcement
