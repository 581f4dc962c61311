#pragma once
// What the text and the picture announcement share: the dim over the screen, the board waiting
// below it and the confirm button at the board's foot. Each announcement fills the board itself.
#include <functional>

#include "eng/Layer.h"
#include "eng/Sprite.h"

class STBButton;

namespace announcement {

// Tags both announcements give these parts.
inline constexpr int kTagDim = 1;
inline constexpr int kTagBoard = 2;
inline constexpr int kTagMenu = 4;
inline constexpr int kTagConfirm = 100;
inline constexpr int kMenuTouchPriority = -350;  // above the lists on the board
inline constexpr float kStartY = -1000;

// Adds the dim and the board (at kStartY, centred) to `layer` and the confirm menu to the board;
// returns the board.
eng::Sprite* addBoard(eng::Layer& layer, std::function<void(STBButton*)> onConfirm);

}  // namespace announcement
