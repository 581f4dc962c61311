// The reward list inside the message frame: its title and lines, no scrolling for two lines, and
// for three or more the drag, the glide and the bounce back at both ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "Base/SceneManager.h"
#include "Base/VisibleRect.h"
#include "GameTestSupport.h"
#include "eng/ClippingNode.h"
#include "eng/Director.h"
#include "eng/Label.h"
#include "eng/Sprite.h"
#include "headless/HeadlessBackend.h"
#include "ui/Frame.h"
#include "ui/FrameClippingNode.h"

namespace {

class RewardList : public ::testing::Test {
 protected:
  void SetUp() override {
    app.director().runWithScene(eng::Scene::create());
    app.frame();
  }
  FrameClippingNode* open(FRAMETYPE kind, const std::vector<int>& kinds, const std::vector<int>& amounts) {
    scenes->setGetReward(kinds, amounts);
    scenes->showTk(kind, REWARD_TASK);
    app.frame();
    return dynamic_cast<FrameClippingNode*>(app.find({TAG_FRAME, Frame::kRewardListTag}));
  }
  eng::Vec2 panelMiddle(FrameClippingNode* list) const {
    const eng::Vec2 o = list->convertToWorldSpace({0, 0});
    return o + eng::Vec2(FrameClippingNode::kPanelWidth / 2, FrameClippingNode::kPanelHeight / 2);
  }
  // Finger down in the panel, `moves` moves of `dy` each, one per frame, then up.
  void drag(FrameClippingNode* list, float dy, int moves) {
    eng::Vec2 at = panelMiddle(list);
    app.backend().queue(finger(eng::ScriptedInput::Began, at));
    app.frame();
    for (int i = 0; i < moves; ++i) {
      at.y += dy;
      app.backend().queue(finger(eng::ScriptedInput::Moved, at));
      app.frame();
    }
    app.backend().queue(finger(eng::ScriptedInput::Ended, at));
  }
  float y(FrameClippingNode* list) const { return list->getListNode()->getPositionY(); }

  AppHarness app{AppHarness::Options{.launch = false}};
  SceneManager* scenes = SceneManager::sharedManager();
};

TEST_F(RewardList, LinesInOrderUnderTheKindsTitleInAClippedPanel) {
  FrameClippingNode* list = open(FRAME_WELFARE, {0, 1, 2, 3, 10}, {500, 20, 3, 1, 2});
  ASSERT_NE(list, nullptr);
  const eng::Rect vis = VisibleRect::getVisibleRect();
  EXPECT_FLOAT_EQ(list->getPositionX(), vis.origin.x + 0.19f * vis.size.width);
  EXPECT_FLOAT_EQ(list->getPositionY(), vis.origin.y + 0.36f * vis.size.height);
  // Clipped to a panel-sized rectangle centred on the visible area.
  eng::ClippingNode* clip = nullptr;
  for (auto& c : list->getChildren())
    if (auto* k = dynamic_cast<eng::ClippingNode*>(c.get())) clip = k;
  ASSERT_NE(clip, nullptr);
  const eng::Rect shown = clip->worldClippingRect();
  EXPECT_NEAR(shown.midX(), VisibleRect::center().x, 1e-3);
  EXPECT_NEAR(shown.midY(), VisibleRect::center().y, 1e-3);
  EXPECT_NEAR(shown.size.width, 444, 1e-3);
  EXPECT_NEAR(shown.size.height, 350, 1e-3);

  std::vector<std::string> icons, amounts;
  std::vector<float> iconYs;
  for (auto& c : list->getListNode()->getChildren()) {
    if (auto* s = dynamic_cast<eng::Sprite*>(c.get())) {
      icons.push_back(s->getPictureName());
      iconYs.push_back(s->getPositionY());
    }
    if (auto* l = dynamic_cast<eng::Label*>(c.get())) {
      amounts.push_back(l->getString());
      EXPECT_EQ(l->getFontSize(), 38);
    }
  }
  EXPECT_EQ(icons, (std::vector<std::string>{"w_buySuccessText2.png", "x_MintMax.png", "x_CrytalIcon.png",
                                             "w_bigtili.png", "x_props_1.png", "x_props_8.png"}));
  EXPECT_EQ(amounts, (std::vector<std::string>{"+500", "+20", "+3", "+1", "+2"}));
  const float gap = 0.08f * vis.size.height;
  for (size_t i = 2; i < iconYs.size(); ++i) EXPECT_NEAR(iconYs[i - 1] - iconYs[i], gap, 1e-3);
}

TEST_F(RewardList, TitleByKindUnlessTheCompensationIsShown) {
  struct Case {
    FRAMETYPE kind;
    const char* title;
  };
  for (Case c : {Case{FRAME_BUCHANG, "w_systemAll.png"}, Case{FRAME_ACTIVEMAIL, "w_activeRewardTitle.png"},
                 Case{FRAME_WELFARE, "w_buySuccessText2.png"}, Case{FRAME_LOGINMAIL, "w_denglujiangltitle.png"}}) {
    SCOPED_TRACE(c.kind);
    FrameClippingNode* list = open(c.kind, {1}, {5});
    ASSERT_NE(list, nullptr);
    auto* first = dynamic_cast<eng::Sprite*>(list->getListNode()->getChildren().at(0).get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPictureName(), c.title);
  }
  scenes->setBuchangShown(1);
  FrameClippingNode* list = open(FRAME_ACTIVEMAIL, {1}, {5});
  auto& kids = list->getListNode()->getChildren();
  EXPECT_EQ(static_cast<eng::Sprite*>(kids.at(0).get())->getPictureName(), "w_buySuccessText2.png");
  EXPECT_EQ(static_cast<eng::Sprite*>(kids.at(1).get())->getPictureName(), "w_emialTitle.png");
}

TEST_F(RewardList, TwoLinesDoNotScroll) {
  FrameClippingNode* list = open(FRAME_ACTIVEMAIL, {0, 1}, {100, 5});
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->canScroll());
  const float rest = y(list);
  EXPECT_EQ(rest, FrameClippingNode::kLowBound);
  drag(list, 40, 5);
  app.advance(1);
  EXPECT_EQ(y(list), rest);
  drag(list, -40, 5);
  app.advance(1);
  EXPECT_EQ(y(list), rest);
  EXPECT_NE(app.find({TAG_FRAME}), nullptr) << "a drag in the panel closes nothing";
}

