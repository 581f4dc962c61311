/*
 * Turns numbered requests into addresses, sends them, and applies the replies to the shared user,
 * catalogue and pet managers before telling the screens through notifications. A request goes from
 * its type through the table to an address, an optional waiting indicator and the HTTP client. The
 * reply is checked as a transfer, split into an envelope, and then either reported in a frame or
 * dispatched by its head. The head, not the type that was sent, selects the handler, so several
 * requests can be under way without being matched to their replies. A round start that fails or is
 * refused gives a heart back, and a resend takes it again, so those steps must stay in balance.
 */
#include "net/HttpManager.h"

#include <cstdlib>

#include "Base/GameUtils.h"
#include "Base/NotificationNames.h"
#include "Base/RoundLink.h"
#include "Base/SceneTypes.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/Director.h"
#include "eng/FileUtils.h"
#include "eng/HttpClient.h"
#include "eng/Log.h"
#include "eng/Node.h"
#include "eng/NotificationCenter.h"
#include "net/JavaBridge.h"
#include "net/NetLink.h"
#include "net/ServerAddress.h"
#include "pets_shops/PetManager.h"

// Stays null until the first getInstance() and becomes null again in destroy(); the default reply
// callbacks test it before they touch the object.
HttpManager* HttpManager::s_instance = nullptr;

namespace {

// Opacity of a request's waiting indicator; kNoWaiting shows none.
constexpr int kNoWaiting = -1;

// One catalogue entry: where a request goes and what the player sees meanwhile. An opacity of 0
// still shows an indicator; kNoWaiting is the value that suppresses it.
struct RequestRow {
  int type;
  const char* path;
  int waitingOpacity;
  const char* waitingText;  // the game's own text; null: a spinner at the centre
};

// Types must be unique here, because rowOf() returns the first match. Paths need not be:
// HTTP_BUYPETINFO and HTTP_OPENPOINT share one, so an address alone cannot tell these two apart. A
// new type needs a row here before it can be sent by number.
const RequestRow kRequests[] = {
    {HTTP_LOGIN, "/logic/login.php", 0, "数据获取中"},
    {HTTP_BUYPROP, "/logic/buyProp.php", 140, nullptr},
    {HTTP_GETREWARD, "/logic/getReward.php", 140, nullptr},
    {HTTP_GIFTMESSAGE, "/logic/getGiftMessage.php", 0, nullptr},
    {HTTP_RANK, "/logic/getRank.php", 0, nullptr},
    {HTTP_EDITNAME, "/logic/editName.php", 0, "数据提交中"},
    {HTTP_RECHARGEINFO, "/logic/rechargeInfo.php", 140, nullptr},
    {HTTP_SENDGIFT, "/logic/sendGift.php", 140, nullptr},
    {HTTP_COORDINATE, "/logic/updateCoordinate.php", kNoWaiting, nullptr},
    {HTTP_BUYPETINFO, "/logic/buyPetInfo.php", 140, nullptr},
    {HTTP_ENDGAME, "/logic/endGame.php", 140, nullptr},
    {HTTP_STARTGAME, "/logic/startGame.php", 140, nullptr},
    {HTTP_THEWREPLAY, "/logic/thewReplay.php", kNoWaiting, nullptr},
    {HTTP_TURNTABLE, "/logic/turnTable.php", 140, nullptr},
    {HTTP_SCOREMULTIPLIER, "/logic/scoreMultiplier.php", 140, nullptr},
    {HTTP_OPENPOINT, "/logic/buyPetInfo.php", 140, nullptr},
    {HTTP_PETJOIN, "/logic/petJoin.php", 140, nullptr},
};

// What the retry frame may send again, in the order addresses are compared. Pet requests and
// the score multiplier would repeat a purchase the player did not confirm twice.
const int kResendable[] = {HTTP_LOGIN,     HTTP_BUYPROP,      HTTP_GETREWARD, HTTP_GIFTMESSAGE, HTTP_RANK,
                           HTTP_EDITNAME,  HTTP_RECHARGEINFO, HTTP_SENDGIFT,  HTTP_COORDINATE,  HTTP_ENDGAME,
                           HTTP_STARTGAME, HTTP_THEWREPLAY,   HTTP_TURNTABLE};

// Null means the number has no row, as with HTTP_PETBUYFAMILY, which exists as a reply head;
// callers must test for it.
const RequestRow* rowOf(int type) {
  for (const RequestRow& row : kRequests)
    if (row.type == type) return &row;
  return nullptr;
}

// The default payload is an empty text, for notifications whose name says everything; numbers and
// texts convert to a payload at the call.
void post(const char* name, const eng::NotificationPayload& payload = eng::NotificationPayload(std::string())) {
  eng::NotificationCenter::getInstance()->postNotification(name, payload);
}

// Reads one key from the content piece, whose pairs are separated by '&'. Values with inner
// fields, such as the one of HTTP_EDITNAME, use ';' and are read with GetStrByValue directly.
std::string valueOf(const std::string& content, const char* key) { return GetStrByValue(content, key, '&'); }

bool transferSucceeded(const eng::HttpResponse& r) {
  // A reply that is not a 2xx is the web server's page, not the game's envelope: nothing of it
  // can be read, and retrying is the one thing the player can do.
  return r.succeeded && r.responseCode >= 200 && r.responseCode < 300;
}

}  // namespace

