/*
 * Builds a modal message window and carries out what follows when the player answers it.
 * frameType_ and rewardType_ choose the backdrop, the title, the contents, the buttons and the
 * follow-up, so they must be set before the building methods run. addString also keeps its
 * arguments, because the answer comes later and okPressed needs them then. Every press enters
 * through allCallBack, which holds the frame alive while cancelPressed or okPressed first removes
 * it from the scene and then goes on. The follow-up may open another frame, which is how a login
 * reward leads to the compensation list and one first kill to the next.
 */
#include "ui/Frame.h"

#include <cstdio>

#include "Base/Blockable.h"
#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/RoundLink.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/LayerColor.h"
#include "eng/Log.h"
#include "eng/Menu.h"
#include "eng/ParticleSystem.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "lobby/AccountUI.h"
#include "net/HttpManager.h"
#include "net/JavaBridge.h"
#include "ui/FrameClippingNode.h"
#include "ui/STBButton.h"

namespace {
constexpr uint8_t kDimOpacity = 140;
constexpr float kTextSize = 38;
constexpr int kSoundButton = 32;
constexpr int kSoundLevelUp = 35;
// The level goes on rising past this, but the score bonus shown with it does not.
constexpr int kMaxBonusLevel = 30;
// Diamond price list entries paid for a first kill.
constexpr int kBossFirstKillEntry = 5;
constexpr int kMonsterFirstKillEntry = 6;

eng::SpritePtr picture(const std::string& name) { return eng::Sprite::createWithSpriteFrameName(name); }

// The plus sign, the longest int and the terminator fit the buffer with room to spare.
std::string amountText(int a) {
  char text[24];
  std::snprintf(text, sizeof text, "+%d", a);
  return text;
}

eng::Vec2 centre() { return VisibleRect::center(); }
eng::Size visible() { return VisibleRect::getVisibleRect().size; }

// The kinds that put a choice to the player and so get two buttons. A failed connection belongs
// here too, with retry and leave in place of buy and cancel.
bool isShortage(int kind) {
  return kind == FRAME_NOCRYTAL || kind == FRAME_NOLOVEHEART || kind == FRAME_NOMINT || kind == FRAME_NETFAIL;
}
}  // namespace

bool Frame::init() {
  if (!eng::Layer::init()) return false;
  // Nothing below the frame reacts while it is open.
  setTouchMode(true, true);
  setTouchPriority(kTouchPriority);
  setTouchEnabled(true);
  return true;
}

// There is no hit test, so touches beside the panel are claimed as well. A frame that is hidden or
// not running claims none.
bool Frame::onTouchBegan(eng::Touch*) { return isRunning() && isVisibleInTree(); }

// An empty name means no title, and addBack then adds none. For rewards the reason is asked before
// the kind: mint that was bought gets the purchase title, mint from a task the general reward
// title, while the all-rewards frame from a task keeps "w_rewardText.png".
std::string Frame::titleOf(int kind, int reason) {
  switch (kind) {
    case FRAME_CRYTAL:
    case FRAME_LOVEHEART:
    case FRAME_MINT:
    case FRAME_ALLREWARD:
    case FRAME_FIRSTKILL:
      if (kind == FRAME_CRYTAL && reason == REWARD_UPLEVEL) return "";  // the level-up frame
      if (reason == REWARD_BUY) return "w_buySuccessText.png";
      if (reason == REWARD_ACHIEVE || reason == REWARD_SHARE) return "w_rewardText.png";
      return kind == FRAME_ALLREWARD ? "w_rewardText.png" : "w_getRewardTitle.png";
    case FRAME_NOCRYTAL: return "w_gmZuansi.png";
    case FRAME_NOLOVEHEART: return "w_buyHeartTitle.png";
    case FRAME_NOMINT: return "w_buyMintTitle.png";
    case FRAME_BULLETUP: return "x_uplev.png";
    case FRAME_NETFAIL: return "n_defenshibai.png";
    case FRAME_BULLETBEST:
    case FRAME_TIPS:
    case FRAME_SERVERMSG:
    case FRAME_BUCHANG:
    case FRAME_ACTIVEMAIL:
    case FRAME_LOGINMAIL: return "w_systemTitle.png";
    case FRAME_WELFARE: return "fulititle.png";
    default: return "";
  }
}

