#pragma once
// What the pet shop and its dialogs share: the dim backing, the nine-slice panels, the touch
// priorities that stack them, and the few calls every button makes.
#include <memory>
#include <string>

#include "eng/Layer.h"
#include "eng/NotificationCenter.h"
#include "eng/Sprite.h"
#include "eng/Types.h"
#include "pets_shops/PETDATA.h"

class PetShop;

namespace petparts {

// The shop and every dialog on it take what their buttons and grids leave (menus run at -128,
// the waiting indicator at -129 swallows before all of them).
inline constexpr int kModalPriority = -125;
// A grid's table runs before the modal layer of its own screen, and the grid's touch recorder
// before the table, so the table's tap already knows where the finger was.
inline constexpr int kTablePriority = -126;
inline constexpr int kRecorderPriority = -127;

inline constexpr int kSoundButton = 32;
inline constexpr int kSoundClose = 48;

eng::SpritePtr picture(const std::string& frame);
// A dim layer over the whole visible area (and past it, so a screen that stands a little off the
// origin still covers everything).
void addDim(eng::Node& parent, int opacity = 140, int z = 0);
eng::NodePtr addPanel(eng::Node& parent, const std::string& frame, eng::Size size, eng::Vec2 centre, int z = 1);
// The layer takes every touch below its own buttons and grids.
void makeModal(eng::Layer& layer);
void post(const char* name, const eng::NotificationPayload& payload = {});
void sound(int effect);
// A picture name with one number in it ("h_pet_%d.png").
std::string numbered(const char* format, int n);
// The x of site k (1..4), the same in the shop and in the site chooser.
float siteX(int k);

// Sends `pet` to `site` for `shop` (which redraws when the reply comes), in place of the pet
// standing there. A pet already on a site cannot move while every open site is taken; false
// then, and nothing is sent.
bool sendDeploy(const PETDATA& pet, int site, PetShop* shop);

}  // namespace petparts
