/*
 * Shows the player's mail in a box that slides in, and claims the rewards attached to it singly or
 * all at once. showEmailBox() requests the mail after the slide; the kEmailFresh post then makes
 * buildTable() read the list from GameDataManager and put a new EmailView in place of the old one.
 * Both ways of claiming note the reward in GameDataManager, set the view's waiting flag and send
 * HTTP_GETREWARD. The flag holds back further claims until the list is rebuilt or unwait() lifts
 * it.
 */
#include "social/Emailbox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Actions.h"
#include "eng/Label.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "net/HttpManager.h"
#include "social/CellLayout.h"
#include "ui/FrameTypes.h"
#include "ui/STBButton.h"

namespace {

constexpr const char* kSheet = "plistR_12.plist";
constexpr uint8_t kDimOpacity = 140;
constexpr int kSoundButton = 32;
constexpr int kSoundClose = 48;
const eng::Color3B kTitleColour{49, 78, 11};
const eng::Color3B kBodyColour{124, 75, 0};
// The amount beside the button: dark enough to read on the cell's light plate.
const eng::Color3B kAmountColour{150, 60, 20};

// Where the parts of a cell stand, from its lower left corner.
const eng::Vec2 kBackingAt{300, 60}, kLineAt{300, 2}, kHeadAt{70, 60};
const eng::Vec2 kTitleAt{135, 88}, kBodyAt{135, 44}, kMessageAt{135, 60}, kButtonAt{520, 58};
const eng::Vec2 kCurrencyAt{492, 103}, kAmountAt{510, 103};
// Texts start at x = 135, so a body ends by 455, short of the button at 520.
constexpr float kBodyWidth = 320;

void post(const char* name, const eng::NotificationPayload& payload = eng::NotificationPayload(std::string())) {
  eng::NotificationCenter::getInstance()->postNotification(name, payload);
}

// atoi gives 0 for an empty text or one that does not start with a number, so such an amount
// counts as none.
int number(const std::string& text) { return std::atoi(text.c_str()); }

// The game's own texts converted once: a long mailbox would convert the same few words per mail.
const std::string& gameText(const char* gbk) {
  // The key is the pointer, not the characters, so this is for string literals only: a buffer
  // filled anew at the same address would get the old text back. The returned reference stays
  // valid because a std::map does not move its entries when it grows.
  static std::map<const char*, std::string> converted;
  auto it = converted.find(gbk);
  if (it == converted.end()) it = converted.emplace(gbk, a2u(gbk)).first;
  return it->second;
}

LABEL label(std::string text, int size, eng::Color3B colour, eng::Vec2 anchor = {0, 0.5f}) {
  LABEL l;
  l.text = std::move(text);
  l.size = size;
  l.anchor = anchor;
  l.colour = colour;
  return l;
}

LABEL body(std::string text) {
  LABEL l = label(std::move(text), 24, kBodyColour);
  l.boxed = true;
  l.box = {kBodyWidth, 0};
  l.alignment = 0;
  return l;
}

// How answering a message of `kind` is recorded for the reply's frame.
struct Answer {
  int frameKind;
  int amount;
  bool buff;
};

// Activity mails carry an amount of 0 because their rewards travel as a whole bundle through
// addActivity(). Only kind -1 sets buff, which makes answer() send type=5 instead of type=1.
Answer answerOf(const EmailInfo& mail) {
  switch (mail.mailType) {
    case -3: return {FRAME_LOGINMAIL, 0, false};
    case -2: return {FRAME_ACTIVEMAIL, 0, false};
    case -1: return {FRAME_NONE, 0, true};
    case 1: return {FRAME_CRYTAL, number(mail.mailContent), false};
    case 2: return {FRAME_MINT, number(mail.mailContent), false};
    case 3: return {FRAME_LOVEHEART, number(mail.mailContent), false};
    default: return {FRAME_NONE, 0, false};
  }
}

}  // namespace

// --- readings --------------------------------------------------------------------------------

