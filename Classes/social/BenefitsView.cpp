#include "social/BenefitsView.h"

#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Log.h"
#include "eng/MenuItem.h"
#include "eng/NotificationCenter.h"
#include "eng/TableViewCell.h"
#include "net/HttpManager.h"

namespace {

// What the message frame shows when the claim's reply comes: the weekly benefit list, under the
// title of reason 3.
constexpr int kClaimReason = 3;
constexpr const char* kClaimWatch = "claimWatch";

}  // namespace

int BenefitsView::progressOf(int type) {
  const UserSelf self = UserManager::shareManager()->getUserInfo();
  return type == WELFARE_VIGOUR ? self.weekVigour : self.weekRecharge;
}

void BenefitsView::menuAllCallback(eng::MenuItem* button) {
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  // button -> its menu -> the button group -> the cell
  eng::Node* menu = button ? button->getParent() : nullptr;
  eng::Node* group = menu ? menu->getParent() : nullptr;
  auto* cell = group ? dynamic_cast<eng::TableViewCell*>(group->getParent()) : nullptr;
  if (!cell) return;
  claimRow(cell->getIdx());
}

bool BenefitsView::isClaimPending() const {
  // The waiting indicator stands for the claim's request until its reply or failure removes it;
  // a refused claim leaves this list in place, and the player may try again.
  eng::Scene* scene = SceneManager::sharedManager()->getCurrentRuningScene();
  return claimSent_ && scene && scene->getChildByTag(TAG_WAITING);
}

bool BenefitsView::claimRow(int row) {
  if (isClaimPending()) return false;
  auto* data = GameDataManager::sharedManager();
  const std::vector<WELFARETINFO> ladder = data->getWelfareInfo(type_);
  const int e = entryOfRow(static_cast<int>(ladder.size()), row);
  if (e < 0 || row >= static_cast<int>(bundles_.size())) return false;
  const WELFARETINFO& rung = ladder[static_cast<size_t>(e)];
  if (progressOf(type_) < rung.threshold || rung.claimed) return false;

  data->setLingQuFrameType(FRAME_WELFARE);
  data->setLingQuRewardType(kClaimReason);
  data->setLingQuNum(0);
  data->addActivity(bundles_[static_cast<size_t>(row)]);
  HttpManager::getInstance()->HttpSendData(
      HTTP_GETREWARD,
      HttpManager::formatQuery("uid=%d&type=6&messageId=%d", {UserManager::shareManager()->getUid(), rung.welfareId}));
  claimSent_ = true;
  // A reply that pays rebuilds the list, and this one goes with its timer. A refusal or a lost
  // connection gives the main layer its touch back under the frame it opens; the window is
  // still open over that layer, so the layer is shielded again once the request is over.
  schedule(
      [this](float) {
        if (isClaimPending()) return;
        unschedule(kClaimWatch);
        eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 0);
      },
      kClaimWatch);
  return true;
}
