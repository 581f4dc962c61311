/*
 * Prepares once, at construction, the reply texts that depend on the economy alone, and sends each
 * request to the method that answers its path. The constructor turns eco_ into these member texts,
 * validate looks for characters that would break them, and seed puts the computer-made rivals into
 * the storage; all three come before the first request. After that handle looks the path up in the
 * route table and gives the route to run. The same table supplies the list of paths, so the two
 * cannot differ.
 */
#include "Game.h"

#include "Png.h"
#include "Replies.h"
#include "Request.h"

#include <cctype>
#include <climits>
#include <iostream>

namespace quillet::server {

// Members are initialised in the order Game.h declares them, so wheelPrizes_ can read its weights
// from eco_, which already owns the economy. A randomSeed of 0 draws a seed from the system; any
// other value makes the rolls repeatable.
Game::Game(Economy economy, std::unique_ptr<Storage> storage, std::string scoreKey, unsigned long long randomSeed)
    : eco_(std::move(economy)),
      storage_(std::move(storage)),
      scoreKey_(scoreKey),
      rng_(randomSeed ? randomSeed : std::random_device{}()),
      wheelPrizes_(eco_.wheelWeights.begin(), eco_.wheelWeights.end()) {
  // The count comes first, then an entry per good: {1, 60, 6} and {2, 300, 30} give
  // "2%1$60$6%2$300$30", and an empty list gives "0".
  auto goods = [](const std::vector<Good>& list) {
    std::string s = num(static_cast<int64_t>(list.size()));
    for (const auto& g : list) s += "%" + num(g.id) + "$" + num(g.amount) + "$" + num(g.price);
    return s;
  };
  std::string dailySign;
  for (size_t i = 0; i < eco_.dailySign.size(); ++i) dailySign += (i ? "%" : "") + num(eco_.dailySign[i]);
  std::string taskRewards = num(static_cast<int64_t>(eco_.taskRewards.size()));
  for (const auto& t : eco_.taskRewards) taskRewards += "%" + num(t.target) + "$" + num(t.vitality) + "$" + num(t.mint);
  // Like dailySign, this text carries no count: '%' stands only between entries, so a reader has
  // to know how many to expect.
  std::string achievementData;
  for (size_t i = 0; i < eco_.achievements.size(); ++i)
    achievementData += (i ? "%" : "") + num(eco_.achievements[i].id) + "$" + num(eco_.achievements[i].amount);
  std::string prices = num(static_cast<int64_t>(eco_.diamondPrices.size()));
  for (int v : eco_.diamondPrices) prices += "%" + num(v);
  std::string props = num(static_cast<int64_t>(eco_.props.size()));
  for (const auto& p : eco_.props) props += "%" + num(p.type) + "$" + num(p.price) + "$" + num(p.unlock);
  staticBlock_ = "&dailySign=" + dailySign + "&taskJiangLi=" + taskRewards + "&achievementData=" + achievementData;
  staticBlock_ += "&zuanshiData=" + prices + "&jianglibeishu=" + num(eco_.rewardMultiplier);
  staticBlock_ += "&diamondList=" + goods(eco_.diamondGoods) + "&coinList=" + goods(eco_.mintGoods) +
                  "&thewList=" + goods(eco_.heartGoods) + "&propList=" + props;

  // A pet's id is its place in the economy's list plus one, so reordering the list changes which
  // pet an id means.
  for (size_t i = 0; i < eco_.pets.size(); ++i) {
    const PetDef& d = eco_.pets[i];
    const std::string id = num(static_cast<int64_t>(i + 1));
    // Values grow by one step per level above the first: attackBase 10 and attackStep 5 give 20 at
    // level 3. For an owned pet the price is that of the next upgrade, so upgradeBase 100 and
    // upgradeStep 50 give 200 at level 3, and 0 once maxLevel is reached.
    auto tail = [&](int level, bool owned) {
      int price = d.price;
      if (owned) price = level >= d.maxLevel ? 0 : d.upgradeBase + d.upgradeStep * (level - 1);
      return "$" + num(d.attackBase + d.attackStep * (level - 1)) + "$" + num(level) + "$" +
             num(owned ? 2 : d.priceType) + "$" + num(price) + "$" + num(d.skill) + "$" +
             decimal(d.skillBase + d.skillStep * (level - 1)) + "$" + d.name + "$" + num(d.maxLevel) + "$" +
             num(d.needPets);
    };
    // An unowned entry is complete, id included. The owned ones below start later, since what
    // precedes them differs between players.
    petUnowned_.push_back("%" + id + "$0$0" + tail(1, false));
    // Slot 0 stays empty so that the level itself is the index: maxLevel 10 makes 11 slots. At
    // least level 1 is written, even for a smaller maxLevel; an index above that range would read
    // past the vector.
    std::vector<std::string> levels(static_cast<size_t>(std::max(d.maxLevel, 1)) + 1);
    for (int level = 1; level <= std::max(d.maxLevel, 1); ++level) levels[level] = tail(level, true);
    petOwned_.push_back(std::move(levels));
  }
  siteText_ = "%0%";
  for (int i = 0; i < 4; ++i) siteText_ += (i ? "$" : "") + num(eco_.sitePrices[i]);

  // Slot 0 of buffText_ stays empty because weekdays run from 1 to 7. Only the "1" or "0" flag
  // differs between the days.
  for (int weekday = 1; weekday <= 7; ++weekday) {
    std::string& buffs = buffText_[weekday];
    buffs = num(static_cast<int64_t>(eco_.buffs.size()));
    for (const auto& b : eco_.buffs)
      buffs += "%" + num(b.type) + "$" + (buffActive(b, weekday) ? "1" : "0") + "$" + decimal(b.value);
  }
  for (int i = 0; i < 6; ++i) wheelText_ += (i ? "$" : "") + num(eco_.wheelContent[i]);
  wheelText_ += "%";
  for (int i = 0; i < 3; ++i) wheelText_ += (i ? "$" : "") + num(eco_.wheelProps[i]);
  disInfoText_ = decimal(eco_.bulletDiscount) + "%" + decimal(eco_.propDiscount);
  // Each entry ends in '$' so that the player's claim flag can be appended directly: id 3,
  // threshold 100 and rewards {1, 50}, {21, 2} give "3$100$1/50*21/2$".
  auto welfare = [](const std::vector<WelfareDef>& ladder) {
    std::vector<std::string> out;
    for (const auto& w : ladder) {
      std::string rewards;
      for (size_t k = 0; k < w.rewards.size(); ++k)
        rewards += (k ? "*" : "") + num(w.rewards[k].kind) + "/" + num(w.rewards[k].amount);
      out.push_back(num(w.id) + "$" + num(w.threshold) + "$" + rewards + "$");
    }
    return out;
  };
  rechargeWelfareText_ = welfare(eco_.rechargeWelfare);
  vigourWelfareText_ = welfare(eco_.vigourWelfare);
}

// Stops at the first bad text and names it in error, which may be null. The constructor joins
// texts such as pet names without escaping, so a separator inside one would shift the fields after
// it.
bool Game::validate(std::string* error) const {
  auto bad = [&](const std::string& what) {
    if (error) *error = "economy configuration: " + what + " holds a character the reply format reserves";
    return false;
  };
  for (const auto& p : eco_.pets)
    if (hasReserved(p.name)) return bad("pet name " + p.name);
  // The picture's list of reserved characters leaves out '/' and ':', so a path can pass; a "pic:"
  // prefix is cut off before the check.
  for (const auto& r : eco_.rivals)
    if (r.name.empty() || hasReserved(r.name) || hasReserved(r.city) ||
        hasReserved(r.img.substr(0, 4) == "pic:" ? r.img.substr(4) : r.img, "?&%$^*;=#@~"))
      return bad("rival " + r.name);
  // Kind 0 may hold ; = / # @ and ~, which the other kinds may not.
  for (const auto& a : eco_.announcements)
    if (hasReserved(a.content, a.kind == 0 ? "?&%$^*" : "?&%$^*;=/#@~")) return bad("an announcement");
  for (const auto& m : eco_.welcomeMails) {
    // For these two types the sender text may contain '*'.
    const bool activity = m.type == -2 || m.type == -3;
    if (hasReserved(m.senderText, activity ? "?&%$^;=#@~" : "?&%$^*;=#@~") || hasReserved(m.content))
      return bad("a welcome mail");
  }
  // A substring search finds an empty word in any text.
  for (const auto& w : eco_.bannedWords)
    if (w.empty()) return bad("an empty banned word");
  return true;
}

// The "rivals" entry marks a finished seeding, and its presence alone is tested, not the count it
// holds. It is set after the loop, so a run that throws earlier leaves no mark and the next start
// goes through the list again.
void Game::seed(int64_t now) {
  auto tx = storage_->begin(true);
  if (tx->meta("rivals")) return;
  std::vector<std::pair<int64_t, std::string>> found;  // rivals a seeding cut short made already
  for (size_t i = 0; i < eco_.rivals.size(); ++i) {
    const auto& r = eco_.rivals[i];
    PlayerRecord p;
    p.isBot = 1;
    p.channel = "rival";
    p.username = "rival-" + num(static_cast<int64_t>(i + 1));
    // In a database of several parts each part commits on its own: a seeding cut short is
    // finished by the next one.
    if (auto uid = tx->findAccount(p.channel, p.username)) {
      found.emplace_back(*uid, r.name);
      continue;
    }
    p.nickname = r.name;
    p.img = r.img;
    p.city = r.city;
    p.lng = r.lng;
    p.lat = r.lat;
    p.sex = r.sex;
    p.weekBestScore = r.weekScore;
    p.weekBestLevel = r.weekLevel;
    p.bestScore = r.bestScore;
    p.bestLevel = r.bestLevel;
    p.experience = r.experience;
    // A bestScore of 200000 gives a totalScore of 600000.
    p.totalScore = r.bestScore * 3;
    p.created = now;
    p.week = LLONG_MAX;  // rivals keep their scores: they never see a weekly reset
    // Rivals hold no balances, so the ledger stays empty for them.
    p.botPet = r.petId;
    p.botFriend = r.friendOfAll ? 1 : 0;
    tx->insertPlayer(p);
  }
  tx->setMeta("rivals", num(static_cast<int64_t>(eco_.rivals.size())));
  tx->commit();
  tx.reset();  // it holds the writers until it is gone
  // The cut might have come between a rival's row and his name, which may lie in another file:
  // the name is held for him again, so that no player can take it.
  for (const auto& [uid, name] : found) {
    // Only rivals found from an earlier run come here. A refused name is logged and seeding goes
    // on.
    if (storage_->reserveName(name, uid))
      storage_->settleNames(uid, {name});
    else
      std::cerr << "quillet-server: the rival " << uid << "'s name is held by another player\n";
  }
}

// Built on the first call and shared afterwards, in the sorted order of the map's keys.
const std::vector<std::string>& Game::paths() {
  static const std::vector<std::string> p = [] {
    std::vector<std::string> out;
    for (const auto& [path, route] : routes()) out.push_back(path);
    return out;
  }();
  return p;
}

// Each entry holds the reply's head number, whether the route writes, and its handler. Only
// getGiftMessage and getRank are marked as reading.
const std::map<std::string, Game::Route>& Game::routes() {
  static const std::map<std::string, Route> r = {
      {"/logic/login.php", {0, true, &Game::login}},
      {"/logic/buyProp.php", {1, true, &Game::buyProp}},
      {"/logic/getReward.php", {2, true, &Game::getReward}},
      {"/logic/getGiftMessage.php", {4, false, &Game::getGiftMessage}},
      {"/logic/getRank.php", {5, false, &Game::getRank}},
      {"/logic/editName.php", {6, true, &Game::editName}},
      {"/logic/rechargeInfo.php", {7, true, &Game::rechargeInfo}},
      {"/logic/sendGift.php", {9, true, &Game::sendGift}},
      {"/logic/updateCoordinate.php", {10, true, &Game::updateCoordinate}},
      {"/logic/buyPetInfo.php", {12, true, &Game::buyPetInfo}},
      {"/logic/petJoin.php", {13, true, &Game::petJoin}},
      {"/logic/endGame.php", {14, true, &Game::endGame}},
      {"/logic/startGame.php", {15, true, &Game::startGame}},
      {"/logic/thewReplay.php", {16, true, &Game::thewReplay}},
      {"/logic/turnTable.php", {17, true, &Game::turnTable}},
      {"/logic/scoreMultiplier.php", {20, true, &Game::scoreMultiplier}},
  };
  return r;
}

std::string Game::handle(const Request& request) {
  auto it = routes().find(request.path);
  if (it == routes().end()) return envelope(-1, 0, "error=未知的请求");
  return run(it->second, request);
}

// Pictures are drawn from their name, not looked up, so any well-formed name yields one. The
// shortest has 7 characters, such as "q_a.png"; between the prefix and ".png" only letters, digits
// and underscores pass, so "q_a.b.png" returns empty.
std::string Game::picture(const std::string& name) const {
  if (name.size() < 7 || name.size() > 64 || name.rfind("q_", 0) != 0 || name.substr(name.size() - 4) != ".png")
    return {};
  for (char ch : name.substr(0, name.size() - 4))
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_') return {};
  // Names such as "q_notice1.png" give 560 by 720 pixels, all others 128 by 128.
  const bool notice = name.rfind("q_notice", 0) == 0;
  return makePicture(name, notice ? 560 : 128, notice ? 720 : 128, !notice);
}

}  // namespace quillet::server
