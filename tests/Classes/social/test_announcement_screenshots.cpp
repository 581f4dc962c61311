// The announcement boards drawn by the real SDL backend off-screen and saved under screenshots/
// in the build tree for a person to look at: a text of long entries, whose lines must stay clear
// of each other, and a picture from the device that must sit inside its board.
#ifdef QUILLET_HAVE_SDL
#include <gtest/gtest.h>

#include <string>

#include "Base/SceneManager.h"
#include "FrameTestSupport.h"
#include "GameTestSupport.h"
#include "ScreenshotTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/Label.h"
#include "eng/TableView.h"
#include "eng/TableViewCell.h"
#include "net/HttpManager.h"
#include "social/Announcement.h"
#include "social/AnnountmentTextDialog.h"
#include "ui/ZembaTableview.h"

namespace {

class AnnouncementOnScreen : public ScreenshotTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(launchOffScreen("announce"));
    advance(4.5);
    // The weekly login box and the rankings' first download are not what these cases are about.
    UserManager::shareManager()->setSignInPending(false);
    rankingsAlreadySeen();
  }
  void mainMenuWith(const std::string& bullentin) {
    gdm()->setAnnouncementPic(bullentin);
    SceneManager::sharedManager()->replaceWithScene(SCENE_MAINMENU, SCENE_LOADING);
    advance(2);
  }
  static eng::Node* overlay() {
    return eng::Director::getInstance()->getRunningScene()->getChildByTag(TAG_ANNOUNCEMENT);
  }
};

}  // namespace

TEST_F(AnnouncementOnScreen, LongEntriesStayClearOfEachOther) {
  mainMenuWith(
      U8(u8"1*0$1$$版本更新说明@新的喵宠#这次更新带来了三只全新的喵宠，它们会在游戏中陪你一起攻击怪物，"
         u8"还有各自的天生技能，快去喵宠屋看看吧！~周末活动#周六和周日每局游戏结束后都能多得一成薄荷，"
         u8"连续登录七天还会送上一份大礼包哦!\n活动时间：每周六 0:00 至周日 24:00。~小贴士#连击越多分越高。"));
  auto* d = dynamic_cast<AnnountmentTextDialog*>(overlay());
  ASSERT_NE(d, nullptr);
  eng::TableViewCell* cell = d->getList()->cellAtIndex(0);
  ASSERT_NE(cell, nullptr);
  const eng::Rect view = d->getList()->worldBoundingBox();
  // The title's box is taller than its one line of text, which the first heading clears.
  auto* title = cell->getChildByTag<eng::Label>(AnnountmentTextDialog::kTagTitle);
  float above = title->worldBoundingBox().maxY() - 1.3f * title->getFontSize();
  for (int tag = AnnountmentTextDialog::kTagFirstEntry; auto* label = cell->getChildByTag(tag); ++tag) {
    const eng::Rect r = label->worldBoundingBox();
    EXPECT_LE(r.maxY(), above + 1) << tag;
    // The next entry's heading keeps its distance from this body.
    if ((tag - AnnountmentTextDialog::kTagFirstEntry) % 2 == 0 && tag > AnnountmentTextDialog::kTagFirstEntry) {
      EXPECT_LE(r.maxY(), above - 20) << tag;
    }
    EXPECT_GE(r.minX(), view.minX() - 1) << tag;
    EXPECT_LE(r.maxX(), view.maxX() + 1) << tag;
    above = r.minY();
  }
  shot("AnnountmentTextDialog-long.png");
}

TEST_F(AnnouncementOnScreen, APictureOnTheDeviceSitsInsideItsBoard) {
  const std::string address = "http://127.0.0.1:1/pic/q_notice_shot.png";
  const auto picture = eng::FileUtils::getInstance()->getContents("Background/z_gaonengzidan.png");
  ASSERT_TRUE(picture.has_value());
  ASSERT_TRUE(eng::FileUtils::getInstance()->writeFileAtomically(HttpManager::getPicNameWithUrl(address), *picture));
  mainMenuWith("1*1$1$$" + address);
  auto* a = dynamic_cast<Announcement*>(overlay());
  ASSERT_NE(a, nullptr);
  ZembaTableview* list = a->getPictureList();
  ASSERT_NE(list, nullptr);
  eng::TableViewCell* cell = list->getTable()->cellAtIndex(0);
  ASSERT_NE(cell, nullptr);
  const eng::Rect shown = cell->getChildByTag(ZembaTableview::kPictureGroupTag)
                              ->getChildByTag(ZembaTableview::kFirstPictureTag)
                              ->worldBoundingBox();
  const eng::Rect backing = a->getBoard()->getChildByTag(Announcement::kTagBacking)->worldBoundingBox();
  EXPECT_TRUE(backing.minX() <= shown.minX() && shown.maxX() <= backing.maxX() && backing.minY() <= shown.minY() &&
              shown.maxY() <= backing.maxY());
  // Centred across the board.
  EXPECT_NEAR(shown.minX() + shown.maxX(), backing.minX() + backing.maxX(), 2);
  shot("Announcement-device.png");
}
#endif  // QUILLET_HAVE_SDL
