// The two long lists of the main menu: the world ranking of 50 players whose head pictures are
// already on the device, and a mailbox of 500 mails of every kind. Building each list (cell
// descriptions, the prebuilt cells and the first screen of the table), and one frame of a fling
// through it (the content moved by a fast finger's step, cells recycled and laid out again).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AppHarness.h"
#include "GameTestSupport.h"
#include "RequestTestSupport.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/FileUtils.h"
#include "eng/NotificationCenter.h"
#include "eng/TableView.h"
#include "headless/HeadlessBackend.h"
#include "social/Emailbox.h"
#include "social/RankView.h"

namespace {

// A fast fling moves the list about 1 800 units a second.
constexpr float kFlingStep = 30;

struct SocialBench {
  SocialBench() {
    installScript([](const std::string&) { return ScriptedTransport::Answer{}; });
    UserManager::shareManager()->freshUserData(userInfo({{0, "7"}, {1, "cat"}}));
    eng::NotificationCenter::getInstance()->setRecordPosts(false);
    app.backend().setDrawing(false);
  }
  AppHarness app;
};

// 50 players, each with a head picture downloaded into the writable folder.
std::vector<Friend> worldOfFifty() {
  auto* files = eng::FileUtils::getInstance();
  const std::string source = files->fullPathForFilename("touxiang_2.png");
  std::vector<Friend> list;
  for (int i = 0; i < 50; ++i) {
    Friend f;
    f.uid = 1000 + i;
    f.uname = "player" + std::to_string(i);
    f.max_score = 2000000 - i * 30000;
    f.max_level = 30 - i / 2;
    f.headFile = files->getWritablePath() + "head_" + std::to_string(i) + ".png";
    std::error_code ec;
    std::filesystem::copy_file(source, f.headFile, std::filesystem::copy_options::overwrite_existing, ec);
    list.push_back(f);
  }
  return list;
}

std::string mailsOfEveryKind(int n) {
  const char* const kinds[] = {"%d$0$hello, this is a notice from the system$0$0",
                               "%d$7$Tom$1$20",
                               "%d$0$gift$2$2000",
                               "%d$9$Ann$3$3",
                               "%d$0$0.8$-1$3",
                               "%d$0$x*1/10*2/1000*21/1$-2$1",
                               "%d$0$x*3/2*22/1*23/1$-3$0"};
  std::string text = std::to_string(n);
  char line[96];
  for (int i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line, kinds[i % 7], i + 1);
    text += '%';
    text += line;
  }
  return text;
}

std::shared_ptr<RankView> buildWorld(SocialBench& b, const std::vector<Friend>& list) {
  auto view = RankView::create();
  view->setType(RANKING_WORLD);
  view->setEntries(list);
  view->build({605, 540}, {302, 270});
  b.app.scene()->addChild(view);
  return view;
}

void flingFrame(eng::TableView* table, float& direction) {
  eng::Vec2 o = table->getContentOffset();
  o.y += direction * kFlingStep;
  const float low = table->minContainerOffset().y;
  if (o.y > 0 || o.y < low) {
    direction = -direction;
    o.y = std::min(0.0f, std::max(low, o.y));
  }
  table->setContentOffset(o);
}

void BM_BuildWorldRankingOf50(benchmark::State& state) {
  SocialBench b;
  const std::vector<Friend> list = worldOfFifty();
  buildWorld(b, list)->removeFromParent();  // the head pictures' textures loaded once, as on screen
  for (auto _ : state) {
    auto view = buildWorld(b, list);
    benchmark::DoNotOptimize(view.get());
    state.PauseTiming();
    view->removeFromParent();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildWorldRankingOf50)->Unit(benchmark::kMillisecond);

void BM_FlingFrameWorldRanking(benchmark::State& state) {
  SocialBench b;
  auto view = buildWorld(b, worldOfFifty());
  float direction = 1;
  for (auto _ : state) flingFrame(view->getTable(), direction);
  state.counters["liveCells"] = static_cast<double>(view->getTable()->liveCellCount());
}
BENCHMARK(BM_FlingFrameWorldRanking)->Unit(benchmark::kMicrosecond);

void BM_BuildMailboxOf500(benchmark::State& state) {
  SocialBench b;
  GameDataManager::sharedManager()->setEmailInfo(mailsOfEveryKind(500));
  auto box = Emailbox::create();
  b.app.scene()->addChild(box);
  for (auto _ : state) {
    state.PauseTiming();
    box->removeChildByTag(Emailbox::kTagTable);
    state.ResumeTiming();
    box->changeGameNum({});
    benchmark::DoNotOptimize(box->getView());
  }
  state.counters["mails"] = static_cast<double>(box->getView()->getMails().size());
}
BENCHMARK(BM_BuildMailboxOf500)->Unit(benchmark::kMillisecond);

// A new list arriving while 500 mails are shown: the old table goes, the new one is built.
void BM_RebuildMailboxOf500(benchmark::State& state) {
  SocialBench b;
  GameDataManager::sharedManager()->setEmailInfo(mailsOfEveryKind(500));
  auto box = Emailbox::create();
  b.app.scene()->addChild(box);
  for (auto _ : state) {
    box->changeGameNum({});
    benchmark::DoNotOptimize(box->getView());
  }
}
BENCHMARK(BM_RebuildMailboxOf500)->Unit(benchmark::kMillisecond);

void BM_FlingFrameMailbox(benchmark::State& state) {
  SocialBench b;
  GameDataManager::sharedManager()->setEmailInfo(mailsOfEveryKind(500));
  auto box = Emailbox::create();
  b.app.scene()->addChild(box);
  box->changeGameNum({});
  float direction = 1;
  for (auto _ : state) flingFrame(box->getView()->getTable(), direction);
  state.counters["liveCells"] = static_cast<double>(box->getView()->getTable()->liveCellCount());
}
BENCHMARK(BM_FlingFrameMailbox)->Unit(benchmark::kMicrosecond);

}  // namespace