ACTIVITY Emailbox::parseBundle(const std::string& rewardList) {
  // Piece 0, whatever stands before the first '*', is skipped, and the first empty piece ends the
  // reading. Each piece is kind/amount: "2/50" sets mint to 50.
  ACTIVITY bundle;
  const int pieces = GetCount(rewardList, '*');
  for (int i = 1; i < pieces; ++i) {
    const std::string piece = GetStrByIndex(rewardList, i, '*');
    if (piece.empty()) break;
    const int kind = number(GetStrByIndex(piece, 0, '/'));
    const int amount = number(GetStrByIndex(piece, 1, '/'));
    switch (kind) {
      case 1: bundle.crystal = amount; break;
      case 2: bundle.mint = amount; break;
      case 3: bundle.heart = amount; break;
      // For kind -1 the second number is no amount but picks which of the three markers is set.
      case -1:
        if (amount == 1) bundle.marker1 = 1;
        if (amount == 2) bundle.marker2 = 1;
        if (amount == 3) bundle.marker3 = 1;
        break;
      default:
        // Props add up where the kinds above overwrite: two pieces of one prop with 2 and 3 give
        // 5, while two mint pieces leave the later amount. A kind for which prop() gives null is
        // passed over.
        if (int* prop = bundle.prop(kind)) *prop += amount;
        break;
    }
  }
  return bundle;
}

// For the activity kinds -2 and -3 mailContent works as a flag, and 0 means nothing can be
// claimed; their rewards are listed in senderText. For kinds 1 to 3 the same field is the amount.
bool Emailbox::isClaimable(const EmailInfo& mail) {
  switch (mail.mailType) {
    case 0:
    case 4:
    case 5: return false;
    case -2:
    case -3: return number(mail.mailContent) != 0;
    default: return true;
  }
}

// The first claimable mail writes the whole query and later ones only append their ids: uid 7 with
// mails 11 and 12 gives "uid=7&type=1&messageId=11;12". With nothing claimable the result is
// empty.
std::string Emailbox::claimAllQuery(int uid, const std::vector<EmailInfo>& mails) {
  std::string query;
  for (const EmailInfo& mail : mails) {
    if (!isClaimable(mail)) continue;
    if (query.empty())
      query = HttpManager::formatQuery("uid=%d&type=1&messageId=%d", {uid, mail.messageId});
    else
      query += ";" + std::to_string(mail.messageId);
  }
  return query;
}

std::string Emailbox::buffText(const EmailInfo& mail) {
  const double value = std::atof(mail.senderText.c_str());
  char tail[32];
  switch (number(mail.mailContent)) {
    case 1:
      std::snprintf(tail, sizeof tail, "%d%%", static_cast<int>(value * 100));
      return gameText("恭喜你获得时间加成BUFF，当天游戏时间增加") + tail;
    case 2:
      std::snprintf(tail, sizeof tail, "%d%%", static_cast<int>(value * 100));
      return gameText("恭喜你获得攻击加成BUFF，当天子弹伤害提高") + tail;
    case 3:
      std::snprintf(tail, sizeof tail, "%d", static_cast<int>(value * 10));
      return gameText("恭喜你获得道具打折BUFF，当天道具价格打") + tail + gameText("折");
    default: return "";
  }
}

// Amounts of zero or less are left out, and two spaces part the rest: 50 mint and 2 of prop22 read
// "薄荷x50  闹钟x2". Markers are not listed, so a bundle of markers alone gives an empty text.
std::string Emailbox::bundleText(const ACTIVITY& bundle) {
  std::string text;
  auto add = [&text](const char* name, int amount) {
    if (amount <= 0) return;
    if (!text.empty()) text += "  ";
    text += gameText(name) + "x" + std::to_string(amount);
  };
  add("薄荷", bundle.mint);
  add("水晶", bundle.crystal);
  add("爱心", bundle.heart);
  add("彩球", bundle.prop21);
  add("闹钟", bundle.prop22);
  add("炸弹", bundle.prop23);
  add("变色球", bundle.prop24);
  add("超级子弹", bundle.prop25);
  add("加分", bundle.prop26);
  add("连击", bundle.prop27);
  add("疯狂", bundle.prop28);
  return text;
}

// --- the list ---------------------------------------------------------------------------------

