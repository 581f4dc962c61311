// The message frame opened through the scene manager: every kind's title, content and buttons,
// the level-up frame, what each button does, the compensation step and the first-kill chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/Blockable.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/HttpClient.h"
#include "eng/Label.h"
#include "eng/LabelAtlas.h"
#include "eng/Menu.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "net/HttpManager.h"
#include "net/JavaBridge.h"
#include "round/GameDirector.h"
#include "ui/Frame.h"
#include "ui/STBButton.h"

namespace {

// Walks the tree depth first, parents before children, and sorts what it meets by type: sprites
// give their picture name, while labels and digit atlases both give their string.
void collect(const eng::Node* n, std::vector<std::string>& pictures, std::vector<std::string>& texts) {
  if (auto* s = dynamic_cast<const eng::Sprite*>(n)) pictures.push_back(s->getPictureName());
  if (auto* l = dynamic_cast<const eng::Label*>(n)) texts.push_back(l->getString());
  if (auto* a = dynamic_cast<const eng::LabelAtlas*>(n)) texts.push_back(a->getString());
  for (auto& c : n->getChildren()) collect(c.get(), pictures, texts);
}

// A null node gives an empty list, so a missing part of the frame shows up as a missing picture
// and not as a crash.
std::vector<std::string> picturesOf(const eng::Node* n) {
  std::vector<std::string> p, t;
  if (n) collect(n, p, t);
  return p;
}
std::vector<std::string> textsOf(const eng::Node* n) {
  std::vector<std::string> p, t;
  if (n) collect(n, p, t);
  return t;
}
bool has(const std::vector<std::string>& all, const std::string& one) {
  return std::find(all.begin(), all.end(), one) != all.end();
}

// Stands in for the Java side: it keeps the method name and arguments of each call, drops the
// first argument, and reports success.
struct RecordingHost : JavaHost {
  std::vector<std::pair<std::string, std::vector<std::string>>> calls;
  bool callStatic(const std::string&, const std::string& method, const std::vector<std::string>& args) override {
    calls.emplace_back(method, args);
    return true;
  }
};

// A shop as far as the frame is concerned: something whose touch can be given back.
struct ShopStandIn : eng::Node, Blockable {
  // Counts every call, whether it gives touch or takes it, while the flag below keeps only the
  // last value. Together they show that touch was given back exactly once.
  int blocks = 0;
  bool on = false;
  void setBlock(bool enable) override {
    ++blocks;
    on = enable;
  }
};

// Cases open frames through the scene manager and find them again by tag path from the scene. A
// frame's parts sit under fixed tags (title, back, content or reward list, menu), so the checks
// reach them without the frame's help.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.director().runWithScene(eng::Scene::create());
    app.frame();
  }
  // Looked up again on every call, because showTk replaces the open frame and an old pointer would
  // dangle. Null means that no frame is open.
  Frame* frame() const { return dynamic_cast<Frame*>(app.find({TAG_FRAME})); }
  STBButton* button(int tag) const { return dynamic_cast<STBButton*>(app.find({TAG_FRAME, Frame::kMenuTag, tag})); }
  // Gives an empty string when there is no title sprite, which is what the table of kinds expects
  // of a frame without a title.
  std::string title() const {
    auto* t = dynamic_cast<eng::Sprite*>(app.find({TAG_FRAME, Frame::kTitleTag}));
    return t ? t->getPictureName() : "";
  }
  // Returns false when the button is missing. Otherwise it returns true whatever the tap led to,
  // so callers check the outcome themselves.
  bool press(int tag) {
    STBButton* b = button(tag);
    if (!b) return false;
    app.tap(b);
    return true;
  }
  int effectsPlayed(const std::string& file) const {
    auto played = app.audio("playEffect");
    return static_cast<int>(std::count(played.begin(), played.end(), file));
  }
  // Counts only posts that carry this very integer. hasInt is asked first, so posts with another
  // payload are passed over.
  int posted(const std::string& name, int payload) const {
    int n = 0;
    for (auto& p : app.posts())
      if (p.name == name && p.payload.hasInt() && p.payload.asInt() == payload) ++n;
    return n;
  }
  int postedAny(const std::string& name) const {
    int n = 0;
    for (auto& p : app.posts())
      if (p.name == name) ++n;
    return n;
  }
  // Opening a screen through the registry leaves a node we can see.
  void registerStandIn(SCREENID id) {
    // A plain node is enough: the cases only ask whether something stands under the screen's tag.
    scenes->setScreenFactory(id, {[] { return eng::Node::create(); }, nullptr});
  }

  // Members are built in this order, so the harness exists before the shared scene manager is
  // fetched.
  AppHarness app{AppHarness::Options{.launch = false}};
  SceneManager* scenes = SceneManager::sharedManager();
};

