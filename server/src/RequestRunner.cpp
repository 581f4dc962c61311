// Running a request's rules: where it is placed, how often its rules run, and what is settled
// once it is over. The rules themselves read as if they ran once.
#include "Game.h"
#include "Request.h"

#include <iostream>

namespace quillet::server {

std::string Game::run(const Route& route, const Request& request) {
  const int64_t day = dayOf(request.now, eco_.dayOffsetSeconds);
  std::string ledgerRequest;
  ledgerRequest.reserve(512);  // nearly always enough: the text stops once past 400
  ledgerRequest += request.path;
  char sep = '?';
  for (const auto& [k, v] : *request.params) {
    ledgerRequest += sep;
    ledgerRequest += k;
    ledgerRequest += '=';
    ledgerRequest += v;
    sep = '&';
    if (ledgerRequest.size() > 400) break;
  }
  auto context = [&] {
    return Ctx{request, request.now, day, weekOf(day), weekdayOf(day), nullptr, ledgerRequest, storage_.get(), nullptr};
  };
  auto refused = [&](const Refusal& r) {
    std::string message = r.message;
    for (char& ch : message)
      if (ch == '?' || ch == '&') ch = ' ';
    return envelope(route.head, 0, "error=" + message);
  };
  // The names a request reserved are settled once it is over, whatever its outcome.
  struct Settle {
    Storage& storage;
    int64_t uid = 0;
    std::vector<std::string> names;
    ~Settle() {
      if (!uid) return;
      try {
        storage.settleNames(uid, names);
      } catch (const std::exception& e) {
        // Left unsettled, the reservation is settled when the database next opens.
        std::cerr << "quillet-server: settling names: " << e.what() << "\n";
      }
    }
  } settle{*storage_, 0, {}};
  int part = 0;
  if (route.write && storage_->parts() > 1) {
    Ctx c = context();
    try {
      part = placeRequest(c, settle.uid, settle.names);
    } catch (const Refusal& r) {
      return refused(r);
    } catch (const std::exception& e) {
      std::cerr << "quillet-server: " << request.path << ": " << e.what() << "\n";
      return envelope(route.head, 0, "error=服务器繁忙，请稍后再试");
    }
  }
  for (int attempt = 0;; ++attempt) {
    // The rules may run twice: first in this thread, and again on the writer when what the
    // first run read has changed meanwhile. Each run has a context and an answer of its own, as
    // the second can run while this thread writes the first one's reply.
    Ctx first = context(), again = context();
    Answer firstAnswer, answer;
    int runs = 0;  // read once write() has returned; the last run is the one committed
    std::string early;
    bool earlyWritten = false;
    std::unique_ptr<StorageTx> readTx;
    try {
      if (route.write) {
        storage_->write(
            part,
            [&](StorageTx& tx) {
              const bool isFirst = runs++ == 0;
              Ctx& c = isFirst ? first : again;
              c.tx = &tx;
              try {
                (isFirst ? firstAnswer : answer) = (this->*route.handler)(c);
              } catch (...) {
                c.tx = nullptr;
                throw;
              }
              c.tx = nullptr;
            },
            [&] {
              // The commit takes tens of microseconds: the reply of the first run is written in
              // the meantime, and sent if that run is the one committed. A reply that must read
              // more than the rules loaded waits for the commit (the read would not show it).
              first.early = true;
              try {
                early = firstAnswer();
                earlyWritten = true;
              } catch (...) {
              }
              first.early = false;
            });
        if (runs == 1) {
          if (earlyWritten) return early;
          answer = std::move(firstAnswer);
        }
      } else {
        readTx = storage_->begin(false);
        first.tx = readTx.get();
        answer = (this->*route.handler)(first);  // its reply is written in the same read
      }
    } catch (const Refusal& r) {
      return refused(r);
    } catch (const std::exception& e) {
      if (attempt < 2) continue;  // a busy database: try the whole request again
      std::cerr << "quillet-server: " << request.path << ": " << e.what() << "\n";
      return envelope(route.head, 0, "error=服务器繁忙，请稍后再试");
    }
    // Committed: whatever happens now, the request must not run again; only its reply may be
    // written again.
    // A read's reply is written in its read; a write's, when it reads, in a read of its own.
    Ctx& c = runs > 1 ? again : first;
    for (int replyAttempt = 0;; ++replyAttempt) {
      try {
        return answer();
      } catch (const std::exception& e) {
        c.reader.reset();
        if (replyAttempt < 2) continue;
        std::cerr << "quillet-server: " << request.path << ": reply: " << e.what() << "\n";
        return envelope(route.head, 0, "error=服务器繁忙，请稍后再试");
      }
    }
  }
}

// In a database of several parts: the part of the player whose request it is, after what must
// be unique across all players has been settled for it. A request whose parameters do not name
// a player goes to the first part, where its rules refuse it.
int Game::placeRequest(Ctx& c, int64_t& namesOf, std::vector<std::string>& names) {
  Storage& st = *storage_;
  const std::string& path = c.req.path;
  if (path == "/logic/login.php") {
    const std::string* channel = c.param("channelId");
    const std::string* username = c.param("username");
    return channel && username ? st.partOfAccount(*channel, *username) : 0;
  }
  int64_t uid = 0;
  if (path == "/logic/rechargeInfo.php") {
    const std::string* openid = c.param("openid");
    if (!openid) return 0;
    if (!parseInt(*openid, uid)) {
      auto tx = st.begin(false);
      auto found = tx->findByUsername(*openid);
      uid = found.size() == 1 ? found.front() : 0;
    }
    if (uid <= 0) return 0;
    const std::string* orderId = c.param("orderid");
    const std::string* type = c.param("type");
    const std::string* prop = c.param("prop");
    int64_t product = -1;
    if (orderId && validOrderId(*orderId) && type && *type == "set" && prop && parseInt(*prop, product) &&
        product >= 0 && product < static_cast<int64_t>(eco_.diamondGoods.size()) && eco_.sandboxPayments &&
        !st.reserveOrder(*orderId, uid, static_cast<int>(product)))
      refuse("订单号已被使用");
    return st.partOfUid(uid);
  }
  const std::string* uidText = c.param("uid");
  if (!uidText || !parseInt(*uidText, uid) || uid <= 0) return 0;
  if (path == "/logic/editName.php") {
    const std::string* name = c.param("uname");
    if (name && !name->empty() && name->size() <= kMaxNameBytes && validUtf8(*name)) {
      std::string old;
      {
        auto tx = st.begin(false);
        if (auto p = tx->player(uid)) old = p->nickname;
      }
      namesOf = uid;
      names = {old, *name};
      if (!st.reserveName(*name, uid)) refuse("这个昵称已经有人用了，换一个吧");
    }
  }
  return st.partOfUid(uid);
}

}  // namespace quillet::server