// Only the three single-amount frames have a reason line; the first-kill frame adds its own
// caption. Crystals for a new level have none, since that frame has a layout of its own.
std::string Frame::reasonPictureOf(int kind, int reason) {
  if (kind != FRAME_CRYTAL && kind != FRAME_LOVEHEART && kind != FRAME_MINT) return "";
  switch (reason) {
    case REWARD_TASK: return "n_renwujiangli.png";
    case REWARD_ACHIEVE: return "n_chengjiujiangli.png";
    case REWARD_UPLEVEL: return kind == FRAME_CRYTAL ? "" : "n_shengjijiangli.png";
    case REWARD_ACTIVITY: return "x_activityText.png";
    case REWARD_LOGIN: return "w_denglujiangltitle.png";
    case REWARD_MONSTER: return "n_jibaixinguaiwu.png";
    case REWARD_SHAREGIFT: return "w_shareReward.png";
    default: return "";  // share and purchase say nothing more
  }
}

// --- backdrop --------------------------------------------------------------------------------

void Frame::addBack() {
  const eng::Rect vis = VisibleRect::getVisibleRect();
  auto dim = eng::LayerColor::create({0, 0, 0, kDimOpacity}, vis.size.width, vis.size.height);
  dim->setPosition(vis.origin);
  addChild(dim, 0, kDimTag);

  // The level-up frame brings its own backdrop and banner, so neither the panel nor a title is
  // added.
  if (isLevelUpFrame()) {
    addLevelUpBack();
    return;
  }
  auto panel = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  panel->setContentSize({496, 625});
  panel->setPosition(centre());
  addChild(panel, 1, kBackTag);
  auto inner = eng::Scale9Sprite::createWithSpriteFrameName("jiugong2.png");
  inner->setContentSize({436, 395});
  inner->setAnchorPoint({0, 0});
  // (496 - 436) / 2 = 30 centres it sideways. Its middle is at 130 + 395 / 2 = 327.5, which is 15
  // above the panel's middle of 312.5; addString shifts its pictures by the same 15.
  inner->setPosition(30, 130);
  panel->addChild(inner);

  const std::string title = titleOf(frameType_, rewardType_);
  if (!title.empty()) {
    auto t = picture(title);
    t->setPosition(centre() + eng::Vec2(0, 0.195f * visible().height));
    addChild(t, 2, kTitleTag);
  }
}

// All the parts hang on one node under kBackTag, so the backdrop can be found or removed as a
// whole, just like the ordinary panel.
void Frame::addLevelUpBack() {
  auto back = eng::Node::create();
  addChild(back, 1, kBackTag);
  const eng::Vec2 c = centre();
  auto base = picture("jiugong/diban.png");
  base->setScale(1.25f);
  base->setPosition(c);
  back->addChild(base, 0);
  auto rays = picture("jiugong/guanman.png");
  rays->setPosition(c);
  // 60 degrees every 2 seconds, so a full turn takes 12 seconds. RepeatForever keeps it going
  // until the node is removed.
  rays->runAction(eng::RepeatForever::create(eng::RotateBy::create(2.0f, 60)));
  back->addChild(rays, 1);
  auto sparks = eng::ParticleSystem::create("shengji.plist");
  sparks->setScale(2);
  sparks->setPosition(c);
  back->addChild(sparks, 2);
  auto banner = picture("jiugong/sehnjila.png");
  banner->setPosition(c + eng::Vec2(0, 0.2f * visible().height));
  back->addChild(banner, 3);
}

// --- buttons ---------------------------------------------------------------------------------

