/*
 * Building blocks the pet screens share: pictures, dim backing, panels, modal touch, site columns
 * and the deploy request. The drawing helpers attach what they make to the parent they are given
 * and keep no state between calls. sendDeploy reaches further: it checks the catalogue, notes in
 * PetManager which shop and site the reply concerns, and only then sends.
 */
#include "pets_shops/PetScreenParts.h"

#include <algorithm>
#include <cstdio>

#include "Base/MusicManager.h"
#include "Base/VisibleRect.h"
#include "data/UserManager.h"
#include "eng/LayerColor.h"
#include "eng/Scale9Sprite.h"
#include "net/HttpManager.h"
#include "pets_shops/PetManager.h"
#include "pets_shops/PetShop.h"

namespace petparts {

eng::SpritePtr picture(const std::string& frame) { return eng::Sprite::createWithSpriteFrameName(frame); }

void addDim(eng::Node& parent, int opacity, int z) {
  const eng::Rect vis = VisibleRect::getVisibleRect();
  constexpr float kMargin = 200;
  // The margin is added above and below: a 1280-high area gets a 1680-high layer starting 200
  // under the origin, enough for a screen resting 40 up.
  auto dim =
      eng::LayerColor::create({0, 0, 0, static_cast<uint8_t>(opacity)}, vis.size.width, vis.size.height + 2 * kMargin);
  dim->setPosition(vis.origin.x, vis.origin.y - kMargin);
  parent.addChild(dim, z);
}

eng::NodePtr addPanel(eng::Node& parent, const std::string& frame, eng::Size size, eng::Vec2 centre, int z) {
  auto panel = eng::Scale9Sprite::createWithSpriteFrameName(frame);
  panel->setContentSize(size);
  panel->setPosition(centre);
  parent.addChild(panel, z);
  return panel;
}

void makeModal(eng::Layer& layer) {
  layer.setTouchMode(true, true);
  layer.setTouchPriority(kModalPriority);
  layer.setTouchEnabled(true);
}

void post(const char* name, const eng::NotificationPayload& payload) {
  eng::NotificationCenter::getInstance()->postNotification(name, payload);
}

void sound(int effect) { MusicManager::sharedManager()->playOneEffect(effect); }

std::string numbered(const char* format, int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, n);
  return buf;
}

// Columns are fractions of the centre's x, so they follow the screen width: with the centre at
// 360, site 1 is at 136.8 and site 4 at 583.2. The range test comes before the table is indexed;
// any other k gets the centre.
float siteX(int k) {
  static constexpr float kX[] = {0.38f, 0.795f, 1.205f, 1.62f};
  return k >= 1 && k <= 4 ? kX[k - 1] * VisibleRect::center().x : VisibleRect::center().x;
}

bool sendDeploy(const PETDATA& pet, int site, PetShop* shop) {
  PetManager* catalogue = PetManager::shareManager();
  const std::vector<PETDATA> deployed = catalogue->getPetInfo();
  const bool onSite =
      std::any_of(deployed.begin(), deployed.end(), [&](const PETDATA& d) { return d.petId == pet.petId; });
  // With 3 sites open and 3 pets deployed, a pet among those 3 is refused, while one standing
  // nowhere passes and replaces the pet on the chosen site.
  if (static_cast<int>(deployed.size()) >= catalogue->getPointNum() && onSite) return false;
  const int uid = UserManager::shareManager()->getUid();
  // The pets stand on the sites from site 1 up, so site s is taken when s pets are deployed.
  const std::string query =
      site >= 1 && static_cast<int>(deployed.size()) >= site
          ? HttpManager::formatQuery("uid=%d&petId=%d&site=%d&changePetId=%d",
                                     {uid, pet.petId, site, deployed[static_cast<size_t>(site - 1)].petId})
          : HttpManager::formatQuery("uid=%d&petId=%d&site=%d&changePetId=", {uid, pet.petId, site});
  // A null shop clears the target, so the reply cannot redraw the shop of an earlier request.
  catalogue->petShopLayer = shop ? std::static_pointer_cast<PetShop>(shop->sharedFromThis()) : std::weak_ptr<PetShop>();
  catalogue->pendingNum = site;
  HttpManager::getInstance()->HttpSendData(HTTP_PETJOIN, query);
  return true;
}

}  // namespace petparts