// One row of the table: what showTk is given, and what must then be seen.
struct KindCase {
  // Plain integers, cast to the enums at the call, so the table can be read as numbers.
  int kind, reason;
  const char* title;  // "" for none
  // Pictures that must be there. Others may be present too, except the reason pictures checked
  // separately.
  std::vector<const char*> content;
  const char* ok;
  const char* cancel;  // nullptr when the kind has OK alone
  const char* amount;  // the "+a" text, nullptr when none
};

// Runs all kinds in one scene without closing any frame between them, so it also tests that each
// showTk replaces the frame before it.
TEST_F(FrameTest, EveryKindShowsItsTitleContentAndButtons) {
  const std::vector<KindCase> cases = {
      {0, 6, "w_buySuccessText.png", {"x_CrytalIcon.png", "w_buySuccessText2.png"}, "h_sure_off.png", nullptr, "+25"},
      {0, 0, "w_getRewardTitle.png", {"x_CrytalIcon.png", "n_renwujiangli.png"}, "h_sure_off.png", nullptr, "+25"},
      {0, 7, "w_getRewardTitle.png", {"x_CrytalIcon.png", "n_jibaixinguaiwu.png"}, "h_sure_off.png", nullptr, "+25"},
      {0, 8, "w_getRewardTitle.png", {"x_CrytalIcon.png", "w_shareReward.png"}, "h_sure_off.png", nullptr, "+25"},
      {1, 1, "w_rewardText.png", {"x_LoveHrartPink.png", "n_chengjiujiangli.png"}, "h_sure_off.png", nullptr, "+25"},
      {1, 2, "w_getRewardTitle.png", {"x_LoveHrartPink.png", "n_shengjijiangli.png"}, "h_sure_off.png", nullptr, "+25"},
      {2, 3, "w_rewardText.png", {"x_MintMax.png", "w_buySuccessText2.png"}, "h_sure_off.png", nullptr, "+25"},
      {2, 4, "w_getRewardTitle.png", {"x_MintMax.png", "x_activityText.png"}, "h_sure_off.png", nullptr, "+25"},
      {2, 5, "w_getRewardTitle.png", {"x_MintMax.png", "w_denglujiangltitle.png"}, "h_sure_off.png", nullptr, "+25"},
      {3, 0, "w_rewardText.png", {"x_allGetRewardTitle.png"}, "h_sure_off.png", nullptr, nullptr},
      {4, 0, "w_gmZuansi.png", {"w_crytalnotText.png"}, "h_sure_off.png", "x_CancelDown.png", nullptr},
      {5, 0, "w_buyHeartTitle.png", {"w_heartLovenotText.png"}, "h_sure_off.png", "x_CancelDown.png", nullptr},
      {6, 0, "w_buyMintTitle.png", {"w_mintnotText.png"}, "h_sure_off.png", "x_CancelDown.png", nullptr},
      {7,
       0,
       "x_uplev.png",
       {"n_zidanchenggong.png", "yx_zd.png", "x_BulletUpguang.png", "x_BulletUpIcon.png", "n_zidanshanghai.png"},
       "h_sure_off.png",
       nullptr,
       nullptr},
      {9, 0, "n_defenshibai.png", {"n_lianjieshibai.png"}, "x_lineAgainDown.png", "x_exitGameDown.png", nullptr},
      {10, 0, "", {"x_SelectlookForWard.png"}, "h_sure_off.png", nullptr, nullptr},
      {14, 0, "w_systemTitle.png", {"w_bulletBestGrade.png"}, "h_sure_off.png", nullptr, nullptr},
      {15,
       7,
       "w_getRewardTitle.png",
       {"z_monster12.png", "x_CrytalIcon.png", "n_jibaixinguaiwu.png"},
       "h_sure_off.png",
       nullptr,
       "+25"},
      {16, 0, "w_systemTitle.png", {"w_butTips.png"}, "h_sure_off.png", nullptr, nullptr},
      {17, 0, "w_systemTitle.png", {}, "h_sure_off.png", nullptr, nullptr},
      {18, 1, "w_systemTitle.png", {}, "h_sure_off.png", nullptr, nullptr},
      {19, 0, "w_systemTitle.png", {}, "h_sure_off.png", nullptr, nullptr},
      {20, 0, "fulititle.png", {}, "h_sure_off.png", nullptr, nullptr},
      {21, 0, "w_systemTitle.png", {}, "h_sure_off.png", nullptr, nullptr},
  };
  const eng::Vec2 c = VisibleRect::center();
  const eng::Size vis = VisibleRect::getVisibleRect().size;
  for (const KindCase& k : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << " reason " << k.reason);
    // The amount 25 comes back as the "+25" text. The 12 is seen only in kind 15, whose content
    // must hold z_monster12.png.
    scenes->showTk(static_cast<FRAMETYPE>(k.kind), static_cast<REWARDTYPE>(k.reason), 25, 12);
    Frame* f = frame();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getZOrder(), 101);
    EXPECT_EQ(f->getFrameType(), k.kind);
    // A kind with an empty title passes only if it has no title sprite, since title() gives an
    // empty string just then.
    EXPECT_EQ(title(), k.title);
    if (*k.title) {
      // Title and OK button stand the same distance above and below the centre: with a visible
      // height of 1280, 0.195 of it is 249.6 units each way.
      EXPECT_FLOAT_EQ(app.find({TAG_FRAME, Frame::kTitleTag})->getPositionY(), c.y + 0.195f * vis.height);
    }
    auto* panel = dynamic_cast<eng::Scale9Sprite*>(app.find({TAG_FRAME, Frame::kBackTag}));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->getSpriteFrame(), nullptr);
    EXPECT_EQ(panel->getSpriteFrame()->name, "jiugong1.png");
    EXPECT_EQ(panel->getContentSize(), eng::Size(496, 625));
    EXPECT_EQ(panel->getPosition(), c);
    const auto content = picturesOf(app.find({TAG_FRAME, Frame::kContentTag}));
    for (const char* p : k.content) EXPECT_TRUE(has(content, p)) << p;
    // Whatever reason picture the row does not name must be absent. For kind 0 with reason 0 only
    // n_renwujiangli.png may appear, and the other six must not, which catches a frame that shows
    // the wrong reason.
    for (const char* reason :
         {"n_renwujiangli.png", "n_chengjiujiangli.png", "n_shengjijiangli.png", "x_activityText.png",
          "w_denglujiangltitle.png", "n_jibaixinguaiwu.png", "w_shareReward.png"})
      if (std::none_of(k.content.begin(), k.content.end(), [&](const char* p) { return std::string(p) == reason; })) {
        EXPECT_FALSE(has(content, reason)) << reason;
      }
    const auto texts = textsOf(app.find({TAG_FRAME, Frame::kContentTag}));
    // Nothing is checked when the row has no amount, so a stray text in such a frame would go
    // unnoticed here.
    if (k.amount) {
      EXPECT_TRUE(has(texts, k.amount));
    }

    STBButton* ok = button(Frame::kOkTag);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(static_cast<eng::Sprite*>(ok->getNormalImage())->getPictureName(), k.ok);
    EXPECT_FLOAT_EQ(ok->getPositionY(), c.y - 0.195f * vis.height);
    STBButton* cancel = button(Frame::kCancelTag);
    if (k.cancel) {
      ASSERT_NE(cancel, nullptr);
      EXPECT_EQ(static_cast<eng::Sprite*>(cancel->getNormalImage())->getPictureName(), k.cancel);
      // With two buttons, OK moves left of the centre and cancel goes equally far to the right:
      // 122.4 units each for a visible width of 720. Alone, OK stays in the middle.
      EXPECT_FLOAT_EQ(ok->getPositionX(), c.x - 0.17f * vis.width);
      EXPECT_FLOAT_EQ(cancel->getPositionX(), c.x + 0.17f * vis.width);
      EXPECT_FLOAT_EQ(cancel->getPositionY(), ok->getPositionY());
    } else {
      EXPECT_EQ(cancel, nullptr);
      EXPECT_FLOAT_EQ(ok->getPositionX(), c.x);
    }
  }
  // Only one frame at a time: each showTk replaced the last.
  int frames = 0;
  // Looks at every child of the scene, because a search by tag would find one frame and say
  // nothing of a second.
  for (auto& child : app.scene()->getChildren()) frames += dynamic_cast<Frame*>(child.get()) != nullptr;
  EXPECT_EQ(frames, 1);
}