void Frame::addButton() {
  const eng::Vec2 c = centre();
  const eng::Size vis = visible();
  auto press = [this](STBButton* b) { allCallBack(b); };
  auto menu = eng::Menu::create();
  // The frame itself claims every touch, so the menu needs a priority of its own that is served
  // before the frame's; otherwise no button could be pressed.
  menu->setTouchPriority(kMenuTouchPriority);
  if (isShortage(frameType_)) {
    // Retry and leave carry the same tags as OK and cancel. allCallBack needs no case for them;
    // okPressed and cancelPressed look at frameType_ instead.
    const bool net = frameType_ == FRAME_NETFAIL;
    const float y = c.y - 0.195f * vis.height;
    auto ok = STBButton::create(net ? "x_lineAgainDown.png" : "h_sure_off.png",
                                net ? "x_lineAgainDown.png" : "h_sure_off.png", {c.x - 0.17f * vis.width, y}, press);
    auto cancel =
        STBButton::create(net ? "x_exitGameDown.png" : "x_CancelDown.png",
                          net ? "x_exitGameDown.png" : "x_CancelDown.png", {c.x + 0.17f * vis.width, y}, press);
    menu->addChild(ok, 0, kOkTag);
    menu->addChild(cancel, 0, kCancelTag);
  } else {
    const bool levelUp = isLevelUpFrame();
    const char* name = levelUp ? "x_upgradeOk.png" : "h_sure_off.png";
    // The level-up contents reach further down than the panel's, so its button sits at 0.395 of
    // the height below the centre instead of 0.195.
    auto ok = STBButton::create(name, name, {c.x, c.y - (levelUp ? 0.395f : 0.195f) * vis.height}, press);
    menu->addChild(ok, 0, kOkTag);
  }
  addChild(menu, 10, kMenuTag);
}

// --- contents --------------------------------------------------------------------------------

void Frame::addString(int a, int b, const std::string& s1, bool flag, const std::string& s2, int c) {
  // Kept for the press that comes later: the first-kill case reads b_ as the stage shown, the
  // failed connection repeats its request from s1_ and flag_, and the server message looks at c_.
  // The text s2 is needed only now and is not kept.
  a_ = a;
  b_ = b;
  s1_ = s1;
  flag_ = flag;
  c_ = c;
  // Checked before the switch, because a level-up is a crystal frame by kind and would otherwise
  // get the plain amount contents.
  if (isLevelUpFrame()) {
    addLevelUpContent(a);
    return;
  }
  auto content = eng::Node::create();
  addChild(content, 5, kContentTag);
  const eng::Vec2 mid = centre() + eng::Vec2(0, 15);  // the middle of the inner panel
  // For kinds whose whole message is one ready-made picture in the middle of the inner panel.
  auto single = [&](const char* name) {
    auto p = picture(name);
    p->setPosition(mid);
    content->addChild(p);
  };
  switch (frameType_) {
    case FRAME_CRYTAL: addAmountContent(content.get(), "x_CrytalIcon.png", a); break;
    case FRAME_LOVEHEART: addAmountContent(content.get(), "x_LoveHrartPink.png", a); break;
    case FRAME_MINT: addAmountContent(content.get(), "x_MintMax.png", a); break;
    case FRAME_ALLREWARD: single("x_allGetRewardTitle.png"); break;
    case FRAME_NOCRYTAL: single("w_crytalnotText.png"); break;
    case FRAME_NOLOVEHEART: single("w_heartLovenotText.png"); break;
    case FRAME_NOMINT: single("w_mintnotText.png"); break;
    case FRAME_BULLETUP: addBulletContent(content.get()); break;
    case FRAME_NETFAIL: single("n_lianjieshibai.png"); break;
    case FRAME_LOOKFORWARD: single("x_SelectlookForWard.png"); break;
    case FRAME_BULLETBEST: single("w_bulletBestGrade.png"); break;
    case FRAME_FIRSTKILL: addFirstKillContent(content.get(), a, b); break;
    case FRAME_TIPS: single("w_butTips.png"); break;
    case FRAME_SERVERMSG: {
      // The server's words, as it sent them.
      auto text = eng::Label::create(s2, heitiFont(), kTextSize, {600, 0}, eng::TextHAlign::Center);
      text->setPosition(mid);
      content->addChild(text);
      break;
    }
    default: break;  // reward list kinds without a pending list: the title says it all
  }
}