void EmailView::setMails(std::vector<EmailInfo> mails, std::vector<ACTIVITY> bundles) {
  // mails_ runs in step with the cells, one per index. bundles_ is shorter, holding one entry per
  // claimable activity mail in the same order, and answer() relies on that order.
  mails_ = std::move(mails);
  bundles_ = std::move(bundles);
}

eng::TableViewCellPtr EmailView::tableCellAtIndex(eng::TableView* table, int idx) {
  eng::TableViewCellPtr cell = ZembaTableview::tableCellAtIndex(table, idx);
  // Checking labels_ alone is enough for the other lists too, because buildTable() adds one entry
  // per mail to each of them, even an empty one.
  if (cell && idx >= 0 && idx < static_cast<int>(labels_.size()))
    relayoutCell(*cell, picturePositions_[idx], labels_[idx], labelPositions_[idx], buttonPositions_[idx]);
  return cell;
}

// Walks from the cell through the button group and its menu to the button. The menu and the button
// carry the same tag, each under its own parent. Any missing step gives null, as does a mail
// without a button.
eng::MenuItem* EmailView::buttonOfCell(int index) const {
  eng::TableView* table = getTable();
  eng::TableViewCell* cell = table ? table->cellAtIndex(index) : nullptr;
  eng::Node* group = cell ? cell->getChildByTag(kButtonGroupTag) : nullptr;
  eng::Node* menu = group ? group->getChildByTag(kFirstButtonTag) : nullptr;
  return menu ? menu->getChildByTag<eng::MenuItem>(kFirstButtonTag) : nullptr;
}

void EmailView::menuAllCallback(eng::MenuItem* button) {
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  // The index is taken from the cell that holds the button at the time of the press, so it names
  // the mail shown there now.
  eng::TableViewCell* cell = cellOfButton(button);
  if (cell) answer(cell->getIdx());
}

bool EmailView::answer(int index) {
  // The waiting check comes before anything is written: a second press during a request neither
  // adds a bundle again nor changes what the first reply will show.
  if (waiting_ || index < 0 || index >= static_cast<int>(mails_.size())) return false;
  const EmailInfo& mail = mails_[static_cast<size_t>(index)];
  if (mail.mailType < -3 || mail.mailType > 5) return false;
  auto* data = GameDataManager::sharedManager();
  const Answer a = answerOf(mail);
  // Only activity mails have to be claimable. A plain message of kind 0 goes on and is answered
  // with FRAME_NONE and an amount of 0.
  if (Emailbox::isActivityMail(mail)) {
    if (!Emailbox::isClaimable(mail)) return false;
    // Bundles are kept for the claimable activity mails only, so the ones before this mail that
    // are claimable give its own bundle's place: the rewards shown are the mail's own.
    size_t n = 0;
    // With a claimable activity mail at 0, one that cannot be claimed at 1, a mint gift at 2 and a
    // claimable activity mail at 3, answering 3 counts n = 1 and takes bundles_[1].
    for (int i = 0; i < index; ++i)
      if (Emailbox::isActivityMail(mails_[static_cast<size_t>(i)]) &&
          Emailbox::isClaimable(mails_[static_cast<size_t>(i)]))
        ++n;
    // If no bundle stands at that place, the mail's own reward list is parsed again.
    data->addActivity(n < bundles_.size() ? bundles_[n] : Emailbox::parseBundle(mail.senderText));
  }
  data->setLingQuFrameType(a.frameKind);
  data->setLingQuRewardType(REWARD_SHARE);
  data->setLingQuNum(a.amount);
  const int uid = UserManager::shareManager()->getUid();
  const char* format = a.buff ? "uid=%d&type=5&messageId=%d" : "uid=%d&type=1&messageId=%d";
  // Set before sending, so the view already counts as waiting however soon the answer comes.
  waiting_ = true;
  HttpManager::getInstance()->HttpSendData(HTTP_GETREWARD, HttpManager::formatQuery(format, {uid, mail.messageId}));
  return true;
}

// --- the box ----------------------------------------------------------------------------------

