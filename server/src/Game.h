#pragma once
// The game rules of the server: one method per request path, each running in one storage
// transaction and answering in the client's reply envelope. The requests live by family in
// *Requests.cpp, the pieces of their replies in Replies.cpp, and how their rules are run (placed,
// run again, settled) in RequestRunner.cpp.
#include "Economy.h"
#include "ScoreCheck.h"
#include "Storage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace quillet::server {

using Params = std::multimap<std::string, std::string>;

struct Request {
  std::string path;
  const Params* params = nullptr;
  std::string host;  // "host:port" for the addresses of pictures we serve
  int64_t now = 0;   // seconds since the epoch
};

class Game {
 public:
  Game(Economy economy, std::unique_ptr<Storage> storage, std::string scoreKey, unsigned long long randomSeed = 0);

  // Fails with a message when the economy holds a text that would break the reply format.
  bool validate(std::string* error) const;
  // Adds the computer-made rivals once per database.
  void seed(int64_t now);

  // Every path the client uses; anything else is not ours.
  static const std::vector<std::string>& paths();
  // The reply body for a request of one of paths(); never throws.
  std::string handle(const Request& request);

  // A picture we serve under "/pic/NAME", or empty when there is none of that name.
  std::string picture(const std::string& name) const;

  // Reply envelope helpers, public for tests of the format.
  static std::string envelope(int head, int result, const std::string& content, const std::string* extra = nullptr);
  static std::string envelope(int head, int result, std::string&& content, const std::string* extra = nullptr);

 private:
  struct Ctx;
  struct Session;
  // What a request's rules return: writes the reply from what they loaded, after the commit.
  using Answer = std::function<std::string()>;
  using Handler = Answer (Game::*)(Ctx&);
  struct Route {
    int head;
    bool write;
    Handler handler;
  };
  static const std::map<std::string, Route>& routes();

  // Runs the rules of a route, and retries them where the storage asks for it (RequestRunner.cpp).
  std::string run(const Route& route, const Request& request);
  int placeRequest(Ctx& c, int64_t& namesOf, std::vector<std::string>& names);
  Answer login(Ctx&);
  Answer buyProp(Ctx&);
  Answer getReward(Ctx&);
  Answer getGiftMessage(Ctx&);
  Answer getRank(Ctx&);
  Answer editName(Ctx&);
  Answer rechargeInfo(Ctx&);
  Answer sendGift(Ctx&);
  Answer updateCoordinate(Ctx&);
  Answer buyPetInfo(Ctx&);
  Answer endGame(Ctx&);
  Answer startGame(Ctx&);
  Answer thewReplay(Ctx&);
  Answer turnTable(Ctx&);
  Answer scoreMultiplier(Ctx&);
  Answer petJoin(Ctx&);

  // The answer of a request whose player was loaded (Ctx::session): build writes the reply from
  // him once the change is committed.
  template <class Build>
  static Answer later(Ctx& c, Build build);
  static Answer ready(std::string reply);

  // Pieces of replies.
  std::string commonBlock(Session& s, const std::string& compensation = "0");
  // The lists of the common block are written straight into it.
  void userInfo(std::string& out, const Session& s) const;
  std::string petData(Session& s, bool withBalances);
  void petData(std::string& out, Session& s, bool withBalances);
  void taskList(std::string& out, Session& s);
  void achievementList(std::string& out, Session& s);
  std::string mailList(Session& s);
  void welfareList(std::string& out, Session& s, bool recharge);
  void announcementList(std::string& out, const Ctx& c) const;
  std::string rankingEntry(const Ctx& c, const PlayerRecord& p, int petId, bool giftSent) const;
  std::string imgAddress(const Ctx& c, const std::string& img) const;

  // Rules shared by several requests.
  std::vector<int> dailyTasks(int64_t uid, int64_t day) const;
  bool taskDone(const PlayerRecord& p, int type, int target) const;
  bool achievementReached(const PlayerRecord& p, int index) const;
  void pay(Session& s, const std::vector<RewardItem>& items);
  int propPrice(int type, int weekday) const;
  bool buffActive(const BuffDef& b, int weekday) const;
  int rollPrize();
  static int bestPet(const std::vector<PetRecord>& pets);

  Economy eco_;
  std::unique_ptr<Storage> storage_;
  ScoreKey scoreKey_;
  // Texts that change only with the economy, written once.
  std::string staticBlock_;                         // the catalogue pieces that are the same for every player
  std::vector<std::string> petUnowned_;             // a pet's whole entry while nobody owns it
  std::vector<std::vector<std::string>> petOwned_;  // by pet and level: the entry after its site
  std::string siteText_;                            // after the open-site count
  std::array<std::string, 8> buffText_;             // by weekday 1..7
  std::string wheelText_, disInfoText_;
  std::vector<std::string> rechargeWelfareText_, vigourWelfareText_;  // each entry up to its claim flag
  std::mutex rngMutex_;
  std::mt19937_64 rng_;
  std::discrete_distribution<int> wheelPrizes_;  // by the economy's weights, drawn under rngMutex_
};

}  // namespace quillet::server
