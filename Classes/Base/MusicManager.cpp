/*
 * Turns effect numbers and the current scene into sound files and passes them to the audio engine.
 * Effects go through a table indexed by number, while the background track depends on the scene
 * and, during a round, on the hour and the round's state. The player's two switches are read from
 * the profile at the moment of each request, so a changed setting counts from the next call;
 * setBgMusic has to be called again to apply it to a track already playing.
 */
#include "Base/MusicManager.h"

#include <array>

#include "Base/GameUtils.h"
#include "Base/RoundLink.h"
#include "Base/SceneManager.h"
#include "data/UserManager.h"
#include "eng/AudioEngine.h"

namespace {

MusicManager* gMusic = nullptr;

// The position in this table is the effect number callers pass, so entries may not be reordered or
// removed. Entry 13 is empty because playOneEffect swaps that number for 14 to 16. The declared
// size must match the list: a slot left over would hold a null pointer, which effectFile cannot
// turn into a string.
const std::array<const char*, 54> kEffects = {
    "Music/OGG/bonurush.ogg",
    "Music/OGG/bunengxiaochu.ogg",
    "Music/OGG/caiseqiu.ogg",
    "Music/OGG/daojishi.ogg",
    "Music/OGG/daojishiup.ogg",
    "Music/OGG/daojishidown.ogg",
    "Music/OGG/gaibianqiu.ogg",
    "Music/OGG/zhadan.ogg",
    "Music/OGG/go.ogg",
    "Music/OGG/ready.ogg",
    "Music/OGG/guaiwuaida.ogg",
    "Music/OGG/guaiwudead.ogg",
    "Music/OGG/guaiwusiwanghuanhu.ogg",
    "",
    "Music/OGG/jiguang1.ogg",
    "Music/OGG/jiguang2.ogg",
    "Music/OGG/jiguang3.ogg",
    "Music/OGG/jinruchaojikuangbao.ogg",
    "Music/OGG/jinrukuangbao.ogg",
    "Music/OGG/pojilu.ogg",
    "Music/OGG/Quillet.ogg",
    "Music/OGG/shijiandao.ogg",
    "Music/OGG/shuzigundong.ogg",
    "Music/OGG/tishixiaochu.ogg",
    "Music/OGG/xiaochu1.ogg",
    "Music/OGG/xiaochu2.ogg",
    "Music/OGG/xiaochu3.ogg",
    "Music/OGG/xiaochu4.ogg",
    "Music/OGG/xiaochu5.ogg",
    "Music/OGG/xiaochu6.ogg",
    "Music/OGG/xiaochu7.ogg",
    "Music/OGG/xiaochu8.ogg",
    "Music/OGG/button.ogg",
    "Music/OGG/huodebohe.ogg",
    "Music/OGG/quxiaowupin.ogg",
    "Music/OGG/shengji.ogg",
    "Music/OGG/shengjizidan.ogg",
    "Music/OGG/shiyongaixin.ogg",
    "Music/OGG/xuanzhongwupin.ogg",
    "Music/OGG/kuangbaoxiaochu.ogg",
    "Music/OGG/erjiekuangbao.ogg",
    "Music/OGG/gaizhang.ogg",
    "Music/OGG/zhuanpan.ogg",
    "Music/OGG/zhuanpandi.ogg",
    "Music/OGG/zhuanpanzing.ogg",
    "Music/OGG/ComboUp1.ogg",
    "Music/OGG/jidafangkuai.ogg",
    "Music/OGG/kaishibutton.ogg",
    "Music/OGG/closebutton.ogg",
    "Music/OGG/jinrujiesuan.ogg",
    "Music/OGG/bosscom.ogg",
    "Music/OGG/bosscoming.ogg",
    "Music/OGG/pet_diaoluo.ogg",
    "Music/OGG/pet_shengji.ogg",
};

constexpr const char* kMainMenuTrack = "Music/zembamainmenu.ogg";
// The round's tracks by part of the day: plain, frenzy, last ten seconds.
struct RoundTracks {
  const char* plain;
  const char* frenzy;
  const char* lastTen;
};
constexpr RoundTracks kDayTracks = {"Music/zembaday.ogg", "Music/dayjiasu2.ogg", "Music/dayjiasu1.ogg"};
constexpr RoundTracks kNightTracks = {"Music/zembanight.ogg", "Music/nightjiasu2.ogg", "Music/nightjiasu1.ogg"};
constexpr int kLastTenMillis = 10000;

// Through the profile, so a fresh device reads its defaults (both on) rather than an empty store.
bool musicOn() { return UserManager::shareManager()->getBackgroundMusic(); }
bool effectsOn() { return UserManager::shareManager()->getEffectMusic(); }

}  // namespace