bool Emailbox::init() {
  if (!eng::Layer::init()) return false;
  eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
  const eng::Rect vis = VisibleRect::getVisibleRect();
  const eng::Vec2 c = VisibleRect::center();
  // Reaches 1000 above and below the screen, so the dimming still covers it while the box is that
  // far from its place.
  auto dim = eng::LayerColor::create({0, 0, 0, kDimOpacity}, vis.size.width, vis.size.height + 2000);
  dim->setPosition(vis.origin.x, vis.origin.y - 1000);
  addChild(dim, 0, kTagDim);

  auto frame = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  frame->setPreferredSize({679, 1025});
  frame->setPosition(c);
  addChild(frame, 1, kTagFrame);
  auto inner = eng::Scale9Sprite::createWithSpriteFrameName("jiugong3.png");
  inner->setPreferredSize({644, 750});
  inner->setPosition(c.x, c.y + 5);
  addChild(inner, 2);
  auto sign = eng::Sprite::createWithSpriteFrameName("w_sjx.png");
  sign->setPosition(c.x, c.y + 512);
  addChild(sign, 3);
  auto notice = eng::Label::create(gameText("未读邮件7天后自动清理"), heitiFont(), 24);
  notice->setColor(kBodyColour);
  notice->setPosition(c.x, c.y + 415);
  addChild(notice, 3, kTagNotice);

  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  menu_ = menu.get();
  auto press = [this](STBButton* b) { menuCallback(b); };
  auto all = STBButton::create("h_allget_off.png", "h_allget_off.png", {c.x, c.y - 445}, press);
  // Stays hidden until buildTable() meets an activity mail that can be claimed.
  all->setVisible(false);
  menu->addChild(all, 0, kTagAllGet);
  auto close = STBButton::create("h_lucky_gb.png", "h_lucky_gb.png", {c.x + 310, c.y + 485}, press);
  menu->addChild(close, 0, kTagClose);
  addChild(menu, 5, kTagMenu);

  auto* nc = eng::NotificationCenter::getInstance();
  nc->addObserver(this, Notify::kEmailFresh, [this](const eng::NotificationPayload& p) { changeGameNum(p); });
  // The box also hears its own kMainLayerShielded posts; unwait() returns at once for those that
  // carry 0.
  nc->addObserver(this, Notify::kMainLayerShielded, [this](const eng::NotificationPayload& p) { unwait(p); });
  return true;
}

// menuCloseCallback() has already removed the observers on the usual way out; here they go on any
// other, since their callbacks capture this. The sheet loaded in init() is released here.
Emailbox::~Emailbox() {
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
  if (auto* frames = eng::SpriteFrameCache::getInstance()) frames->removeSpriteFramesFromFile(kSheet);
}

void Emailbox::showEmailBox() {
  const float y = getPosition().y;
  // The time follows the distance left, so the speed is the same from any starting height. A box
  // already above kRestY gets 0 instead of a negative time. The mail is asked for only when the
  // slide has ended.
  const float seconds = std::max(0.0f, (kRestY - y) / kSlideSpeed);
  runAction(eng::Sequence::create(
      {eng::MoveTo::create(seconds, {0, kRestY}), eng::CallFunc::create([this] { sendHttp(); })}));
}

void Emailbox::sendHttp() {
  HttpManager::getInstance()->HttpSendData(HTTP_GIFTMESSAGE,
                                           HttpManager::formatQuery("uid=%d", {UserManager::shareManager()->getUid()}));
}

void Emailbox::changeGameNum(const eng::NotificationPayload&) {
  // The board is shielded again before the list is rebuilt. The old view goes in buildTable(), and
  // its waiting flag with it.
  post(Notify::kMainLayerShielded, 0);
  buildTable();
}