TEST_F(FrameTest, ServerMessageAndBulletTexts) {
  const std::string said = reinterpret_cast<const char*>(u8"服务器维护中，请稍后再试");
  scenes->showTk(FRAME_SERVERMSG, REWARD_TASK, 0, 0, "", false, said, 0);
  // The message is expected as the content's first child. The list is indexed with at, which
  // throws if it is empty.
  auto* text = dynamic_cast<eng::Label*>(app.find({TAG_FRAME, Frame::kContentTag})->getChildren().at(0).get());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->getString(), said);
  EXPECT_EQ(text->getFontSize(), 38);
  EXPECT_EQ(text->getDimensions().width, 600);
  EXPECT_EQ(text->getHorizontalAlignment(), eng::TextHAlign::Center);

  // A grade-1 bullet hits for 1; grade 2 for 2.
  scenes->showTk(FRAME_BULLETUP, REWARD_TASK);
  EXPECT_TRUE(has(textsOf(app.find({TAG_FRAME, Frame::kContentTag})), reinterpret_cast<const char*>(u8"1→2(+1)")));
}

// A level-up reward uses the diamond kind, but the reason alone gives it another backdrop, sound
// and button place and takes the title away.
TEST_F(FrameTest, LevelUpFrameHasItsOwnBackdropDigitsSoundAndLowOk) {
  UserManager::shareManager()->freshUserData("7%Nick%1%0%3267");  // exactly level 3
  scenes->showTk(FRAME_CRYTAL, REWARD_UPLEVEL, 4);
  Frame* f = frame();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->isLevelUpFrame());
  EXPECT_EQ(app.find({TAG_FRAME, Frame::kTitleTag}), nullptr);
  const auto back = picturesOf(app.find({TAG_FRAME, Frame::kBackTag}));
  for (const char* p : {"jiugong/diban.png", "jiugong/guanman.png", "jiugong/sehnjila.png"})
    EXPECT_TRUE(has(back, p)) << p;
  // The same tag holds a node of another type here: the ordinary frame has a nine-part panel
  // there, this one has not.
  EXPECT_EQ(dynamic_cast<eng::Scale9Sprite*>(app.find({TAG_FRAME, Frame::kBackTag})), nullptr);
  const auto content = picturesOf(app.find({TAG_FRAME, Frame::kContentTag}));
  for (const char* p : {"n_defen.png", "w_upgradeAdd.png", "w_upgradeX.png", "w_upgradePerIcon.png", "x_CrytalIcon.png",
                        "w_bigtili.png", "w_upgrademax.png"})
    EXPECT_TRUE(has(content, p)) << p;
  // Level 3, a 3 % score bonus, 4 diamonds, in the three digit fonts.
  std::map<std::string, std::string> atlases;
  // Keyed by font file, so each number can be asked for by the font it is drawn in. Two atlases of
  // one font would overwrite each other.
  for (auto& c : app.find({TAG_FRAME, Frame::kContentTag})->getChildren())
    if (auto* a = dynamic_cast<eng::LabelAtlas*>(c.get())) atlases[a->getCharMapFile()] = a->getString();
  EXPECT_EQ(atlases["GameFont/xx_upgrade2.png"], "3");
  EXPECT_EQ(atlases["GameFont/xx_upgrade3.png"], "3");
  EXPECT_EQ(atlases["GameFont/xx_upgrade1.png"], "4");
  // Counted exactly, so a sound played twice fails as well.
  EXPECT_EQ(effectsPlayed("Music/OGG/shengji.ogg"), 1);

  STBButton* ok = button(Frame::kOkTag);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(static_cast<eng::Sprite*>(ok->getNormalImage())->getPictureName(), "x_upgradeOk.png");
  EXPECT_FLOAT_EQ(ok->getPositionY(), VisibleRect::center().y - 0.395f * VisibleRect::getVisibleRect().size.height);

  // The rays turn 60 degrees every 2 s.
  eng::Node* rays = nullptr;
  // The rays have no tag of their own and are picked out by their picture name.
  for (auto& c : app.find({TAG_FRAME, Frame::kBackTag})->getChildren())
    if (auto* s = dynamic_cast<eng::Sprite*>(c.get()); s && s->getPictureName() == "jiugong/guanman.png") rays = s;
  ASSERT_NE(rays, nullptr);
  app.advance(2);
  EXPECT_NEAR(rays->getRotation(), 60, 1e-2);

  // Above level 30 the bonus stays at 30 %.
  UserManager::shareManager()->freshUserData("7%Nick%1%0%" +
                                             std::to_string(GameDataManager::getlastAllNeedExperceByGrade(40)));
  scenes->showTk(FRAME_CRYTAL, REWARD_UPLEVEL, 4);
  // Emptied first, or the numbers of the first frame could pass for those of the second.
  atlases.clear();
  for (auto& c : app.find({TAG_FRAME, Frame::kContentTag})->getChildren())
    if (auto* a = dynamic_cast<eng::LabelAtlas*>(c.get())) atlases[a->getCharMapFile()] = a->getString();
  // Experience enough to complete grade 40 shows as level 41. The bonus would then be 41 % without
  // its limit.
  EXPECT_EQ(atlases["GameFont/xx_upgrade2.png"], "41");
  EXPECT_EQ(atlases["GameFont/xx_upgrade3.png"], "30");
}

