/*
 * Builds the weekly window once in init, then rebuilds only its list whenever the ladder or its
 * data changes. A tab press goes through menuCallback to selectTab, which switches type_ and calls
 * initWeek; the benefit notification calls initWeek directly. initWeek has setViewCell turn the
 * ladder of type_ into parallel per-row lists and hands these to a new BenefitsView. type_
 * therefore has to be right before initWeek runs, and the lit tab has to agree with it. Closing
 * removes the observer and the children, then posts the opposite shield value to the one initWeek
 * posts.
 */
#include "social/WeeklyBenefits.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/VisibleRect.h"
#include "data/GameDataManager.h"
#include "eng/Label.h"
#include "eng/LayerColor.h"
#include "eng/Menu.h"
#include "eng/NotificationCenter.h"
#include "eng/Scale9Sprite.h"
#include "eng/Sprite.h"
#include "eng/SpriteFrameCache.h"
#include "social/BenefitsView.h"
#include "ui/STBButton.h"

namespace {

constexpr const char* kSheet = "plistR_7.plist";
constexpr const char* kSheetPicture = "plistR_7.png";
constexpr uint8_t kDimOpacity = 140;
constexpr int kSoundClose = 48;
constexpr int kFontSize = 24;
// The window rests 30 points below its place: the dim reaches that far past the top.
constexpr float kDimOverhang = 60;
constexpr float kFrameAboveCentre = 40;
constexpr float kListAboveCentre = 53;
const eng::Color3B kBlack{0, 0, 0};
const eng::Color3B kRed{255, 0, 0};
const eng::Color3B kGreen{0, 255, 0};
const eng::Color3B kBrown{138, 74, 32};
// A row's text stops short of its button; the progress follows the threshold it counts towards.
constexpr float kTextRight = 450;
constexpr float kProgressGap = 6;
constexpr int kTabCaptionSize = 28;
constexpr int kTagTabCaption = 1;

// Where the parts of a row go.
const eng::Vec2 kIconAt(70, 60), kLineAt(295, 2), kTextAt(140, 60), kButtonAt(530, 60);
const eng::Vec2 kVigourProgressAt(375, 43), kRechargeProgressAt(365, 43);

// Turns fractions of the frame's size into points from its lower left corner: (0.5, 0.925) becomes
// (341, 946.275).
eng::Vec2 inFrame(float fx, float fy) { return {WeeklyBenefits::kFrameWidth * fx, WeeklyBenefits::kFrameHeight * fy}; }

// Measures by building a throwaway label in the same font the rows use. The result is 0 when no
// label can be made, so callers must test it before dividing by it.
float textWidth(const std::string& utf8, int size) {
  auto label = eng::Label::create(utf8, heitiFont(), static_cast<float>(size));
  return label ? label->getContentSize().width : 0;
}

// The anchor is the middle of the left edge, so a label's x is where its text starts. setViewCell
// relies on this when it adds widths to kTextAt.x.
LABEL rowLabel(const std::string& utf8, const eng::Color3B& colour, int size = kFontSize) {
  LABEL l;
  l.text = utf8;
  l.size = size;
  l.anchor = {0, 0.5f};
  l.colour = colour;
  return l;
}

// On the idle tab only, in the middle of whichever picture the tab shows.
void showTabCaption(STBButton* tab) {
  // Follows the button's state at the moment of the call, so it has to run again after each
  // changeImage.
  eng::Node* caption = tab->getChildByTag(kTagTabCaption);
  if (!caption) return;
  caption->setVisible(!tab->isOn());
  caption->setPosition(tab->getContentSize().width / 2, tab->getContentSize().height / 2);
}

}  // namespace

// Loaded here rather than in init, so the sheet is in the cache before init asks for pictures by
// frame name.
WeeklyBenefits::WeeklyBenefits() {
  eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet, kSheetPicture);
}

WeeklyBenefits::~WeeklyBenefits() {
  // The observer's callback holds a bare pointer to this window, so it must be gone before the
  // object is.
  if (auto* nc = eng::NotificationCenter::getInstance()) {
    nc->removeAllObservers(this);
    // The main board counts its badges again.
    nc->postNotification(Notify::kEmailNewBegin);
  }
  if (auto* frames = eng::SpriteFrameCache::getInstance()) frames->removeSpriteFramesFromFile(kSheet);
}