void Emailbox::unwait(const eng::NotificationPayload& payload) {
  // The server layer gives touch back after a failed or refused request; the answered message
  // is still there and may be answered again. The board below stays shielded while the box is
  // open: the box does not take the touches that miss its buttons.
  if (!Notify::shieldFlag(payload)) return;
  // Posted from the scheduler rather than from inside the post being handled, so the shield goes
  // on after the other observers have heard that touch is back.
  scheduleOnce([](float) { post(Notify::kMainLayerShielded, 0); }, 0, "shield");
  EmailView* view = getView();
  if (!view || !view->isWaiting()) return;
  view->setWaiting(false);
  bool claimable = false;
  // The same test buildTable() uses, so a refused claim brings the button back just where the list
  // would have shown it. menuAllGetCallback() had hidden it.
  for (const EmailInfo& mail : view->getMails()) claimable = claimable || (isActivityMail(mail) && isClaimable(mail));
  if (STBButton* all = getButton(kTagAllGet)) all->setVisible(claimable);
}

void Emailbox::buildTable() {
  // The old nodes go first, because getView() finds the table by its tag and must not meet the
  // previous one.
  removeChildByTag(kTagTable);
  removeChildByTag(kTagEmptyPicture);
  const std::vector<EmailInfo> mails = GameDataManager::sharedManager()->getEmailInfo();
  const eng::Vec2 c = VisibleRect::center();
  STBButton* all = getButton(kTagAllGet);
  if (all) all->setVisible(false);
  // An empty mailbox shows the picture and still gets a view, with no cells, so getView() works
  // the same way afterwards.
  if (mails.empty()) {
    auto empty = eng::Sprite::createWithSpriteFrameName("x_NoEmailBox.png");
    empty->setPosition(c);
    addChild(empty, 3, kTagEmptyPicture);
  }

  ZembaTableview::PerCell<std::string> pictures, buttons, digits;
  ZembaTableview::PerCell<LABEL> labels;
  ZembaTableview::PerCell<eng::Vec2> picturePlaces, labelPlaces, buttonPlaces, digitPlaces;
  ZembaTableview::PerCell<int> carried;
  ZembaTableview::PerCell<LABELA> fonts;
  std::vector<ACTIVITY> bundles;
  for (const EmailInfo& mail : mails) {
    std::vector<std::string> pics = {"x_personBootom.png", "x_Line1.png", "x_systenHeads.png"};
    std::vector<eng::Vec2> picAt = {kBackingAt, kLineAt, kHeadAt};
    std::vector<LABEL> texts;
    std::vector<eng::Vec2> textAt;
    std::string button;
    switch (mail.mailType) {
      case 0:
        texts = {body(mail.senderText)};
        textAt = {kMessageAt};
        button = "w_confirm2.png";
        break;
      case 1:
      case 2:
      case 3: {
        static const char* const kUnits[] = {"个水晶", "个薄荷", "个爱心"};
        static const char* const kIcons[] = {"w_littlecrytalIcon.png", "x_mintLittle.png", "h_littleHeart.png"};
        // Kinds 1, 2 and 3 become 0, 1 and 2, so both arrays must keep the order crystal, mint,
        // heart.
        const size_t k = static_cast<size_t>(mail.mailType - 1);
        // senderText changes its role here: from a player it is the name in the title, and with
        // sender id 0 it is the message itself under the title "系统". A player's gift of 20 mint
        // reads "赠送了你20个薄荷".
        if (mail.senderId != 0)
          texts = {label(mail.senderText, 35, kTitleColour),
                   body(gameText("赠送了你") + mail.mailContent + gameText(kUnits[k]))};
        else
          texts = {label(gameText("系统"), 35, kTitleColour), body(mail.senderText)};
        texts.push_back(label(mail.mailContent, 24, kAmountColour));
        textAt = {kTitleAt, kBodyAt, kAmountAt};
        pics.push_back(kIcons[k]);
        picAt.push_back(kCurrencyAt);
        button = "w_lq.png";
        break;
      }
      case -1:
        texts = {body(buffText(mail))};
        textAt = {kMessageAt};
        button = "w_confirm2.png";
        break;
      case -2:
      case -3: {
        const bool claimable = isClaimable(mail);
        std::string line;
        if (claimable) {
          // Only claimable mails add a bundle, in list order; answer() counts on this. The other
          // branch parses just for the text and keeps nothing.
          bundles.push_back(parseBundle(mail.senderText));
          line = bundleText(bundles.back());
          if (all) all->setVisible(true);
        } else {
          line = bundleText(parseBundle(mail.senderText));
        }
        texts = {label(gameText(mail.mailType == -3 ? "登录奖励" : "活动奖励"), 35, kTitleColour), body(line)};
        textAt = {kTitleAt, kBodyAt};
        button = claimable ? "h_get_email_activity.png" : "h_get_email_activity1.png";
        break;
      }
      default:
        // Kinds 4 and 5 carry nothing to show or answer; kinds the client does not know either.
        break;
    }
    pictures.push_back(std::move(pics));
    picturePlaces.push_back(std::move(picAt));
    labels.push_back(std::move(texts));
    labelPlaces.push_back(std::move(textAt));
    // One button takes two picture names and one position. A mail without a button gets empty
    // lists, which keep the later mails at their own index.
    buttons.push_back(button.empty() ? std::vector<std::string>{} : std::vector<std::string>{button, button});
    buttonPlaces.push_back(button.empty() ? std::vector<eng::Vec2>{} : std::vector<eng::Vec2>{kButtonAt});
    digits.emplace_back();
    digitPlaces.emplace_back();
    fonts.emplace_back();
    carried.emplace_back();
  }

  auto view = EmailView::create();
  // The bundles are moved into the view, so they cannot be used here after this. Adding the view
  // under kTagTable below is what lets getView() find it.
  view->setMails(mails, std::move(bundles));
  view->initCell(pictures, labels, buttons, picturePlaces, labelPlaces, buttonPlaces, digits, carried, fonts,
                 digitPlaces, 1);
  view->initNum({kTableWidth, kTableHeight}, {c.x + 5, c.y + 5});
  addChild(view, 4, kTagTable);
}