// Opens a tips frame first, so that its disappearance shows kind twelve closing it. The second
// call shows that the same is fine with nothing open.
TEST_F(FrameTest, KindTwelveOpensNoneAndClosesAnOpenOne) {
  scenes->showTk(FRAME_TIPS, REWARD_TASK);
  ASSERT_NE(frame(), nullptr);
  scenes->showTk(FRAME_NONE, REWARD_TASK);
  EXPECT_EQ(frame(), nullptr);
  scenes->showTk(FRAME_NONE, REWARD_TASK);
  EXPECT_EQ(frame(), nullptr);
}

TEST_F(FrameTest, WhileOpenNothingBelowReacts) {
  int presses = 0;
  auto menu = eng::Menu::create();
  // Stands at height 1100, under a frame that is drawn at order 101 while this menu has 50.
  auto below = STBButton::create("h_sure_off.png", "h_sure_off.png", {VisibleRect::center().x, 1100},
                                 [&](STBButton*) { ++presses; });
  menu->addChild(below);
  app.scene()->addChild(menu, 50);
  scenes->showTk(FRAME_TIPS, REWARD_TASK);
  // Lets the new frame go through one step before the touch arrives.
  app.frame();
  app.tap(below.get());
  EXPECT_EQ(presses, 0);
  ASSERT_TRUE(press(Frame::kOkTag));
  EXPECT_EQ(frame(), nullptr);
  // The same tap at the same place now counts, which proves that the frame stopped the first one
  // and that it did not simply miss.
  app.tap(below.get());
  EXPECT_EQ(presses, 1);
}

