// The shop and the pets: props, mint and hearts, diamonds paid for, pets bought, raised and placed.
#include "Game.h"
#include "Replies.h"
#include "Request.h"

#include <climits>

namespace quillet::server {

// One number line covers three kinds of goods: -1 raises the bullet grade, 1 up to the count of
// mintGoods buys mint with diamonds, and 101 upwards buys hearts. With three heart goods the range
// ends at 103, which lands on heartGoods[2]. The range still lets 0 and the gap below 101 through,
// so the last branch has to refuse them.
Game::Answer Game::buyProp(Ctx& c) {
  Session& s = c.session();
  const int64_t id = c.integer("propId", -1, 100 + static_cast<int64_t>(eco_.heartGoods.size()));
  const int64_t mintGoods = static_cast<int64_t>(eco_.mintGoods.size());
  if (id == -1) {
    const int grade = static_cast<int>(s.p.bulletGrade);
    if (grade >= eco_.bulletMaxGrade) refuse("子弹已经是最高等级了");
    // The entry at grade - 1 is the price of leaving that grade, so a player at grade 1 pays
    // bulletPrices[0]. The discounted price is cut to a whole number, not rounded: 99 at a factor
    // of 0.5 gives 49.5 and costs 49.
    const int price =
        static_cast<int>(static_cast<float>(eco_.bulletPrices[grade - 1]) * static_cast<float>(eco_.bulletDiscount));
    s.spend(s.p.mint, price, "薄荷不足");
    s.p.bulletGrade += 1;
  } else if (id >= 1 && id <= mintGoods) {
    const Good& g = eco_.mintGoods[id - 1];
    s.spend(s.p.diamonds, g.price, "钻石不足");
    s.p.mint += g.amount;
  } else if (id >= 101) {
    const Good& g = eco_.heartGoods[id - 101];
    s.spend(s.p.diamonds, g.price, "钻石不足");
    s.p.hearts += g.amount;
  } else {
    refuse("没有这件商品");
  }
  s.save();
  return later(c, [this](Session& s) { return envelope(1, 1, commonBlock(s)); });
}

// Credits diamonds for a paid order, at most once per order id. The parameters are checked before
// the player is looked up, and the order id is looked up before anything is credited.
Game::Answer Game::rechargeInfo(Ctx& c) {
  const std::string& openid = c.text("openid");
  const std::string& orderId = c.text("orderid");
  const std::string& type = c.text("type");
  if (type != "set") refuse("参数 type 错误");
  if (!validOrderId(orderId)) refuse("订单号无效");
  const int64_t product = c.integer("prop", 0, static_cast<int64_t>(eco_.diamondGoods.size()) - 1);
  if (!eco_.sandboxPayments) refuse("支付验证未配置，无法入账");
  // The open id is the uid, or the user name of an account, as the payment host knows it.
  int64_t uid = 0;
  // A number is taken as a uid first, so a user name made of digits alone is not searched for.
  // User names are unique only within a channel, so one name can match two players; such a name is
  // refused because it does not say whom to credit.
  if (!parseInt(openid, uid)) {
    auto found = c.tx->findByUsername(openid);
    if (found.size() != 1) refuse("用户不存在");
    uid = found.front();
  }
  Session& s = c.session(uid);
  // The order id decides whether this is a repeat. A repeat must name the same player and product,
  // or someone could be told that an order paid for something else.
  if (auto existing = c.tx->order(orderId)) {
    if (existing->uid != uid || existing->product != product) refuse("订单号已被使用");
    s.save();  // a repeated order: the same answer, paid once
    return later(c, [this](Session& s) { return envelope(7, 1, commonBlock(s)); });
  }
  const Good& g = eco_.diamondGoods[product];
  c.tx->insertOrder({orderId, uid, static_cast<int>(product), g.amount, c.now});
  s.p.diamonds += g.amount;
  // The week's recharge counts the price paid, while the balance above grows by the amount of
  // diamonds bought.
  s.p.weekRecharge += g.price;
  s.save();
  return later(c, [this](Session& s) { return envelope(7, 1, commonBlock(s)); });
}

// Type 1 buys a pet, type 2 raises one a level and type 3 opens the next site. Type 3 concerns no
// pet, so its petId range shrinks to 0 alone; the other two use petId - 1 as an index into the pet
// definitions.
Game::Answer Game::buyPetInfo(Ctx& c) {
  Session& s = c.session();
  const int64_t type = c.integer("type", 1, 3);
  const int64_t petId = c.integer("petId", type == 3 ? 0 : 1, type == 3 ? 0 : static_cast<int64_t>(eco_.pets.size()));
  if (type == 1) {
    if (s.pet(static_cast<int>(petId))) refuse("已经拥有这只喵宠了");
    const PetDef& d = eco_.pets[petId - 1];
    if (static_cast<int>(s.ownedPets().size()) < d.needPets) refuse("拥有" + num(d.needPets) + "只喵宠才能购买");
    if (d.priceType == 2)
      s.spend(s.p.mint, d.price, "薄荷不足");
    else
      s.spend(s.p.diamonds, d.price, "钻石不足");
    // A new pet starts at level 1 on site 0, which petJoin treats as the bench. It goes into both
    // the table and the session's list, so the answer built from the session shows it too.
    PetRecord pet{static_cast<int>(petId), 1, 0};
    c.tx->savePet(s.p.uid, pet);
    s.ownedPets().push_back(pet);
  } else if (type == 2) {
    PetRecord* pet = s.pet(static_cast<int>(petId));
    if (!pet) refuse("还没有这只喵宠");
    const PetDef& d = eco_.pets[petId - 1];
    if (pet->level >= d.maxLevel) refuse("喵宠已经是最高等级了");
    // The price grows by one step per level already gained: with a base of 100 and a step of 50,
    // leaving level 3 costs 100 + 50 * 2 = 200.
    s.spend(s.p.mint, d.upgradeBase + d.upgradeStep * (pet->level - 1), "薄荷不足");
    pet->level += 1;
    c.tx->savePet(s.p.uid, *pet);
  } else {
    if (s.p.openSites >= 4) refuse("所有位置都已开启");
    // The count of open sites is also the index of the next price: with one site open,
    // sitePrices[1] pays for the second. The limit of four above matches the sites petJoin
    // accepts.
    s.spend(s.p.diamonds, eco_.sitePrices[s.p.openSites], "钻石不足");
    s.p.openSites += 1;
  }
  s.save();
  return later(c, [this, type](Session& s) {
    const std::string extra = petData(s, true);
    return envelope(12, 1, num(type == 1 ? 1 : type == 2 ? 2 : 3), &extra);
  });
}

// Puts an owned pet on an open site, changing places with whoever stands there, then closes gaps
// in the numbering. The checks all come before the first change to a pet.
Game::Answer Game::petJoin(Ctx& c) {
  Session& s = c.session();
  const int64_t petId = c.integer("petId", 1, static_cast<int64_t>(eco_.pets.size()));
  const int64_t site = c.integer("site", 1, 4);
  const std::string& change = c.text("changePetId");
  PetRecord* pet = s.pet(static_cast<int>(petId));
  if (!pet) refuse("还没有这只喵宠");
  if (site > s.p.openSites) refuse("这个位置还没有开启");
  PetRecord* occupant = nullptr;
  for (auto& p : s.ownedPets())
    if (p.site == site) occupant = &p;
  // The client names the pet it saw on the site; a stale view is refused instead of guessed at.
  if (change.empty()) {
    // An empty changePetId means the client saw the site free. Finding the moving pet itself there
    // is no conflict, and the move below then changes nothing.
    if (occupant && occupant != pet) refuse("这个位置已经有喵宠了，请刷新后再试");
  } else {
    int64_t changeId = 0;
    if (!parseInt(change, changeId)) refuse("参数 changePetId 格式错误");
    if (!occupant || occupant->petId != changeId) refuse("位置信息已过期，请刷新后再试");
  }
  if (pet->site != site) {
    // The occupant must take the old site before the pet's own is overwritten. If pet A moves from
    // site 1 to site 2, B goes from 2 to 1; if A came from the bench, B gets 0.
    if (occupant) occupant->site = pet->site;  // swap, or back to the bench
    pet->site = static_cast<int>(site);
  }
  // Sites stay filled from site 1 up, so the k-th pet in site order stands on site k.
  std::vector<PetRecord*> deployed;
  for (auto& p : s.ownedPets())
    if (p.site > 0) deployed.push_back(&p);
  std::sort(deployed.begin(), deployed.end(), [](const PetRecord* a, const PetRecord* b) { return a->site < b->site; });
  // A pet sent from the bench to site 3 while only site 1 is filled ends up on site 2, so the
  // final site can differ from the one requested.
  for (size_t k = 0; k < deployed.size(); ++k) deployed[k]->site = static_cast<int>(k + 1);
  // The swap and the renumbering can touch pets other than the one named, so the whole list is
  // written back.
  for (const auto& p : s.ownedPets()) c.tx->savePet(s.p.uid, p);
  s.save();
  return later(c, [this](Session& s) { return envelope(13, 1, petData(s, false)); });
}

}  // namespace quillet::server