// --- the singleton ------------------------------------------------------------------------------

HttpManager* HttpManager::getInstance() {
  // Creation also registers the payment observers, so those notifications are handled from the
  // first call on.
  if (!s_instance) s_instance = new HttpManager();
  return s_instance;
}

void HttpManager::destroy() {
  delete s_instance;
  // Clearing the pointer lets replies that arrive later find no instance and be dropped, and lets
  // getInstance() build a fresh one.
  s_instance = nullptr;
}

HttpManager::HttpManager() {
  auto* center = eng::NotificationCenter::getInstance();
  // Both observers are registered under `this`, the key by which the destructor removes them.
  center->addObserver(this, Notify::kSendHttpRechargeFail,
                      [this](const eng::NotificationPayload&) { setHttp_rechargefail(); });
  center->addObserver(this, Notify::kSendHttpRetan, [this](const eng::NotificationPayload&) { setHttp_retan(); });
}

// The observers capture `this`; left registered, they would be called on a deleted object.
HttpManager::~HttpManager() { eng::NotificationCenter::getInstance()->removeAllObservers(this); }

// --- addresses ------------------------------------------------------------------------------------

const char* HttpManager::pathOf(int type) {
  const RequestRow* row = rowOf(type);
  return row ? row->path : nullptr;
}

std::string HttpManager::getRequestAddress(int type) {
  const char* path = pathOf(type);
  // An unknown type gives an empty address instead of a bare server base, so it cannot reach some
  // other page by accident.
  if (!path) return {};
  std::string base = serverBaseUrl();
  while (!base.empty() && base.back() == '/') base.pop_back();
  // rfind with position 0 tests the start of the text only. A base that already names its scheme
  // keeps it, so an https server is not turned into http.
  if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0) base = "http://" + base;
  return base + path;
}

std::string HttpManager::getPicNameWithUrl(const std::string& address) { return UserManager::localPicPath(address); }

// --- query texts -------------------------------------------------------------------------------