TEST_F(FrameTest, CancelClosesWithTheButtonSoundAndOpensNoShop) {
  registerStandIn(SCREEN_CRYTALSHOP);
  scenes->showTk(FRAME_NOCRYTAL, REWARD_TASK);
  app.frame();
  ASSERT_TRUE(press(Frame::kCancelTag));
  EXPECT_EQ(frame(), nullptr);
  EXPECT_EQ(effectsPlayed("Music/OGG/button.ogg"), 1);
  EXPECT_EQ(app.find({TAG_CRYTALSHOP}), nullptr);
}

// Two cases share one scene: first a heart shop alone, then the same shop with a pet shop beside
// it. The pet shop takes precedence, so the count for the heart shop must stay at 1.
TEST_F(FrameTest, CancelGivesTouchBackToTheShopUnderneathOrToThePetDialogs) {
  auto heartShop = std::make_shared<ShopStandIn>();
  // Put under the real shop's tag, by which the frame can find it, and it implements the interface
  // through which touch is returned.
  app.scene()->addChild(heartShop, 10, TAG_LOVEHEARTSHOP);
  scenes->showTk(FRAME_NOCRYTAL, REWARD_TASK);
  app.frame();
  ASSERT_TRUE(press(Frame::kCancelTag));
  EXPECT_EQ(heartShop->blocks, 1);
  EXPECT_TRUE(heartShop->on);

  // With the pet shop open the pet dialogs get their touch back instead.
  app.scene()->addChild(eng::Node::create(), 4, TAG_PETSHOP);
  scenes->showTk(FRAME_NOMINT, REWARD_TASK);
  app.frame();
  ASSERT_TRUE(press(Frame::kCancelTag));
  // Both pet dialogs are told by notification with the value 1, not through the Blockable
  // interface.
  EXPECT_EQ(posted("petInfoShielded", 1), 1);
  EXPECT_EQ(posted("petPointOpenShielded", 1), 1);
  EXPECT_EQ(heartShop->blocks, 1);
}

TEST_F(FrameTest, OkOfAShortageOpensItsShop) {
  struct Case {
    FRAMETYPE kind;
    SCREENID shop;
    int tag;
  };
  for (Case k : {Case{FRAME_NOCRYTAL, SCREEN_CRYTALSHOP, TAG_CRYTALSHOP},
                 Case{FRAME_NOLOVEHEART, SCREEN_LOVEHEARTSHOP, TAG_LOVEHEARTSHOP},
                 Case{FRAME_NOMINT, SCREEN_MINTSHOP, TAG_MINTSHOP}}) {
    SCOPED_TRACE(k.kind);
    registerStandIn(k.shop);
    scenes->showTk(k.kind, REWARD_TASK);
    app.frame();
    ASSERT_TRUE(press(Frame::kOkTag));
    EXPECT_EQ(frame(), nullptr);
    EXPECT_NE(app.find({k.tag}), nullptr);
  }
}