void Frame::addAmountContent(eng::Node* content, const char* iconName, int a) {
  const eng::Vec2 c = centre();
  auto icon = picture(iconName);
  icon->setPosition(c + eng::Vec2(0, 110));
  content->addChild(icon);
  runPulse(icon.get());
  auto got = picture("w_buySuccessText2.png");
  // The caption ends at x + 10 and the amount starts at x + 20, so the gap between them stays 10
  // points however many digits the amount has.
  got->setAnchorPoint({1, 0.5f});
  got->setPosition(c + eng::Vec2(10, 0));
  content->addChild(got);
  auto amount = eng::Label::create(amountText(a), heitiFont(), kTextSize);
  amount->setAnchorPoint({0, 0.5f});
  amount->setPosition(c + eng::Vec2(20, 0));
  content->addChild(amount);
  // Purchases and shares have no reason picture, and an empty name must not reach picture.
  const std::string why = reasonPictureOf(frameType_, rewardType_);
  if (!why.empty()) {
    auto reason = picture(why);
    reason->setPosition(c + eng::Vec2(0, -100));
    content->addChild(reason);
  }
}

void Frame::addBulletContent(eng::Node* content) {
  const eng::Vec2 c = centre();
  auto done = picture("n_zidanchenggong.png");
  done->setPosition(c + eng::Vec2(0, 150));
  content->addChild(done);

  const eng::Vec2 bulletAt = c + eng::Vec2(-130, 40);
  auto glow = picture("x_BulletUpguang.png");
  glow->setPosition(bulletAt);
  // Fades out and in again, 1.4 seconds a round, behind the bullet that stands at the same place.
  glow->runAction(
      eng::RepeatForever::create(eng::Sequence::create({eng::FadeOut::create(0.7f), eng::FadeIn::create(0.7f)})));
  content->addChild(glow);
  auto bullet = picture("yx_zd.png");
  bullet->setPosition(bulletAt);
  content->addChild(bullet);
  const eng::Vec2 arrowAt = c + eng::Vec2(-70, 20);
  auto arrow = picture("x_BulletUpIcon.png");
  arrow->setPosition(arrowAt);
  // Rises 30 points in 0.7 seconds, then jumps back. Without the Place at the end, each round
  // would start 30 points higher and the arrow would climb off the panel.
  arrow->runAction(eng::RepeatForever::create(
      eng::Sequence::create({eng::MoveBy::create(0.7f, {0, 30}), eng::Place::create(arrowAt)})));
  content->addChild(arrow);

  // Compares the stored grade with the one after it: attacks of 100 and 120 read "100→120(+20)".
  const int grade = UserManager::shareManager()->getUserInfo().bulletGrade;
  const int now = GameDataManager::getBulletATKbyGrade(grade);
  const int next = GameDataManager::getBulletATKbyGrade(grade + 1);
  char text[64];
  std::snprintf(text, sizeof text, "%d→%d(+%d)", now, next, next - now);
  // The arrow in the text is not ASCII, so the text goes through a2u, unlike the plain amounts
  // elsewhere.
  auto attack = eng::Label::create(a2u(text), heitiFont(), kTextSize);
  attack->setAnchorPoint({0, 0.5f});
  attack->setPosition(c + eng::Vec2(-30, 40));
  content->addChild(attack);
  auto caption = picture("n_zidanshanghai.png");
  caption->setPosition(c + eng::Vec2(0, -80));
  content->addChild(caption);
}

void Frame::addFirstKillContent(eng::Node* content, int a, int b) {
  const eng::Vec2 c = centre();
  char name[32];
  // The stage number picks the picture: stage 7 shows "z_monster7.png".
  std::snprintf(name, sizeof name, "z_monster%d.png", b);
  auto monster = picture(name);
  monster->setPosition(c + eng::Vec2(0, 110));
  content->addChild(monster);
  runPulse(monster.get());
  auto icon = picture("x_CrytalIcon.png");
  // Icon and amount meet around the centre line, the icon ending at it and the amount starting 10
  // points to its right, so a longer number grows away from the icon.
  icon->setAnchorPoint({1, 0.5f});
  icon->setPosition(c + eng::Vec2(0, -10));
  content->addChild(icon);
  auto amount = eng::Label::create(amountText(a), heitiFont(), kTextSize);
  amount->setAnchorPoint({0, 0.5f});
  amount->setPosition(c + eng::Vec2(10, -10));
  content->addChild(amount);
  auto caption = picture("n_jibaixinguaiwu.png");
  caption->setPosition(c + eng::Vec2(0, -110));
  content->addChild(caption);
}

