// The catalogue's share of a login reply: every key it reads, from a content the size of the one
// the server sends at login (shops, props, buffs, wheel, prices, sign-in, announcements,
// compensation, both welfare ladders, the round-end keys), next to the account and pet data it
// arrives with.
#include <benchmark/benchmark.h>

#include <string>

#include "AppHarness.h"
#include "Base/GameUtils.h"
#include "data/GameDataManager.h"

namespace {

std::string num(int v) { return std::to_string(v); }

std::string loginContent() {
  std::string c =
      "userInfo=10001%Mimi%http://127.0.0.1:8080/pic/head_10001.png%0%48211%1523400%35%12850%46%5%3%"
      "187%88210%17%152300%24%31%12%9%4%2%58%21%21*3*1$22*2*4$23*0*2$24*1*0$28*5*9$25*2*3$26*0*1$27*1*1%"
      "116.39*39.91*Beijing%1%14%60%73%41%402%918%87";
  c += "&newMessage=3&fristShare=1&bullentInfo=6$10$1800$20";
  // The pet data (15 pets, four sites) is as long as the rest together.
  c += "&petInfo=4%1$2$3$0";
  for (int p = 1; p <= 15; ++p)
    c += "%" + num(p) + "$" + num(p % 5) + "$" + num(500 * p) + "$" + num(20 * p) + "$1$" + num(p % 4);
  c += "&dailySign=100%200%1%300%2%500%10";
  c += "&taskJiangLi=27";
  for (int t = 1; t <= 27; ++t) c += "%" + num(t * 10) + "$" + num(t % 7 + 1) + "$" + num(t * 50);
  c += "&achievementData=1$500%2$10%3$1000%4$20%5$1500%6$30%7$2000%8$50";
  c += "&zuanshiData=8%6%6%5%8%5%3%1%10";
  c += "&jianglibeishu=2";
  c += "&diamondList=6%1$60$6%2$320$30%3$720$68%4$1280$118%5$3600$328%6$7200$648";
  c += "&coinList=5%1$1000$10%2$5500$50%3$12000$100%4$26000$200%5$70000$500";
  c += "&thewList=3%1$5$10%2$12$20%3$32$50";
  c += "&propList=8%21$500$1%22$800$3%23$900$5%24$600$2%25$1200$8%26$1500$10%27$1500$12%28$2000$15";
  c += "&taskList=6%501$10$0%502$16$1%503$12$0%504$24$0%505$1$1%506$-1$0";
  c += "&achievementList=8%1$0%2$0%3$1%4$0%5$0%6$0%7$0%8$0";
  c += "&bullentin=3*0$1$$Welcome to the cats' summer festival: double mint all weekend long, and a new pet in the "
       "shop.^1$2$$http://127.0.0.1:8080/pic/notice_summer.png^0$3$$Maintenance on Tuesday from 02:00 to 04:00.";
  c += "&buffInfo=3%1$1$0.1%2$0$0.2%3$1$0.8";
  c += "&turntableInfo=1%1%100$2$3000$1$20$5%21$23$25";
  c += "&disInfo=0.9%0.8";
  c += "&timeOutMessage=3%9001$0$r*1/20*2/5000*21/2*23/1*3/5$-2$0%9002$0$$1$30%9003$0$$-1$2";
  c += "&reChargeWelfareInfo=1$60$1/10*2/5000$1%2$300$1/30*21/3*22/3$0%3$680$1/80*25/5*28/2$0%4$1280$1/150*3/20$0"
       "%5$3280$1/400*27/10*26/10$0%6$6480$1/900*2/200000$0";
  c += "&vigourWelfareInfo=1$10$2/2000$1%2$30$2/6000*3/2$1%3$60$21/2*23/2$0%4$100$1/20$0%5$200$1/50*28/3$0";
  c += "&trunType=1%3%5&levelUp=1%7%13&newLevel=2%5*10%20";
  return c;
}

// What the server layer hands the catalogue from one reply, key by key.
void parseCatalogue(GameDataManager* gdm, const std::string& content) {
  auto value = [&content](const char* key) { return GetStrByValue(content, key, '&'); };
  gdm->setDailySignInfo(value("dailySign"));
  gdm->setFrameZuanShiInfo(value("zuanshiData"));
  gdm->setJiangliBeishu(value("jianglibeishu"));
  gdm->freshGameData(content);
  gdm->setTurnInfo(value("trunType"));
  gdm->setUpLevel(value("levelUp"));
  gdm->setmonster(value("newLevel"));
}

void BM_CatalogueLoginReply(benchmark::State& state) {
  AppHarness::Options o;
  o.launch = false;
  AppHarness app(o);
  const std::string content = loginContent();
  GameDataManager* gdm = GameDataManager::sharedManager();
  for (auto _ : state) {
    // Every login takes its announcements again.
    gdm->loadingAgin();
    parseCatalogue(gdm, content);
    benchmark::DoNotOptimize(gdm->getWelfareInfo(WELFARE_VIGOUR).size());
  }
  if (gdm->getGoodsInfo(GOODS_DIAMOND).size() != 6 || gdm->getProsList().size() != 8 ||
      gdm->getActivityInfo().mint != 5000 || !gdm->IsHaveAnnouncement() ||
      gdm->getWelfareInfo(WELFARE_RECHARGE).size() != 6)
    state.SkipWithError("the login content did not parse as expected");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(content.size()));
  state.counters["content_bytes"] = static_cast<double>(content.size());
}
BENCHMARK(BM_CatalogueLoginReply);

// The worst a hostile reply can make one key cost: a count past the split table over 100000
// separators.
void BM_CatalogueHostileCountedList(benchmark::State& state) {
  AppHarness::Options o;
  o.launch = false;
  AppHarness app(o);
  const std::string text = "2147483647" + std::string(100000, '%');
  GameDataManager* gdm = GameDataManager::sharedManager();
  for (auto _ : state) {
    gdm->setProsInf(text);
    benchmark::DoNotOptimize(gdm->getProsList().size());
  }
}
BENCHMARK(BM_CatalogueHostileCountedList)->Unit(benchmark::kMillisecond);

}  // namespace