MusicManager* MusicManager::sharedManager() {
  if (!gMusic) gMusic = new MusicManager();
  return gMusic;
}

void MusicManager::destroy() {
  delete gMusic;
  gMusic = nullptr;
}

std::string MusicManager::effectFile(int n) {
  // Numbers outside 0 to 53 give an empty name, which playOneEffect treats as nothing to play.
  if (n < 0 || n >= static_cast<int>(kEffects.size())) return {};
  return kEffects[static_cast<size_t>(n)];
}

const std::vector<int>& MusicManager::preloadedEffects() {
  // Only decides what is loaded early. Numbers left out, such as 4 or 20, can still be played,
  // since playOneEffect does not consult this list.
  static const std::vector<int> list = {0,  1,  2,  3,  6,  8,  10, 17, 18, 19, 9,  21, 22, 23, 24,
                                        25, 26, 27, 28, 29, 30, 31, 32, 47, 48, 33, 34, 35, 36, 37,
                                        38, 49, 45, 46, 39, 42, 43, 44, 50, 51, 14, 15, 16, 7,  40};
  return list;
}

const std::vector<std::string>& MusicManager::preloadedTracks() {
  static const std::vector<std::string> list = {
      "Music/dayjiasu1.ogg", "Music/dayjiasu2.ogg",     "Music/nightjiasu1.ogg", "Music/nightjiasu2.ogg",
      "Music/zembaday.ogg",  "Music/zembamainmenu.ogg", "Music/zembanight.ogg"};
  return list;
}

void MusicManager::preloadAll() {
  auto* audio = eng::AudioEngine::getInstance();
  for (auto& t : preloadedTracks()) audio->preloadBackgroundMusic(t);
  for (int n : preloadedEffects()) audio->preloadEffect(effectFile(n));
  audio->preloadEffect("Music/MP3/pet_diaoluo.ogg");
  audio->preloadEffect("Music/MP3/pet_shengji.ogg");
}

void MusicManager::playOneEffect(int n) {
  if (!effectsOn()) return;
  // Has to happen before the file lookup, as entry 13 has no file. A random 2, for example, gives
  // 16, the third laser.
  if (n == 13) n = 14 + getRandNums(3);
  std::string file = effectFile(n);
  if (file.empty()) return;
  unsigned handle = eng::AudioEngine::getInstance()->playEffect(file);
  // Only the latest handle is kept, so stopEffect reaches the most recent start of effect 22 and
  // no other effect.
  if (n == 22) rollingHandle_ = handle;
}

void MusicManager::stopEffect() {
  // Zero means nothing to stop; resetting it below makes a second call harmless.
  if (rollingHandle_) eng::AudioEngine::getInstance()->stopEffect(rollingHandle_);
  rollingHandle_ = 0;
}

void MusicManager::setBgMusic() {
  auto* audio = eng::AudioEngine::getInstance();
  if (!musicOn()) {
    audio->stopBackgroundMusic();
    return;
  }
  int scene = SceneManager::sharedManager()->getCurrentScene();
  // Both scenes ask for the same track. A scene number not handled here leaves the current music
  // as it is.
  if (scene == SCENE_LOADING || scene == SCENE_MAINMENU) {
    audio->playBackgroundMusic(kMainMenuTrack, true);
  } else if (scene == SCENE_GAME) {
    audio->playBackgroundMusic(roundTrack(getHourTime(), SceneManager::sharedManager()->getRoundLink()), true);
  }
}

std::string MusicManager::roundTrack(int hour, const RoundLink* round) {
  const RoundTracks& tracks = isDayHour(hour) ? kDayTracks : kNightTracks;
  bool frenzy = round && round->getIsCrazyIng();
  int left = round ? round->getCurrentCutTime() : 0;
  if (frenzy) return tracks.frenzy;
  // At hour 20 with 8000 ms left this gives the night lastTen track, unless frenzy has already
  // returned its own. Zero is excluded because it also stands for having no round.
  if (left > 0 && left <= kLastTenMillis) return tracks.lastTen;
  return tracks.plain;
}

void MusicManager::stopAllMusic() {
  auto* audio = eng::AudioEngine::getInstance();
  // Music is only paused, so resumeAllMusic can continue it; effects are stopped and do not come
  // back.
  if (musicOn()) audio->pauseBackgroundMusic();
  if (effectsOn()) audio->stopAllEffects();
}

void MusicManager::resumeAllMusic() {
  if (musicOn()) eng::AudioEngine::getInstance()->resumeBackgroundMusic();
}