bool WeeklyBenefits::init() {
  if (!eng::Node::init()) return false;
  const eng::Rect vis = VisibleRect::getVisibleRect();
  auto dim = eng::LayerColor::create({0, 0, 0, kDimOpacity}, vis.size.width, vis.size.height + kDimOverhang);
  dim->setPosition(vis.origin);
  addChild(dim, 0, kTagDim);

  auto frame = eng::Scale9Sprite::createWithSpriteFrameName("jiugong1.png");
  frame->setPreferredSize({kFrameWidth, kFrameHeight});
  frame->setPosition(VisibleRect::center() + eng::Vec2(0, kFrameAboveCentre));
  frame_ = frame.get();
  addChild(frame, 1, kTagFrame);

  auto panel = eng::Scale9Sprite::createWithSpriteFrameName("jiugong3.png");
  panel->setPreferredSize({623, 800});
  panel->setAnchorPoint({0, 0});
  panel->setPosition(29, 86);
  frame->addChild(panel, 0);
  // Along the panel's foot, round the tabs, where it leaves the rows' texts alone.
  auto ornament = eng::Sprite::createWithSpriteFrameName("jiugong/xogxo02.png");
  ornament->setAnchorPoint({0.5f, 0});
  ornament->setPosition(623 / 2.0f, 0);
  panel->addChild(ornament, 0);

  auto title = eng::Sprite::createWithSpriteFrameName("z_meizhoufuliZi.png");
  title->setPosition(inFrame(0.5f, 0.925f));
  frame->addChild(title, 1);
  auto reset = eng::Label::create(a2u("每周一清零"), heitiFont(), kFontSize);
  reset->setColor(kBrown);
  reset->setPosition(inFrame(0.85f, 0.88f));
  frame->addChild(reset, 1);

  auto menu = eng::Menu::create();
  menu->setPosition(0, 0);
  menu_ = menu.get();
  // One callback serves both tabs and the close button; menuCallback tells them apart by the tags
  // given in addChild.
  auto pressed = [this](STBButton* b) { menuCallback(b); };
  auto recharge =
      STBButton::createChangeButton(tabPicture(WELFARE_RECHARGE), kIdleTabPicture, inFrame(0.279f, 0.135f), pressed);
  menu->addChild(recharge, 0, kTagRechargeTab);
  auto vigour =
      STBButton::createChangeButton(tabPicture(WELFARE_VIGOUR), kIdleTabPicture, inFrame(0.7225f, 0.135f), pressed);
  vigour->changeImage();  // the recharge ladder opens first
  menu->addChild(vigour, 0, kTagVigourTab);
  // The idle tab's picture is a blank block: its ladder's name goes on it.
  for (auto [button, type] : {std::pair{recharge.get(), WELFARE_RECHARGE}, std::pair{vigour.get(), WELFARE_VIGOUR}}) {
    // The caption is attached under its tag before showTabCaption looks it up, and after the
    // vigour tab was switched to idle, so the state it reads is the final one.
    auto caption = eng::Label::create(a2u(tabCaption(type)), heitiFont(), kTabCaptionSize);
    caption->setColor(kBrown);
    button->addChild(caption, 1, kTagTabCaption);
    showTabCaption(button);
  }
  auto close = STBButton::create("h_lucky_gb.png", "h_lucky_gb.png", inFrame(0.97f, 0.98f), pressed);
  menu->addChild(close, 0, kTagClose);
  frame->addChild(menu, 2, kTagMenu);

  eng::NotificationCenter::getInstance()->addObserver(this, Notify::kBenefitFresh,
                                                      [this](const eng::NotificationPayload&) { initWeek(); });
  // Set before the first initWeek, which reads it, and in step with the tab left lit above.
  type_ = WELFARE_RECHARGE;
  initWeek();
  return true;
}

BenefitsView* WeeklyBenefits::getList() const { return getChildByTag<BenefitsView>(kTagList); }

// Any type other than the vigour one gives the recharge tab. Null until init has built the menu.
STBButton* WeeklyBenefits::tab(int type) const {
  return menu_ ? menu_->getChildByTag<STBButton>(type == WELFARE_VIGOUR ? kTagVigourTab : kTagRechargeTab) : nullptr;
}

const char* WeeklyBenefits::tabPicture(int type) {
  return type == WELFARE_VIGOUR ? "z_huolifuli.png" : "z_chongzhifuli.png";
}