void Frame::addLevelUpContent(int a) {
  auto content = eng::Node::create();
  addChild(content, 5, kContentTag);
  const eng::Vec2 c = centre();
  // The level comes from the total experience and not from an argument; a is only the diamonds
  // paid for it. Level 34 is shown as 34, but with a bonus of 30.
  const int level = UserManager::getGrdeCalByExprice(UserManager::shareManager()->getTotalExPerice());
  const int bonus = level > kMaxBonusLevel ? kMaxBonusLevel : level;

  // Each line is laid out left to right and centred, so the digits never sit on the pictures.
  auto line = [&](std::initializer_list<eng::NodePtr> parts, float y) {
    constexpr float kGap = 10;
    // Starts one gap short, so that n parts count n - 1 gaps. Widths 100 and 50 give -10 + 110 +
    // 60 = 160: the first part starts 80 left of the centre, the second 30 right of it, and the
    // line ends 80 right of it.
    float width = -kGap;
    for (const auto& n : parts) width += n->getContentSize().width * n->getScaleX() + kGap;
    float x = c.x - width / 2;
    for (const auto& n : parts) {
      // With the anchor on the left edge, x is where a part begins, and adding its scaled width
      // gives the start of the next.
      n->setAnchorPoint({0, 0.5f});
      n->setPosition(x, c.y + y);
      content->addChild(n);
      x += n->getContentSize().width * n->getScaleX() + kGap;
    }
  };
  // The new level.
  line(
      {picture("n_defen.png"), eng::LabelAtlas::create(std::to_string(level), "GameFont/xx_upgrade2.png", 73, 96, '0')},
      130);
  // Score bonus: "score bonus N %".
  line({picture("w_upgradeAdd.png"),
        eng::LabelAtlas::create(std::to_string(bonus), "GameFont/xx_upgrade3.png", 38, 49, '0'),
        picture("w_upgradePerIcon.png")},
       20);
  // Diamonds: "diamond x N".
  line({picture("x_CrytalIcon.png"), picture("w_upgradeX.png"),
        eng::LabelAtlas::create(std::to_string(a), "GameFont/xx_upgrade1.png", 38, 49, '0')},
       -80);
  // Hearts filled up.
  line({picture("w_bigtili.png"), picture("w_upgrademax.png")}, -180);
  // Belongs to building the contents, so it sounds once as the frame is filled.
  MusicManager::sharedManager()->playOneEffect(kSoundLevelUp);
}

void Frame::addReward() {
  // The rewards are not passed in: the list reads them from SceneManager, so they have to be
  // stored there before this runs, as showBuchang does.
  auto* scenes = SceneManager::sharedManager();
  auto list = FrameClippingNode::create();
  list->setup(frameType_, scenes->getRewardType(), scenes->getRewardNum(), scenes->getBuchangShown() != 0);
  addChild(list, 5, kRewardListTag);
}

// --- buttons pressed -------------------------------------------------------------------------

void Frame::allCallBack(STBButton* button) {
  // Removing the frame below drops the scene's hold on it; the rest of the press still needs it.
  auto keep = sharedFromThis();
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  // A button with any other tag makes the sound and leaves the frame open.
  if (button->getTag() == kCancelTag)
    cancelPressed();
  else if (button->getTag() == kOkTag)
    okPressed();
}

void Frame::cancelPressed() {
  auto* scenes = SceneManager::sharedManager();
  eng::Scene* scene = scenes->getCurrentRuningScene();
  // With the pet shop open, its two notifications give the touches back; otherwise the mint and
  // heart shops are unblocked directly.
  if (scene && scene->getChildByTag(TAG_PETSHOP)) {
    eng::NotificationCenter::getInstance()->postNotification(Notify::kPetInfoShielded, 1);
    eng::NotificationCenter::getInstance()->postNotification(Notify::kPetPointOpenShielded, 1);
  } else {
    linkGiveTouchBackToShops();
  }
  removeFromParent();
  // Refusing to retry a failed connection leaves the game. frameType_ can still be read after the
  // removal because allCallBack holds the frame.
  if (frameType_ == FRAME_NETFAIL) exit();
  // A round waiting at its last chance would stay stopped after a refused purchase, so it is told
  // to run on.
  if (scenes->getCurrentScene() == SCENE_GAME) {
    RoundLink* round = scenes->getRoundLink();
    if (round && round->getGameState() == ROUND_LASTCHANCE) linkResumeLastChance();
  }
}