// Null until the first list has been built, so callers have to check.
EmailView* Emailbox::getView() const { return dynamic_cast<EmailView*>(getChildByTag(kTagTable)); }

STBButton* Emailbox::getButton(int tag) const { return menu_ ? menu_->getChildByTag<STBButton>(tag) : nullptr; }

void Emailbox::menuCallback(STBButton* button) {
  if (!button) return;
  if (button->getTag() == kTagAllGet) menuAllGetCallback();
  if (button->getTag() == kTagClose) menuCloseCallback();
}

void Emailbox::menuAllGetCallback() {
  MusicManager::sharedManager()->playOneEffect(kSoundButton);
  EmailView* view = getView();
  // Returns while a claim is under way, whether it was for one mail or for all.
  if (view && view->isWaiting()) return;
  if (STBButton* all = getButton(kTagAllGet)) all->setVisible(false);
  auto* data = GameDataManager::sharedManager();
  data->setLingQuFrameType(FRAME_ALLREWARD);
  data->setLingQuRewardType(REWARD_SHARE);
  data->setLingQuNum(100);
  // The flag also blocks the buttons in the cells, since answer() checks it first.
  if (view) view->setWaiting(true);
  // The ids come from the mails on show, so the claim covers what the player sees even if
  // GameDataManager has a newer list by now.
  const std::vector<EmailInfo> mails = view ? view->getMails() : data->getEmailInfo();
  HttpManager::getInstance()->HttpSendData(HTTP_GETREWARD, claimAllQuery(UserManager::shareManager()->getUid(), mails));
}

void Emailbox::menuCloseCallback() {
  MusicManager::sharedManager()->playOneEffect(kSoundClose);
  // Keeps this box alive until the posts are out: observers may look at the scene.
  auto self = shared_from_this();
  // Done before the posts below: the box would otherwise hear its own closing post in unwait(),
  // which asks for the board to be shielded again.
  eng::NotificationCenter::getInstance()->removeAllObservers(this);
  removeFromParent();
  post(Notify::kEmailNewRead);
  post(Notify::kEmailNewBegin);
  post(Notify::kMainLayerShielded, 1);
}

void Emailbox::setBlock(bool enable) {
  // menu_ holds only the two buttons of the box; the list takes touches through its own table, so
  // it is switched separately.
  if (menu_) menu_->setEnabled(enable);
  if (EmailView* view = getView())
    if (eng::TableView* table = view->getTable()) table->setTouchEnabled(enable);
}