std::string HttpManager::encodeQueryValue(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  // The bytes are taken as unsigned: a negative char from a UTF-8 sequence would give a negative
  // index into kHex. A space (0x20) becomes "%20", and the two bytes C3 A9 become "%C3%A9".
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Walks the format once and takes the arguments in order. "name=%s&n=%d" with "a b" and 7 gives
// "name=a%20b&n=7". Surplus arguments are ignored, a null format gives an empty text, and a '%'
// not followed by 'd' or 's' is copied as it stands.
std::string HttpManager::formatQuery(const char* format, std::initializer_list<QueryArg> args) {
  std::string out;
  if (!format) return out;
  auto next = args.begin();
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && (p[1] == 'd' || p[1] == 's')) {
      // When the arguments have run out, the marker is still skipped below, so the key stays in
      // the query with an empty value.
      if (next != args.end()) {
        const QueryArg& arg = *next++;
        // The marker, not the argument's type, decides the form: a text under %d is cut to its
        // leading number, so "12abc" gives 12 and "abc" gives 0. That keeps stray separators out
        // of a numeric field.
        if (p[1] == 'd')
          out += arg.isText ? std::to_string(std::atoll(arg.text.c_str())) : std::to_string(arg.number);
        else
          out += encodeQueryValue(arg.isText ? arg.text : std::to_string(arg.number));
      }
      // Steps over the letter; the loop's own increment steps over the '%'.
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string HttpManager::startGamePropText(const std::vector<int>& props, bool superBulletOffer,
                                           bool specialCubeOffer) {
  // Works on a copy, so the caller's list does not gain the offer numbers. Props {2, 5} with the
  // super-bullet offer alone give "2/5/111"; no props and no offers give an empty text.
  std::vector<int> items = props;
  if (superBulletOffer) items.push_back(111);
  if (specialCubeOffer) items.push_back(112);
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += '/';
    out += std::to_string(items[i]);
  }
  return out;
}

// --- sending ------------------------------------------------------------------------------------

void HttpManager::showWaiting(int type) {
  const RequestRow* row = rowOf(type);
  // Unknown types and the silent requests leave the screen untouched.
  if (!row || row->waitingOpacity == kNoWaiting) return;
  eng::Vec2 at = VisibleRect::center();
  std::string text;
  if (row->waitingText) {
    // A text stands a tenth of the visible height above the bottom edge, for example 100 units up
    // when the height is 1000; the plain spinner keeps the centre.
    eng::Rect visible = VisibleRect::getVisibleRect();
    at = {VisibleRect::center().x, VisibleRect::bottom().y + visible.size.height * 0.1f};
    text = row->waitingText;
  }
  NetLink::get().addWaitingProgress(row->waitingOpacity, at, text);
}

void HttpManager::HttpSendData(int type, const std::string& query, bool /*unused*/) {
  // Recorded before the address is looked up, so even a type without a row shows up as the last
  // request. Picture downloads and calls to the general sender do not change these two fields.
  lastType_ = type;
  lastQuery_ = query;
  std::string address = getRequestAddress(type);
  // The indicator goes up before the request is handed over, so the reply that removes it cannot
  // come first.
  showWaiting(type);
  HttpSendData(address, query, nullptr, false);
}

// The query must already be encoded, as formatQuery() leaves it; it is appended unchanged. A given
// callback wins over `picture` and then carries the whole handling of the reply, failures
// included.
void HttpManager::HttpSendData(const std::string& address, const std::string& query, ReplyCallback callback,
                               bool picture) {
  eng::HttpRequest request;
  request.url = query.empty() ? address : address + "?" + query;
  if (callback) {
    request.callback = std::move(callback);
  } else if (picture) {
    // Captures nothing and looks the instance up when the reply arrives, because the manager may
    // have been destroyed while the request was under way.
    request.callback = [](const eng::HttpResponse& r) {
      if (auto* http = instance()) http->HttpPicResponce(r);
    };
  } else {
    request.callback = [](const eng::HttpResponse& r) {
      if (auto* http = instance()) http->HttpResponce(r);
    };
  }
  eng::HttpClient::getInstance()->send(std::move(request));
}

// Works back from an address to a request type, so that a resend passes through the same indicator
// and bookkeeping as the first attempt.
bool HttpManager::HttpSendData(const std::string& fullAddress, bool picture) {
  if (picture) {
    // The failed download of a picture: fetch the same picture again.
    downloadPicture(fullAddress);
    return true;
  }
  // Without a '?' the mark is npos: substr then takes the whole text as the address and the query
  // stays empty.
  size_t mark = fullAddress.find('?');
  std::string address = fullAddress.substr(0, mark);
  std::string query = mark == std::string::npos ? std::string() : fullAddress.substr(mark + 1);
  // Addresses are rebuilt from the current server base, so a match needs the base that was in use
  // when the request was first sent.
  for (int type : kResendable) {
    if (address != getRequestAddress(type)) continue;
    // The failed start gave its heart back; this attempt takes it again.
    if (type == HTTP_STARTGAME) UserManager::shareManager()->addLoveHeartNums(-1);
    // The query was encoded for the first attempt and goes out as it is; encoding it again would
    // turn "%20" into "%2520".
    HttpSendData(type, query);
    return true;
  }
  eng::log("server layer: \"%s\" is not resent", address.c_str());
  return false;
}

void HttpManager::downloadPicture(const std::string& address) { HttpSendData(address, std::string(), nullptr, true); }

// --- the envelope and the common block -------------------------------------------------------------

ReplyEnvelope HttpManager::parseEnvelope(const std::string& body) {
  // The head sits in the first '?' piece, whose fields are separated by ';'.
  // "head=5;a=1?result=1?list?more" gives head 5, result 1, content "list" and extra "more". A
  // body without a result reads as 0, which handleReply() treats as a failure.
  ReplyEnvelope e;
  e.head = std::atoi(GetStrByValue(GetStrByIndex(body, 0, '?'), "head", ';').c_str());
  e.result = std::atoi(GetStrByValue(body, "result", '?').c_str());
  e.content = GetStrByIndex(body, 2, '?');
  e.extra = GetStrByIndex(body, 3, '?');
  e.error = GetStrByValue(body, "error", '?');
  return e;
}

// Runs before the screens are told to refresh, since they read the managers this fills. Most
// values are cut out by key; freshGameData() receives the whole content.
bool HttpManager::initGameData(const std::string& content) {
  auto* user = UserManager::shareManager();
  auto* data = GameDataManager::sharedManager();
  user->freshUserData(valueOf(content, "userInfo"));
  user->setEmailNums(valueOf(content, "newMessage"));
  user->setIsShare(std::atoi(valueOf(content, "fristShare").c_str()));
  user->freshBulletData(valueOf(content, "bullentInfo"));
  data->setDailySignInfo(valueOf(content, "dailySign"));
  data->setTaskJiangliInfo(valueOf(content, "taskJiangLi"));
  data->setAchieveJiangliInfo(valueOf(content, "achievementData"));
  PetManager::shareManager()->freshPetData(valueOf(content, "petInfo"), 1);
  data->setFrameZuanShiInfo(valueOf(content, "zuanshiData"));
  data->setJiangliBeishu(valueOf(content, "jianglibeishu"));
  data->freshGameData(content);
  // HTTP_LOGIN uses this to decide between asking for a name and entering the main scene; the
  // other callers ignore it.
  return user->getUserInfo().nickName.empty();
}

void HttpManager::applyReplayTime(const std::string& content) {
  std::string value = valueOf(content, "replayTime");
  // "replayTime=90" sets 90 and a missing key sets 0; a key present with no value leaves the
  // countdown as it was.
  if (!value.empty()) GameDataManager::sharedManager()->setLoveTime(std::atoi(value.c_str()));
}

// --- replies ------------------------------------------------------------------------------------

void HttpManager::HttpResponce(const eng::HttpResponse& response) {
  // The full url, query included, is passed on so that the retry frame can repeat the very same
  // request.
  if (!transferSucceeded(response)) {
    networkFailure(response.url);
    return;
  }
  handleReply(response.url, response.body);
}

void HttpManager::networkFailure(const std::string& address) {
  NetLink& screens = NetLink::get();
  // The query is cut off because getRequestAddress() returns an address without one; with it the
  // comparison below would not match.
  std::string base = address.substr(0, address.find('?'));
  // Gives back the heart of a round that did not start. A retry takes it again in HttpSendData(),
  // so one heart is spent however many attempts fail.
  if (base == getRequestAddress(HTTP_STARTGAME)) UserManager::shareManager()->addLoveHeartNums(1);
  eng::Scene* scene = screens.getCurrentRuningScene();
  // With the pet shop open the layer under the frame is the pet shop's, which stays shielded.
  if (!scene || !scene->getChildByTag(TAG_PETSHOP)) post(Notify::kMainLayerShielded, 1);
  // The address and the false after it are the pair a resend takes: the request to repeat, and
  // that it is not a picture.
  screens.showTk(FRAME_NETFAIL, REWARD_ACTIVITY, 2, 0, address, false, "", 0);
  screens.removeWaitingProgress();
}

// Sorts a reply by its result before its head counts: 0 is a refusal, 2 brings corrected data, and
// any other value goes to dispatch().
void HttpManager::handleReply(const std::string& address, const std::string& body) {
  ReplyEnvelope reply = parseEnvelope(body);
  NetLink& screens = NetLink::get();
  if (reply.result == 0) {
    screens.removeWaitingProgress();
    // A refused name is answered on the name screen with the server's message; no frame is opened
    // over it.
    if (reply.head == HTTP_EDITNAME) {
      post(Notify::kAlterNameFail, reply.error);
      return;
    }
    post(Notify::kMainLayerShielded, 1);
    screens.showTk(FRAME_SERVERMSG, REWARD_ACTIVITY, 2, 0, address, false, reply.error, 0);
    // A refusal arrives as a successful transfer, so networkFailure() has not run and the heart
    // has to be returned here.
    if (reply.head == HTTP_STARTGAME) UserManager::shareManager()->addLoveHeartNums(1);
    // A refused login would leave the loading scene with no way forward: its login button comes
    // back, as after a failed platform login.
    if (reply.head == HTTP_LOGIN) post(Notify::kLoginFail);
    return;
  }
  // The corrected data is applied before the shop is told to refresh. The head is not consulted,
  // so the type-specific steps of dispatch() do not run for such a reply.
  if (reply.result == 2) {
    initGameData(reply.content);
    screens.removeWaitingProgress();
    post(Notify::kMainLayerShielded, 1);
    post(Notify::kShopFreshdata);
    screens.showTk(FRAME_SERVERMSG, REWARD_ACTIVITY, 2, 0, address, false, a2u("数据异常，请正常进行游戏"), 2);
    return;
  }
  dispatch(reply);
}

// What was claimed comes from GameDataManager, not from the reply. Both callers open the frame
// before initGameData(), so it shows the values as they stood before the reply was applied.
void HttpManager::openClaimFrame() {
  auto* data = GameDataManager::sharedManager();
  NetLink::get().showTk(static_cast<FRAMETYPE>(data->getLingQuFrameType()),
                        static_cast<REWARDTYPE>(data->getLingQuRewardType()), data->getLingQuNum(), -1, "", false, "",
                        0);
}

// Runs for replies that were neither refused nor corrected. The cases store data first and then
// post the refresh notifications, so a screen that reads the managers on being told finds the new
// values. A new case must also remove the waiting indicator if its request shows one.
void HttpManager::dispatch(const ReplyEnvelope& reply) {
  NetLink& screens = NetLink::get();
  auto* data = GameDataManager::sharedManager();
  auto* user = UserManager::shareManager();
  const std::string& content = reply.content;
  switch (reply.head) {
    case HTTP_LOGIN:
      screens.removeWaitingProgress();
      applyReplayTime(content);
      // An empty nickname means the player must choose a name first; the main scene then follows
      // from the HTTP_EDITNAME reply.
      if (initGameData(content))
        screens.showModifyName();
      else
        post(Notify::kGotoMainScene);
      break;
    case HTTP_BUYPROP:
      openClaimFrame();
      initGameData(content);
      post(Notify::kShopFreshdata);
      post(Notify::kFreshBulletInfo);
      screens.removeWaitingProgress();
      break;
    case HTTP_GETREWARD: {
      int kind = data->getLingQuFrameType();
      if (kind == FRAME_ACTIVEMAIL || kind == FRAME_WELFARE || kind == FRAME_LOGINMAIL) {
        // Two parallel lists: entry i of one belongs to entry i of the other. They are handed over
        // before openClaimFrame() opens the frame for these kinds.
        std::vector<int> kinds, amounts;
        for (const RewardLine& line : data->getActivityInfo().rewardLines()) {
          kinds.push_back(line.type);
          amounts.push_back(line.amount);
        }
        screens.setGetReward(kinds, amounts);
        screens.setBuchangShown(0);
      }
      openClaimFrame();
      initGameData(content);
      screens.removeWaitingProgress();
      data->setEmailInfo(valueOf(content, "emailInf"));
      post(Notify::kEmailFresh);
      data->setWelfareInfo(WELFARE_RECHARGE, valueOf(content, "reChargeWelfareInfo"));
      data->setWelfareInfo(WELFARE_VIGOUR, valueOf(content, "vigourWelfareInfo"));
      post(Notify::kBenefitFresh);
      post(Notify::kAchieveFreshdata);
      post(Notify::kAcountFreshdata);
      post(Notify::kShopFreshdata);
      break;
    }
    case HTTP_ENDGAME_ALT:
    case HTTP_ENDGAME:
      initGameData(content);
      data->setTurnInfo(valueOf(content, "trunType"));
      data->setUpLevel(valueOf(content, "levelUp"));
      data->setmonster(valueOf(content, "newLevel"));
      // The round may have been left by the time the reply arrives, hence the null test. It
      // resumes after the new level and turn data are stored.
      if (RoundLink* round = screens.getRoundLink()) round->resumeRuning();
      screens.removeWaitingProgress();
      break;
    case HTTP_GIFTMESSAGE:
      screens.removeWaitingProgress();
      data->setEmailInfo(content);
      post(Notify::kEmailFresh);
      break;
    case HTTP_RANK:
      // The request's indicator takes every touch; the list that came must let the player in.
      screens.removeWaitingProgress();
      data->setRankingInfo(content.c_str());
      break;
    case HTTP_EDITNAME: {
      // This content is a ';' list with the new name and picture, not the common '&' block, so
      // initGameData() is not used.
      std::string name = GetStrByValue(content, "uname", ';');
      if (!name.empty()) user->initName(name, GetStrByValue(content, "img", ';'));
      post(Notify::kGotoMainScene);
      break;
    }
    case HTTP_RECHARGEINFO:
      // Where the payment host cannot refresh the account itself (the desktop sandbox), the
      // diamonds just paid for would not show until some later reply; ours carries the account.
      if (valueOf(content, "userInfo") != "0") {
        initGameData(content);
        post(Notify::kShopFreshdata);
      }
      JavaBridge::call("RechargeSDK", {"1"});
      screens.removeWaitingProgress();
      break;
    case HTTP_SENDGIFT: screens.removeWaitingProgress(); break;
    case HTTP_COORDINATE:
      user->freshLocationData(valueOf(content, "userInfo"));
      // Must come before the next line: the rank request puts up its own indicator, which a later
      // removal would take away at once.
      screens.removeWaitingProgress();
      // The city ranking is requested once the new location has been stored. This also makes
      // HTTP_RANK the last type recorded.
      HttpSendData(HTTP_RANK, formatQuery("type=%d&uid=%d", {RANKING_CITY, user->getUid()}));
      break;
    case HTTP_PETBUYFAMILY: handlePetFamily(reply); break;
    // The same number as HTTP_BUYPETINFO: as a reply head, 13 means a pet was placed. The whole
    // content is pet data, without keys.
    case HTTP_PETPLACED:
      PetManager::shareManager()->freshPetData(content, 1);
      post(Notify::kShopFreshdata);
      post(Notify::kPetLayerShielded, 1);
      screens.petPlaced();
      screens.removeWaitingProgress();
      break;
    case HTTP_STARTGAME: {
      initGameData(content);
      applyReplayTime(content);
      post(Notify::kStartGame);
      RoundLink* round = screens.getRoundLink();
      // Replaying from the pause box: the paused round starts over.
      if (round && round->getGameState() == ROUND_PAUSED) round->replayGameReadyAfter();
      screens.removeWaitingProgress();
      break;
    }
    // Its request shows no indicator, so there is none to remove here.
    case HTTP_THEWREPLAY:
      applyReplayTime(content);
      initGameData(content);
      break;
    case HTTP_TURNTABLE:
      initGameData(content);
      screens.removeWaitingProgress();
      break;
    case HTTP_SCOREMULTIPLIER:
      initGameData(content);
      screens.removeWaitingProgress();
      post(Notify::kShopFreshdata);
      // Called after the new account data is in place and the shop has been told to refresh.
      screens.scoreMultiplied();
      break;
    default:
      // Not a reply this client knows: nothing changes, and its waiting indicator stays until
      // another reply removes it.
      eng::log("server layer: reply head %d ignored", reply.head);
      break;
  }
}

// One head serves three actions, told apart by the number in the content: 1 bought, 2 upgraded, 3
// site opened. The extra piece starts with two amounts separated by '%', so "120%35%..." stores
// 120 crytal and 35 mint.
void HttpManager::handlePetFamily(const ReplyEnvelope& reply) {
  int which = std::atoi(reply.content.c_str());
  // With any other number nothing is changed, and the waiting indicator is left up as well.
  if (which != 1 && which != 2 && which != 3) return;
  auto* user = UserManager::shareManager();
  auto* pets = PetManager::shareManager();
  user->setPetDataCrytalNums(std::atoi(GetStrByIndex(reply.extra, 0, '%').c_str()));
  user->setPetDataMintNums(std::atoi(GetStrByIndex(reply.extra, 1, '%').c_str()));
  pets->freshPetData(reply.extra, 2);
  post(Notify::kShopFreshdata);
  NetLink::get().removeWaitingProgress();
  // The screens are called last, when the amounts and the pet data are already current.
  switch (which) {
    case 2: NetLink::get().petUpgraded(); break;
    // The reply's number does not say which pet was bought; that comes from pendingNum in the pet
    // manager, which must still hold the pet of this purchase.
    case 1: NetLink::get().petBought(pets->pendingNum); break;
    case 3:
      post(Notify::kPetLayerShielded, 1);
      NetLink::get().petSiteOpened();
      break;
  }
}

// --- pictures -------------------------------------------------------------------------------------

void HttpManager::HttpPicResponce(const eng::HttpResponse& response) {
  NetLink& screens = NetLink::get();
  if (!transferSucceeded(response)) {
    // A head picture that cannot be had leaves the default head; offering to retry or to leave
    // the game over one player's picture in a list would be out of all proportion.
    if (GameDataManager::sharedManager()->isHeadPicture(response.url)) {
      eng::log("server layer: head picture \"%s\" not downloaded", response.url.c_str());
      return;
    }
    post(Notify::kMainLayerShielded, 1);
    screens.removeWaitingProgress();
    // True marks the address as a picture, so a retry downloads it again instead of searching the
    // request types for it.
    screens.showTk(FRAME_NETFAIL, REWARD_ACTIVITY, 2, 0, response.url, true, "", 0);
    return;
  }
  std::string file = getPicNameWithUrl(response.url);
  // An address whose last part cannot serve as a file name is dropped here, before anything is
  // written.
  if (file.empty()) {
    eng::log("server layer: picture \"%s\" names no file", response.url.c_str());
    return;
  }
  // Stored before anyone is told of it, so the name passed on below belongs to a complete file; a
  // failed write leaves the picture unannounced.
  if (!eng::FileUtils::getInstance()->writeFileAtomically(file, response.body)) {
    eng::log("server layer: picture \"%s\" could not be stored", file.c_str());
    return;
  }
  // A picture that no head claims is taken as an announcement, and its local file name goes out as
  // the payload.
  if (!associatePicture(response.url, file)) post(Notify::kFreshannoument, file);
}

bool HttpManager::associatePicture(const std::string& address, const std::string& file) {
  return GameDataManager::sharedManager()->setHeadPicName(address, file);
}

// --- payment notifications ---------------------------------------------------------------------

void HttpManager::setHttp_rechargefail() {
  // With no running scene there is no frame to take away. The tag is looked up in the scene that
  // runs now, which may not be the one where the payment began.
  if (eng::Scene* scene = NetLink::get().getCurrentRuningScene()) scene->removeChildByTag(TAG_FRAME);
}

// Triggered by a notification, not by a reply, so the frame gets an empty address: there is no
// request to repeat.
void HttpManager::setHttp_retan() {
  post(Notify::kMainLayerShielded, 1);
  NetLink::get().showTk(FRAME_TIPS, REWARD_ACHIEVE, 2, -1, "", false, "", 0);
}