const char* WeeklyBenefits::tabCaption(int type) { return type == WELFARE_VIGOUR ? "活力福利" : "充值福利"; }

void WeeklyBenefits::initWeek() {
  eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 0);
  // The old list goes first, so that getList finds the new one under the same tag and not two
  // lists lie on each other.
  removeChildByTag(kTagList);
  // Has to run before initCell and setBundles, which take the lists it fills.
  setViewCell();
  auto list = BenefitsView::create();
  list->setType(type_);
  list->setBundles(bundles_);
  list->initCell(pictures_, labels_, buttonPictures_, picturePositions_, labelPositions_, buttonPositions_, digitTexts_,
                 carried_, digitFonts_, digitPositions_, 1);
  list->initNum({kListWidth, kListHeight}, VisibleRect::center() + eng::Vec2(0, kListAboveCentre));
  addChild(list, 3, kTagList);
}

const char* WeeklyBenefits::rewardName(int kind) {
  switch (kind) {
    case REWARDKIND_CRYSTAL: return "钻石x";
    case REWARDKIND_MINT: return "薄荷x";
    case REWARDKIND_HEART: return "体力x";
    case 21: return "彩色球x";
    case 22: return "闹钟x";
    case 23: return "炸弹x";
    case 24: return "改变球x";
    case 25: return "超级子弹x";
    case 26: return "轻松冲分x";
    case 27: return "轻松连击x";
    case 28: return "超级狂暴x";
    default: return nullptr;
  }
}

int* WeeklyBenefits::bundleField(ACTIVITY& bundle, int kind) {
  switch (kind) {
    case REWARDKIND_CRYSTAL: return &bundle.crystal;
    case REWARDKIND_MINT: return &bundle.mint;
    case REWARDKIND_HEART: return &bundle.heart;
    // Kinds beyond the three currencies are looked up by the bundle itself; rewardText accepts a
    // null answer and then writes the text only.
    default: return bundle.prop(kind);
  }
}

// Crystal 10 followed by mint 5 gives "薄荷x5+钻石x10", as the walk starts at the back. Amounts are
// assigned, not added: crystal 10 followed by crystal 20 names both in the text but leaves 10 in
// the bundle. An empty list gives an empty text and leaves the bundle as it was. The bundle may be
// null when only the text is wanted.
std::string WeeklyBenefits::rewardText(const std::vector<WELFAREPROP>& rewards, ACTIVITY* bundle) {
  std::string text;
  bool first = true;
  char piece[64];
  for (auto it = rewards.rbegin(); it != rewards.rend(); ++it) {
    const char* name = rewardName(it->kind);
    // Skipped before first is cleared, so an unnamed kind leaves neither a stray '+' nor an amount
    // in the bundle.
    if (!name) continue;
    std::snprintf(piece, sizeof piece, "%s%d", name, it->amount);
    text = first ? piece : text + "+" + piece;
    first = false;
    // Walked backwards, so the item nearest the front of the list writes last and wins.
    if (bundle) {
      if (int* field = bundleField(*bundle, it->kind)) *field = it->amount;
    }
  }
  return text;
}