TEST_F(FrameTest, OkOfAShortageDuringTheLastChanceHoldsItUntilTheDiamondShopCloses) {
  scenes->replaceWithScene(SCENE_GAME, SCENE_MAINMENU);
  app.advance(0.2);
  GameDirector* d = GameDirector::sharedManager();
  d->pauseRuning();
  // The state is set by hand, so the case need not play a round until the last chance comes up.
  d->setGameState(ROUND_LASTCHANCE);
  scenes->showTk(FRAME_NOCRYTAL, REWARD_TASK);
  app.frame();
  // Read before the press, as the mark both later checks are held against.
  const int held = d->getDelayTime();
  ASSERT_TRUE(press(Frame::kOkTag));
  app.advance(0.5);
  ASSERT_NE(app.find({TAG_CRYTALSHOP}), nullptr);
  // Half a second has passed with the shop open and the value has not moved, so the countdown is
  // held and not merely slowed.
  EXPECT_EQ(d->getDelayTime(), held);
  // The shop's own close gives the countdown back.
  ASSERT_TRUE(app.tap(app.find({TAG_CRYTALSHOP, 10, 188, 100})));
  app.advance(0.5);
  EXPECT_EQ(app.find({TAG_CRYTALSHOP}), nullptr);
  // Closing the shop must let the value grow again. Only growth is asked for, since the exact
  // amount depends on how the steps fall.
  EXPECT_GT(d->getDelayTime(), held);
}

TEST_F(FrameTest, ConnectionFailureExitLeavesThroughJavaAndRetryCloses) {
  auto host = std::make_shared<RecordingHost>();
  // The host is shared by the whole program, so it is taken out again at the end of the case.
  JavaBridge::setHost(host);
  const std::string failed = HttpManager::getRequestAddress(HTTP_RANK) + "?uid=3&type=2";
  scenes->showTk(FRAME_NETFAIL, REWARD_ACTIVITY, 2, 0, failed, false);
  // The frame has to keep the whole address, query included, because the retry below sends it
  // again unchanged.
  ASSERT_EQ(frame()->getRequestAddress(), failed);
  EXPECT_FALSE(frame()->getRequestFlag());
  app.frame();
  const size_t sentBefore = eng::HttpClient::getInstance()->sentLog().size();
  // Only a weak pointer, so it does not keep the frame alive. It tells whether this very frame is
  // gone even if a new one already stands under the same tag.
  std::weak_ptr<eng::Node> failure = frame()->sharedFromThis();
  ASSERT_TRUE(press(Frame::kOkTag));
  // Closed; with no server here the resent request may already have failed into a new frame.
  EXPECT_TRUE(failure.expired());
  // Retrying must not leave the game.
  EXPECT_TRUE(host->calls.empty());
  // Retry sends the very same request again.
  const auto& sent = eng::HttpClient::getInstance()->sentLog();
  // Exactly one more than before: the request is sent again once, not twice and not never.
  ASSERT_EQ(sent.size(), sentBefore + 1);
  EXPECT_EQ(sent.back(), failed);

  // The first frame was used up by the retry, so the exit button needs a new one.
  scenes->showTk(FRAME_NETFAIL, REWARD_ACTIVITY, 2, 0, failed, false);
  app.frame();
  ASSERT_TRUE(press(Frame::kCancelTag));
  EXPECT_EQ(frame(), nullptr);
  ASSERT_EQ(host->calls.size(), 1u);
  EXPECT_EQ(host->calls[0].first, "exit");
  // The argument list must be exactly one string, "1".
  EXPECT_EQ(host->calls[0].second, std::vector<std::string>{"1"});
  JavaBridge::setHost(nullptr);
}

