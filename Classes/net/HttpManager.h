#pragma once
// All traffic with the game server: a screen composes a query and names a request type; this
// turns the type into an address, shows the type's waiting indicator, sends it with the engine's
// HTTP client and, when the reply arrives on the main thread, updates the profile, catalogue and
// pets from it, posts the notifications and opens the frames it calls for. It also downloads
// pictures by address and resends a failed request from the retry frame.
//
// Replies can arrive after the screen that asked has gone: every handler works on the current
// singletons and the running scene, and posts notifications only the screens still there get.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "net/HTTP_TYPE.h"

namespace eng {
struct HttpResponse;
}

// A reply body split into its envelope: "head=N;...?result=R?content?extra". Pieces are found
// by position and by name; a name that is missing reads as "0".
struct ReplyEnvelope {
  int head = 0;
  int result = 0;       // 1 success, 2 success with data corrected by the server, 0 failure
  std::string content;  // piece 2
  std::string extra;    // piece 3 (the pet data of head 12)
  std::string error;    // the message of a failure ("error=...")
};

class HttpManager {
 public:
  static HttpManager* getInstance();
  // The instance when one exists; never creates one (late replies after shutdown).
  static HttpManager* instance() { return s_instance; }
  static void destroy();

  // --- requests -------------------------------------------------------------------------
  // The address of a request type: "http://" + the server base address + the type's path;
  // empty for a number outside the catalogue.
  static std::string getRequestAddress(int type);
  static const char* pathOf(int type);

  // Sends a request of the catalogue with its waiting indicator. The bool is not used. A type
  // outside the catalogue goes to an empty address and comes back as a network failure.
  void HttpSendData(int type, const std::string& query, bool unused = false);
  // The general sender: the address, '?' and the query when there is one. The reply goes to
  // `callback` when given, otherwise to the picture handler (`picture`) or the reply handler.
  using ReplyCallback = std::function<void(const eng::HttpResponse&)>;
  void HttpSendData(const std::string& address, const std::string& query, ReplyCallback callback, bool picture);
  // Resend by full address with query, as the retry frame does: the request type whose address
  // matches is sent again (the start of a round takes its heart again first). Pet requests and
  // the score multiplier are not resent. `picture` set: the address is a picture download,
  // fetched again. True when something was sent.
  bool HttpSendData(const std::string& fullAddress, bool picture);
  bool resendByUrl(const std::string& fullAddress, bool picture) { return HttpSendData(fullAddress, picture); }

  // Downloads a picture into the writable directory (no waiting indicator).
  void downloadPicture(const std::string& address);

  // The local file of a picture address: the writable directory and the text after the last
  // '/'. Empty when that text cannot name a file of its own ("", "." or "..").
  static std::string getPicNameWithUrl(const std::string& address);
  static void getFilePathth(const std::string& address, std::string& buffer) { buffer = getPicNameWithUrl(address); }

  // The last request sent (for the log).
  int getLastType() const { return lastType_; }
  const std::string& getLastQuery() const { return lastQuery_; }

  // --- query texts ----------------------------------------------------------------------
  // One value of a query: a number for %d, a text for %s.
  struct QueryArg {
    QueryArg(int n) : isText(false), number(n) {}
    QueryArg(long n) : isText(false), number(n) {}
    QueryArg(long long n) : isText(false), number(n) {}
    QueryArg(const char* s) : isText(true), text(s ? s : "") {}
    QueryArg(std::string s) : isText(true), text(std::move(s)) {}
    bool isText;
    long long number = 0;
    std::string text;
  };
  // Fills a query format: %d with a decimal number, %s with the text percent-encoded as a query
  // value. The format's own separators go as they are; a missing value is empty.
  static std::string formatQuery(const char* format, std::initializer_list<QueryArg> args);
  // UTF-8 bytes; ASCII letters, digits, '-', '.', '_' and '~' unchanged, everything else %XX.
  static std::string encodeQueryValue(const std::string& text);
  // The prop text of the start of a round: the chosen props in order, then 111 for the
  // super-bullet offer and 112 for the special-cube offer, one '/' between items.
  static std::string startGamePropText(const std::vector<int>& props, bool superBulletOffer, bool specialCubeOffer);

  // --- replies --------------------------------------------------------------------------
  static ReplyEnvelope parseEnvelope(const std::string& body);
  // The reply handler of every catalogue request.
  void HttpResponce(const eng::HttpResponse& response);
  // The same on a reply that arrived: `address` is the request address (with its query).
  void handleReply(const std::string& address, const std::string& body);
  // The picture handler.
  void HttpPicResponce(const eng::HttpResponse& response);

  // The common block of account and catalogue data most replies carry, in the server's order.
  // True when the profile's nickname is empty afterwards.
  static bool initGameData(const std::string& content);
  // "replayTime": a value that is there (a missing key reads "0") sets the heart countdown.
  static void applyReplayTime(const std::string& content);

  // Payment notifications.
  void setHttp_rechargefail();
  void setHttp_retan();

 private:
  HttpManager();
  ~HttpManager();
  HttpManager(const HttpManager&) = delete;
  HttpManager& operator=(const HttpManager&) = delete;

  void showWaiting(int type);
  void dispatch(const ReplyEnvelope& reply);
  void networkFailure(const std::string& address);
  void handlePetFamily(const ReplyEnvelope& reply);
  bool associatePicture(const std::string& address, const std::string& file);
  void openClaimFrame();

  static HttpManager* s_instance;

  int lastType_ = -1;
  std::string lastQuery_;
};