void WeeklyBenefits::setViewCell() {
  // Everything below only appends, so rows of the previous ladder would stay in front of the new
  // ones without this.
  for (auto* list : {&pictures_, &buttonPictures_, &digitTexts_}) list->clear();
  labels_.clear();
  digitFonts_.clear();
  for (auto* list : {&picturePositions_, &labelPositions_, &buttonPositions_, &digitPositions_}) list->clear();
  carried_.clear();
  bundles_.clear();

  // Held as a local value for the whole walk. It is read from the back, so the last rung of the
  // ladder becomes row 0, and bundles_ follows the same order as the rows.
  const std::vector<WELFARETINFO> ladder = GameDataManager::sharedManager()->getWelfareInfo(type_);
  const int progress = BenefitsView::progressOf(type_);
  const bool vigour = type_ == WELFARE_VIGOUR;
  char threshold[64];
  for (auto it = ladder.rbegin(); it != ladder.rend(); ++it) {
    const WELFARETINFO& rung = *it;
    pictures_.push_back({"z_fuli.png", "x_Line1.png"});
    picturePositions_.push_back({kIconAt, kLineAt});

    // A fresh bundle for each rung, so no amount carries over from the row before.
    ACTIVITY bundle;
    const std::string rewards = rewardText(rung.rewards, &bundle);
    std::snprintf(threshold, sizeof threshold, vigour ? "本周累计活力满%d点" : "本周累计冲值满%d元", rung.threshold);
    // Meeting the threshold exactly is enough: 100 of 100 is reached, 99 is not.
    const bool reached = progress >= rung.threshold;
    std::string progressText = "(" + std::to_string(progress) + "/" + std::to_string(rung.threshold) + ")";
    // Rewards and threshold share one label as two lines. The whole text is converted at once,
    // while progressText is plain ASCII and needs no conversion.
    const std::string text = a2u(rewards + "\n" + threshold);

    // A long reward list is set smaller rather than run under the button; the progress follows
    // the threshold line when that line reaches past its place.
    const float textW = textWidth(text, kFontSize), lineW = textWidth(a2u(threshold), kFontSize);
    const float progressW = textWidth(progressText, kFontSize);
    float scale = 1;
    if (textW > 0) scale = std::min(scale, (kTextRight - kTextAt.x) / textW);
    if (lineW > 0) scale = std::min(scale, (kTextRight - kTextAt.x - kProgressGap - progressW) / lineW);
    // Truncated, not rounded, so the text stays within its room: 24 * 0.775 = 18.6 becomes 18. The
    // floor of 12 also catches a scale that a very wide progress has pushed to zero or below.
    const int size = std::clamp(static_cast<int>(kFontSize * scale), kFontSize / 2, kFontSize);
    eng::Vec2 progressAt = vigour ? kVigourProgressAt : kRechargeProgressAt;
    // With the numbers above, the line shrinks to 280 * 18 / 24 = 210 and ends at 350. The vigour
    // place 375 is pulled back to 450 - 80 = 370, which is past 356, so the progress stands at
    // 370. Clearing the threshold line takes precedence over the right limit.
    progressAt.x =
        std::max(kTextAt.x + lineW * size / kFontSize + kProgressGap, std::min(progressAt.x, kTextRight - progressW));
    // The progress keeps the full font size whatever the text shrinks to, which is why its width
    // above is used unscaled.
    labels_.push_back({rowLabel(text, kBlack, size), rowLabel(progressText, reached ? kGreen : kRed)});
    labelPositions_.push_back({kTextAt, progressAt});

    // Reached is asked first, so the claimed flag counts only for a rung whose threshold is met.
    const char* button = !reached       ? "h_get_email_activity1.png"
                         : rung.claimed ? "h_get_email_activity2.png"
                                        : "h_get_email_activity.png";
    buttonPictures_.push_back({button, button});
    buttonPositions_.push_back({kButtonAt});

    // These rows have no digits and carry nothing, but each list still gets an empty entry so that
    // one index means the same row in all of them.
    digitTexts_.emplace_back();
    digitFonts_.emplace_back();
    digitPositions_.emplace_back();
    carried_.emplace_back();
    bundles_.push_back(bundle);
  }
}

void WeeklyBenefits::selectTab(int type) {
  if (type != type_) {
    // Both buttons flip, the one being left and the one being opened. type_ may change only
    // afterwards, because tab(type_) must still find the old one.
    for (STBButton* t : {tab(type_), tab(type)}) {
      if (!t) continue;
      t->changeImage();
      showTabCaption(t);
    }
    type_ = type;
  }
  // Runs for the open tab too, so pressing it again reloads its rows.
  initWeek();
}

void WeeklyBenefits::menuCallback(STBButton* sender) {
  if (!sender) return;
  switch (sender->getTag()) {
    case kTagRechargeTab: selectTab(WELFARE_RECHARGE); break;
    case kTagVigourTab: selectTab(WELFARE_VIGOUR); break;
    case kTagClose: {
      MusicManager::sharedManager()->playOneEffect(kSoundClose);
      // Kept alive until the button's own callback has returned.
      eng::NodePtr self = sharedFromThis();
      // Taken off before the teardown, so a refresh arriving from here on cannot build a new list
      // in a window that is closing.
      eng::NotificationCenter::getInstance()->removeObserver(this, Notify::kBenefitFresh);
      removeAllChildrenWithCleanup(true);
      removeFromParent();
      eng::NotificationCenter::getInstance()->postNotification(Notify::kMainLayerShielded, 1);
      break;
    }
    default: break;
  }
}