// Follows the chain from one OK to the next: a bought reward only refreshes the shops, a login
// reward leads on to the tutorial and the compensation, and the OK of the compensation clears the
// pending list.
TEST_F(FrameTest, RewardOkRefreshesTheShopsAndALoginRewardShowsTheCompensation) {
  scenes->showTk(FRAME_CRYTAL, REWARD_BUY, 60);
  app.frame();
  ASSERT_TRUE(press(Frame::kOkTag));
  EXPECT_EQ(frame(), nullptr);
  EXPECT_EQ(postedAny("shop_freshdata"), 1);

  // A login reward: then the tutorial for a player who never used a prop, then the compensation.
  registerStandIn(SCREEN_FRESHMANGUIDE);
  // Two real rewards and one marker. The marker must not turn into a row of the list.
  ACTIVITY block;
  block.mint = 300;
  block.prop21 = 2;
  block.marker1 = 1;
  GameDataManager::sharedManager()->addActivity(block);
  scenes->showTk(FRAME_CRYTAL, REWARD_LOGIN, 5);
  app.frame();
  ASSERT_TRUE(press(Frame::kOkTag));
  // The press opens both, so the tutorial and the compensation frame stand on the scene together.
  EXPECT_NE(app.find({TAG_FRESHMANGUIDE}), nullptr);
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->getFrameType(), FRAME_BUCHANG);
  EXPECT_EQ(frame()->getRewardType(), REWARD_ACHIEVE);
  // The two lists run side by side: mint gives type 0 with 300, prop21 gives type 3 with 2, and
  // the marker adds no third pair.
  EXPECT_EQ(scenes->getRewardType(), (std::vector<int>{0, 3}));
  EXPECT_EQ(scenes->getRewardNum(), (std::vector<int>{300, 2}));
  EXPECT_EQ(scenes->getBuchangShown(), 1);
  const auto list = picturesOf(app.find({TAG_FRAME, Frame::kRewardListTag}));
  for (const char* p : {"w_buySuccessText2.png", "w_emialTitle.png", "x_MintMax.png", "x_props_1.png"})
    EXPECT_TRUE(has(list, p)) << p;
  EXPECT_TRUE(has(textsOf(app.find({TAG_FRAME, Frame::kRewardListTag})), "+300"));
  // A frame with a reward list has no ordinary content node, so the two tags do not occur together
  // here.
  EXPECT_EQ(app.find({TAG_FRAME, Frame::kContentTag}), nullptr);

  // Its OK: the tutorial once more for a new player, and the pending list is done with.
  scenes->removeFreshManGuide();
  // Makes sure the first tutorial is gone, so that the one found at the end must have been opened
  // by this OK.
  ASSERT_EQ(app.find({TAG_FRESHMANGUIDE}), nullptr);
  app.frame();
  ASSERT_TRUE(press(Frame::kOkTag));
  EXPECT_EQ(frame(), nullptr);
  EXPECT_TRUE(scenes->getRewardType().empty());
  EXPECT_TRUE(scenes->getRewardNum().empty());
  EXPECT_NE(app.find({TAG_FRESHMANGUIDE}), nullptr);
}

// The counterpart of the case before: only the tutorial depends on earlier prop use, and the
// compensation still follows.
TEST_F(FrameTest, APlayerWhoUsedPropsGetsNoTutorial) {
  registerStandIn(SCREEN_FRESHMANGUIDE);
  // Set before the frame is confirmed, since the press is where the tutorial is decided on.
  UserManager::shareManager()->initUserProNums(PROPS_BOMB, 3, 1);
  ACTIVITY block;
  block.crystal = 9;
  GameDataManager::sharedManager()->addActivity(block);
  scenes->showTk(FRAME_MINT, REWARD_LOGIN, 100);
  app.frame();
  ASSERT_TRUE(press(Frame::kOkTag));
  EXPECT_EQ(app.find({TAG_FRESHMANGUIDE}), nullptr);
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->getFrameType(), FRAME_BUCHANG);
}

TEST_F(FrameTest, CompensationOfZerosOpensNothingButLeavesAnEmptyPendingList) {
  // Starts with a filled list, so an empty one afterwards proves that the call replaced it and did
  // not merely leave it alone.
  scenes->setGetReward({1}, {50});
  GameDataManager::sharedManager()->addActivity(ACTIVITY{});
  Frame::showBuchang();
  EXPECT_EQ(frame(), nullptr);
  EXPECT_TRUE(scenes->getRewardType().empty());
  EXPECT_TRUE(scenes->getRewardNum().empty());
  // The count goes up although no frame opened, so it counts blocks handled and not frames seen.
  EXPECT_EQ(scenes->getBuchangShown(), 1);
  // Markers alone are not rewards either.
  ACTIVITY markers;
  // A block with nothing but a marker is treated like one of zeros: no frame comes of it.
  markers.marker2 = 1;
  GameDataManager::sharedManager()->addActivity(markers);
  Frame::showBuchang();
  EXPECT_EQ(frame(), nullptr);
}