void Frame::okPressed() {
  // Taken away before the follow-up, so that a shop or frame opened below does not find this one
  // still in the scene. The members read from here on rely on the hold in allCallBack.
  removeFromParent();
  auto* notes = eng::NotificationCenter::getInstance();
  auto* scenes = SceneManager::sharedManager();
  switch (frameType_) {
    case FRAME_CRYTAL:
      // A level-up lets the settlement show its contents, a task reward ends the task, and a login
      // reward goes on to the tutorial check and the compensation list. Other reasons, such as a
      // purchase, need only the shop refresh that follows for all of them.
      if (rewardType_ == REWARD_UPLEVEL) {
        linkSettlementShowContents();
      } else if (rewardType_ == REWARD_TASK) {
        linkFinishTask();
      } else if (rewardType_ == REWARD_LOGIN) {
        linkTutorialIfNoPropUsed();
        showBuchang();
      }
      notes->postNotification(Notify::kShopFreshdata);
      break;
    case FRAME_LOVEHEART:
    case FRAME_MINT:
      // Unlike crystals, hearts or mint given for a new level end the task here and do not touch
      // the settlement.
      if (rewardType_ == REWARD_TASK || rewardType_ == REWARD_UPLEVEL) {
        linkFinishTask();
      } else if (rewardType_ == REWARD_LOGIN) {
        linkTutorialIfNoPropUsed();
        showBuchang();
      }
      break;
    case FRAME_NOCRYTAL:
    case FRAME_NOLOVEHEART:
    case FRAME_NOMINT:
      // A last chance held for the purchase runs on when the shop closes.
      linkOpenShop(frameType_);
      break;
    // Repeats the request with the address and flag that addString was given.
    case FRAME_NETFAIL: linkResendRequest(s1_, flag_); break;
    case FRAME_FIRSTKILL: {
      // Points at the settlement's own counter, so the step made in showFirstKillFrame is
      // remembered there for the next press.
      int* shown = linkSettlementFirstKillCounter();
      // Without the settlement to count for us, the stage this frame showed says where we are.
      int here = 0;
      if (!shown) {
        // With stages 3, 7 and 10 and b_ = 7, the match is at index 1, so here becomes 2 and stage
        // 10 comes next.
        const auto stages = GameDataManager::sharedManager()->getmonster().stages;
        for (size_t i = 0; i < stages.size(); ++i)
          if (stages[i] == b_) {
            here = static_cast<int>(i) + 1;
            break;
          }
        shown = &here;
      }
      // The counter goes by reference: it is both the index of the next stage and what gets
      // advanced. here may be a local because it is used only during this call.
      showFirstKillFrame(*shown);
      notes->postNotification(Notify::kShopFreshdata);
      break;
    }
    // Other values of c_ just close the frame, and nothing is switched while the loading scene is
    // up.
    case FRAME_SERVERMSG:
      // The server corrected the account: the screens in front of the player are out of date.
      if (c_ == 2 && scenes->getCurrentScene() != SCENE_LOADING) linkBackToMainMenu();
      break;
    case FRAME_BUCHANG:
      linkTutorialIfNoPropUsed();
      scenes->clearGetReward();
      break;
    case FRAME_ACTIVEMAIL:
    case FRAME_WELFARE:
    case FRAME_LOGINMAIL: scenes->clearGetReward(); break;
    default: break;
  }
}

void Frame::showBuchang() {
  // Parallel lists: entry i of both belongs to the same reward line.
  std::vector<int> kinds, amounts;
  for (const RewardLine& line : GameDataManager::sharedManager()->getActivityInfo().rewardLines()) {
    kinds.push_back(line.type);
    amounts.push_back(line.amount);
  }
  auto* scenes = SceneManager::sharedManager();
  // Stored before showTk, since the frame's reward list takes its kinds, amounts and the shown
  // mark from SceneManager.
  scenes->setGetReward(kinds, amounts);
  scenes->setBuchangShown(1);
  // With no reward lines no frame opens, though the empty lists and the mark are already stored.
  if (!kinds.empty()) scenes->showTk(FRAME_BUCHANG, REWARD_ACHIEVE, 2, -1);
}