TEST_F(RewardList, ThreeLinesScrollGlideAndBounceBackAtTheTop) {
  FrameClippingNode* list = open(FRAME_ACTIVEMAIL, {0, 1, 2}, {100, 5, 1});
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->canScroll());
  EXPECT_EQ(list->getExtent(), 100);
  const float low = FrameClippingNode::kLowBound, high = list->getExtent() + low;
  // At rest on its lower bound it stays there.
  app.advance(0.5);
  EXPECT_EQ(y(list), low);

  // Dragged up past the top: while the finger is down the list follows it past the bound.
  drag(list, 40, 5);
  EXPECT_TRUE(list->isDragging());
  EXPECT_GT(y(list), high);
  EXPECT_GT(list->getVelocity(), 0);
  // Let go: it is put back on the top, turns round and runs down with the bounce damping.
  app.frame();
  EXPECT_FALSE(list->isDragging());
  EXPECT_LT(list->getVelocity(), 0);
  EXPECT_FLOAT_EQ(list->getDamping(), 0.85f);
  EXPECT_LT(y(list), high);
  // Wherever it runs, it never leaves the bounds by more than one frame's step and comes to rest.
  float lowest = y(list), highest = y(list);
  for (int i = 0; i < 600; ++i) {
    app.frame();
    lowest = std::min(lowest, y(list));
    highest = std::max(highest, y(list));
  }
  EXPECT_GE(lowest, low - 40);
  EXPECT_LE(highest, high + 40);
  EXPECT_EQ(list->getVelocity(), 0);
  EXPECT_FLOAT_EQ(list->getDamping(), 0.95f);
  EXPECT_GE(y(list), low);
  EXPECT_LE(y(list), high);
}

TEST_F(RewardList, PulledBelowTheBottomItSpringsBack) {
  FrameClippingNode* list = open(FRAME_BUCHANG, {0, 1, 2, 3}, {1, 2, 3, 4});
  ASSERT_NE(list, nullptr);
  const float low = FrameClippingNode::kLowBound;
  drag(list, -25, 4);
  EXPECT_LT(y(list), low);
  app.frame();
  EXPECT_GT(list->getVelocity(), 0);
  EXPECT_GE(y(list), low);
  app.advance(5);
  EXPECT_EQ(list->getVelocity(), 0);
  EXPECT_GE(y(list), low);
  EXPECT_LE(y(list), list->getExtent() + low);
}

TEST_F(RewardList, AGentleDragInsideGlidesToAStop) {
  FrameClippingNode* list = open(FRAME_BUCHANG, {0, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 6});
  ASSERT_NE(list, nullptr);
  const float low = FrameClippingNode::kLowBound;
  drag(list, 10, 3);
  app.frame();
  const float released = y(list);
  EXPECT_GT(released, low);
  // It keeps going a little after the finger has left, slower every frame, then stops.
  app.frame();
  const float after = y(list);
  EXPECT_GT(after, released);
  app.advance(5);
  EXPECT_EQ(list->getVelocity(), 0);
  EXPECT_GT(y(list), after);
  EXPECT_LT(y(list), list->getExtent() + low);
  // A touch outside the panel is not the list's.
  const float still = y(list);
  app.backend().queue(finger(eng::ScriptedInput::Began, {20, 20}));
  app.frame();
  app.backend().queue(finger(eng::ScriptedInput::Moved, {20, 80}));
  app.frame();
  app.backend().queue(finger(eng::ScriptedInput::Ended, {20, 80}));
  app.advance(1);
  EXPECT_EQ(y(list), still);
}

}  // namespace
