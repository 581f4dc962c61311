#pragma once
// The mailbox: the messages the server keeps for the player (gifts, notices, buff notices and
// activity mails with a bundle of rewards), one answering button per message and a claim-all
// button that answers every claimable message in one request. The server answers with the new
// list, and every list that arrives rebuilds the table from scratch.
#include <memory>
#include <string>
#include <vector>

#include "Base/Blockable.h"
#include "data/GameDataTypes.h"
#include "eng/Layer.h"
#include "eng/NotificationCenter.h"
#include "ui/ZembaTableview.h"

namespace eng {
class Menu;
}
class STBButton;

// The list of messages; one button per cell.
class EmailView : public ZembaTableview {
 public:
  static constexpr float kCellWidth = 600, kCellHeight = 120;

  static std::shared_ptr<EmailView> create() { return eng::create<EmailView>(); }

  // The messages the cells describe, in list order, and the bundles of the claimable activity
  // mails among them, in the same order.
  void setMails(std::vector<EmailInfo> mails, std::vector<ACTIVITY> bundles);
  const std::vector<EmailInfo>& getMails() const { return mails_; }

  // The button of one cell: answers that cell's message.
  void menuAllCallback(eng::MenuItem* button) override;
  // Answers message `index` as its button does; false when nothing was sent.
  bool answer(int index);
  // Once a request is out the buttons wait for its reply; a reply that fails or is refused lets
  // them answer again.
  void setWaiting(bool waiting) { waiting_ = waiting; }
  bool isWaiting() const { return waiting_; }

  eng::TableViewCellPtr tableCellAtIndex(eng::TableView* table, int idx) override;
  // The button of cell `index` while that cell is on screen.
  eng::MenuItem* buttonOfCell(int index) const;

 private:
  std::vector<EmailInfo> mails_;
  std::vector<ACTIVITY> bundles_;
  bool waiting_ = false;
};

class Emailbox : public eng::Layer, public Blockable {
 public:
  static constexpr int kTagDim = 1;
  static constexpr int kTagFrame = 2;
  static constexpr int kTagMenu = 3;
  static constexpr int kTagNotice = 4;
  static constexpr int kTagEmptyPicture = 5;
  static constexpr int kTagAllGet = 10;
  static constexpr int kTagClose = 11;
  static constexpr int kTagTable = 1000;
  static constexpr float kTableWidth = 600, kTableHeight = 745;
  static constexpr float kSlideSpeed = 4500;  // units per second
  static constexpr float kRestY = 10;

  static std::shared_ptr<Emailbox> create() { return eng::create<Emailbox>(); }
  bool init() override;
  ~Emailbox() override;

  // Slides up into place, then asks for the list.
  void showEmailBox();
  void sendHttp();
  // "emailFresh": the table built again from the stored list.
  void changeGameNum(const eng::NotificationPayload& payload);
  void menuCallback(STBButton* button);
  void menuAllGetCallback();
  void menuCloseCallback();
  void setBlock(bool enable) override;

  EmailView* getView() const;
  STBButton* getButton(int tag) const;

  // --- the readings of a message, kept apart from the screen ---
  // The reward bundle of an activity mail's reward list: '*' pieces from the second on, up to
  // the first empty one, each "kind/amount".
  static ACTIVITY parseBundle(const std::string& rewardList);
  // A message that answers with a reward: kinds 1, 2, 3, and activity mails still claimable.
  static bool isClaimable(const EmailInfo& mail);
  static bool isActivityMail(const EmailInfo& mail) { return mail.mailType == -2 || mail.mailType == -3; }
  // The one query that answers every message claim-all takes; empty when it takes none.
  static std::string claimAllQuery(int uid, const std::vector<EmailInfo>& mails);
  // The sentence of a buff notice (UTF-8).
  static std::string buffText(const EmailInfo& mail);
  // A short line naming what a bundle holds (UTF-8).
  static std::string bundleText(const ACTIVITY& bundle);

 private:
  void buildTable();
  void unwait(const eng::NotificationPayload& payload);

  eng::Menu* menu_ = nullptr;
};