void Frame::showFirstKillFrame(int& shown) {
  const auto stages = GameDataManager::sharedManager()->getmonster().stages;
  // Past the last stage, or with no stages at all, the chain of first-kill frames ends and the
  // task is finished instead. The check also protects the index below.
  if (shown < 0 || shown >= static_cast<int>(stages.size())) {
    linkFinishTask();
    return;
  }
  const int m = stages[shown];
  // Every fifth stage is paid as a boss: stage 10 takes the boss entry of the price list, stage 7
  // the monster entry.
  const int a =
      GameDataManager::sharedManager()->getZuanShiByIndex(m % 5 == 0 ? kBossFirstKillEntry : kMonsterFirstKillEntry);
  // Advanced before the frame is shown, so its OK button continues with the following stage and
  // not with this one again.
  ++shown;
  SceneManager::sharedManager()->showTk(FRAME_FIRSTKILL, REWARD_MONSTER, a, m);
}

// --- links -----------------------------------------------------------------------------------

void Frame::exit() { JavaBridge::call("exit", {"1"}); }

// The settlement may already be closed when the button is pressed; then this only leaves a line in
// the log.
void Frame::linkSettlementShowContents() {
  if (AccountUI* settlement = AccountUI::openSettlement())
    settlement->addAllNodes();
  else
    eng::log("frame: no settlement open to show its contents");
}

void Frame::linkFinishTask() { GameDataManager::sharedManager()->FinishTask(); }

// Frame types other than the three shortages open nothing.
void Frame::linkOpenShop(int frameType) {
  auto* scenes = SceneManager::sharedManager();
  if (frameType == FRAME_NOCRYTAL) scenes->showCrytalShop();
  if (frameType == FRAME_NOLOVEHEART) scenes->showLoveHeartShop();
  if (frameType == FRAME_NOMINT) scenes->showMintNumsShop();
}

void Frame::linkGiveTouchBackToShops() {
  eng::Scene* scene = SceneManager::sharedManager()->getCurrentRuningScene();
  if (!scene) return;
  // A shop that is not open gives a null child and the cast stays null, so only shops present in
  // the scene are unblocked.
  for (int tag : {TAG_MINTSHOP, TAG_LOVEHEARTSHOP})
    if (auto* shop = dynamic_cast<Blockable*>(scene->getChildByTag(tag))) shop->setBlock(true);
}

void Frame::linkResendRequest(const std::string& address, bool flag) {
  HttpManager::getInstance()->HttpSendData(address, flag);
}

void Frame::linkTutorialIfNoPropUsed() {
  // Offered only as long as the player has not used a single prop.
  if (UserManager::shareManager()->getUserUsePropsTotal() == 0) SceneManager::sharedManager()->showFreshmanGuide();
}

void Frame::linkBackToMainMenu() {
  auto* scenes = SceneManager::sharedManager();
  // A round on screen is taken down by its director, which then switches the scene itself.
  if (RoundLink* round = scenes->getRoundLink()) {
    // Returns at once, because replacing the scene here as well would switch it twice.
    round->backToMainMenuScene();
    return;
  }
  // Reached only without a round; the current scene is passed along as the one being left.
  scenes->replaceWithScene(SCENE_MAINMENU, scenes->getCurrentScene());
}

void Frame::linkResumeLastChance() {
  // Looks the round up again and does nothing without one, so callers need no check of their own.
  if (RoundLink* round = SceneManager::sharedManager()->getRoundLink()) round->resumeRuning();
}

// Points into the settlement itself, so it is valid only while that is open: use it at once and do
// not store it. Null when no settlement is open.
int* Frame::linkSettlementFirstKillCounter() {
  AccountUI* settlement = AccountUI::openSettlement();
  return settlement ? &settlement->getFirstKillShown() : nullptr;
}