TEST_F(FrameTest, RewardListConfirmationClearsThePendingList) {
  // All three kinds show the reward list and share one way of confirming it.
  for (FRAMETYPE kind : {FRAME_ACTIVEMAIL, FRAME_WELFARE, FRAME_LOGINMAIL}) {
    SCOPED_TRACE(kind);
    // Filled again in each round, because the OK of the round before has emptied it.
    scenes->setGetReward({1, 2}, {5, 1});
    scenes->showTk(kind, REWARD_TASK);
    app.frame();
    ASSERT_NE(app.find({TAG_FRAME, Frame::kRewardListTag}), nullptr);
    ASSERT_TRUE(press(Frame::kOkTag));
    EXPECT_TRUE(scenes->getRewardType().empty());
  }
}

// Each OK opens the frame for the next monster, and the last opens none.
TEST_F(FrameTest, FirstKillChainPaysBossesMoreAndEndsWithoutAnotherFrame) {
  auto* data = GameDataManager::sharedManager();
  // Names monsters 3 and 5, joined by an asterisk. They are shown in that order, one frame each.
  data->setmonster("2%3*5%0");
  // Counting from 0 after the leading 7, entry 5 is 50 and entry 6 is 10. Monster 3 therefore pays
  // 10 and monster 5, a boss, pays 50.
  data->setFrameZuanShiInfo("7%1%2%3%4%5%50%10");  // entry 5: a boss, entry 6: any other monster
  int shown = 0;
  Frame::showFirstKillFrame(shown);
  // The call changes the variable it is given, which is how the caller learns that a frame was
  // shown.
  EXPECT_EQ(shown, 1);
  ASSERT_NE(frame(), nullptr);
  EXPECT_EQ(frame()->getFrameType(), FRAME_FIRSTKILL);
  EXPECT_EQ(frame()->getRewardType(), REWARD_MONSTER);
  EXPECT_TRUE(has(picturesOf(frame()), "z_monster3.png"));
  EXPECT_TRUE(has(textsOf(frame()), "+10"));

  app.frame();
  // The press closes one frame and opens the next in the same step, so the checks after it look at
  // monster 5 without another app.frame().
  ASSERT_TRUE(press(Frame::kOkTag));
  ASSERT_NE(frame(), nullptr);
  EXPECT_TRUE(has(picturesOf(frame()), "z_monster5.png"));
  EXPECT_TRUE(has(textsOf(frame()), "+50"));
  // One refresh for each OK pressed so far, and the last press brings the count to 2.
  EXPECT_EQ(postedAny("shop_freshdata"), 1);

  app.frame();
  ASSERT_TRUE(press(Frame::kOkTag));
  EXPECT_EQ(frame(), nullptr) << "the last first-kill frame claims tasks instead";
  EXPECT_EQ(postedAny("shop_freshdata"), 2);
}

}  // namespace

namespace {

// The last argument of showTk decides what OK does: 1 only closes the frame, 2 also leads to the
// main menu unless the loading scene is running.
TEST_F(FrameTest, ServerCorrectionLeadsBackToTheMainMenuExceptFromTheLoadingScene) {
  // Any other code only closes the frame.
  scenes->showTk(FRAME_SERVERMSG, REWARD_TASK, 0, 0, "", false, "x", 1);
  app.frame();
  ASSERT_TRUE(press(Frame::kOkTag));
  EXPECT_EQ(frame(), nullptr);
  // Still the scene the manager started with, so the change after the next press can only come
  // from code 2.
  EXPECT_EQ(scenes->getCurrentScene(), SCENE_LOGO);

  scenes->showTk(FRAME_SERVERMSG, REWARD_TASK, 0, 0, "", false, "x", 2);
  app.frame();
  ASSERT_TRUE(press(Frame::kOkTag));
  EXPECT_EQ(scenes->getCurrentScene(), SCENE_MAINMENU);

  // While logging in the player stays where he is.
  scenes->replaceWithScene(SCENE_LOADING, SCENE_MAINMENU);
  // Gives the change of scene time to finish, so that the message opens on the loading scene and
  // not on the one being left.
  app.advance(1);
  scenes->showTk(FRAME_SERVERMSG, REWARD_TASK, 0, 0, "", false, "x", 2);
  app.frame();
  ASSERT_TRUE(press(Frame::kOkTag));
  // The frame closes here as well, and only the change of scene is left out.
  EXPECT_EQ(frame(), nullptr);
  EXPECT_EQ(scenes->getCurrentScene(), SCENE_LOADING);
}

}  // namespace
