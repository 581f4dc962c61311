/*
 * Shows the props in a scrolling table and lets the player pick them, using up an owned free prop
 * first and paying mint otherwise. Table touches and the guide's notification both end in select,
 * which updates the arrays kept per prop, moves mint through calculateScore and redraws the cell.
 * freeCounts_, selected_ and paid_ share one index, the prop type minus kFirstProp. paid_
 * remembers how a prop was taken, so that undoing the choice gives back the same thing.
 */
#include "lobby/DialogBase.h"

#include <algorithm>
#include <string>

#include "Base/MusicManager.h"
#include "Base/NotificationNames.h"
#include "Base/SceneManager.h"
#include "data/GameDataManager.h"
#include "data/UserManager.h"
#include "eng/LabelAtlas.h"
#include "eng/Sprite.h"
#include "eng/TableViewCell.h"

namespace {

constexpr int kSoundDeselect = 34;
constexpr int kSoundSelect = 38;
// The prop-discount buff.
constexpr int kBuffPropDiscount = 3;

eng::SpritePtr picture(const std::string& name) { return eng::Sprite::createWithSpriteFrameName(name); }

// Digits of a selected cell and of one that is not.
eng::NodePtr digits(const std::string& text, bool selected) {
  // The two sheets differ in glyph size and first character, so file, measures and start character
  // have to change together.
  auto label = selected ? eng::LabelAtlas::create(text, "GameFont/xx_sz_4.png", 17, 27, '0')
                        : eng::LabelAtlas::create(text, "GameFont/xx_sz_1.png", 19, 28, '+');
  label->setAnchorPoint({0.5f, 0.5f});
  return label;
}

}  // namespace

DialogBase::DialogBase() { paid_.fill(true); }

DialogBase::~DialogBase() {
  if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
}

bool DialogBase::init() {
  if (!eng::Layer::init()) return false;
  auto* user = UserManager::shareManager();
  // A working copy that select lowers and raises. It has to be filled before reloadData draws the
  // first cells from it.
  for (int i = 0; i < kPropCount; ++i)
    freeCounts_[static_cast<size_t>(i)] = user->getUserPropsNumsByPROPSTYPE(kFirstProp + i);

  eng::NotificationCenter::getInstance()->addObserver(this, Notify::kGuidSelectPro,
                                                      [this](const eng::NotificationPayload& p) { guid_selectPro(p); });

  auto table = eng::TableView::create(this, {kTableWidth, kTableHeight});
  table->setDirection(eng::ScrollDirection::Vertical);
  table->setVerticalFillOrder(eng::VerticalFillOrder::TopDown);
  table->setDelegate(this);
  addChild(table, 1, kTagTable);
  table_ = table.get();
  table->reloadData();
  return true;
}

int DialogBase::propPrice(int type) {
  auto* data = GameDataManager::sharedManager();
  // The list price times both factors, cut toward zero: 350 * 0.5 * 0.75 = 131.25 gives 131. An
  // inactive buff counts as 1.
  const float p = static_cast<float>(data->getProsInf(type).price);
  const bufferInf buff = data->getBufferInf(kBuffPropDiscount);
  const float f = buff.active ? buff.value : 1.0f;
  const float d = data->getDaoJuDiscount();
  const float price = (p * f) * d;
  return static_cast<int>(price);
}

bool DialogBase::propDiscounted() {
  auto* data = GameDataManager::sharedManager();
  return data->getBufferInf(kBuffPropDiscount).active || data->getDaoJuDiscount() < 1.0f;
}

void DialogBase::select(int index) {
  // Indexes out of range and locked props are ignored, so callers needn't check for them.
  if (index < 0 || index >= kPropCount) return;
  const int type = kFirstProp + index;
  if (!GameDataManager::sharedManager()->isUnLock(type)) return;
  const size_t i = static_cast<size_t>(index);
  const int price = propPrice(type);
  auto* user = UserManager::shareManager();
  if (selected_[i]) {
    MusicManager::sharedManager()->playOneEffect(kSoundDeselect);
    // paid_ still holds how the prop was taken: a free pick goes back to the count here, and a
    // paid one is refunded by calculateScore.
    if (!paid_[i]) ++freeCounts_[i];
    selected_[i] = false;
    calculateScore(false, type, price);
    removeProps(type);
  } else if (user->getUserPropsNumsByPROPSTYPE(type) <= 0 && user->getTotalMints() < price) {
    SceneManager::sharedManager()->showTk(FRAME_NOMINT, REWARD_BUY);
    return;
  } else {
    MusicManager::sharedManager()->playOneEffect(kSoundSelect);
    selected_[i] = true;
    if (freeCounts_[i] > 0) {
      // Must be set before calculateScore, which returns early for a free pick; the -1 is
      // therefore never used as a price.
      paid_[i] = false;
      --freeCounts_[i];
      calculateScore(true, type, -1);
    } else {
      paid_[i] = true;
      calculateScore(true, type, price);
    }
    SelectProps(type);
  }
  if (table_) table_->updateCellAtIndex(index);
}

void DialogBase::calculateScore(bool select, int type, int price) {
  const int index = type - kFirstProp;
  if (index < 0 || index >= kPropCount || !paid_[static_cast<size_t>(index)]) return;
  // With 100 mint and a price of 40, picking leaves 60 mint and a total of 40, and dropping the
  // prop restores 100 and 0. The total is changed before it is posted, so listeners get the new
  // one.
  UserManager::shareManager()->addMintNums(select ? -price : price);
  auto* nc = eng::NotificationCenter::getInstance();
  nc->postNotification(Notify::kShopFreshdata);
  totalSpend_ += select ? price : -price;
  nc->postNotification(Notify::kReadyProposTotalSpend, std::to_string(totalSpend_));
}

void DialogBase::SelectProps(int type) { selectProps_.push_back(type); }

void DialogBase::removeProps(int type) {
  selectProps_.erase(std::remove(selectProps_.begin(), selectProps_.end(), type), selectProps_.end());
}

void DialogBase::setBlock(bool enable) {
  enabled_ = enable;
  if (table_) table_->setTouchEnabled(enable);
}

// Goes straight to select without looking at enabled_, so the guide can pick a prop while touches
// are off. The fallback of -1 fails select's range check.
void DialogBase::guid_selectPro(const eng::NotificationPayload& payload) { select(payload.asInt(-1)); }

eng::TableViewCellPtr DialogBase::tableCellAtIndex(eng::TableView* table, int idx) {
  // A recycled cell still carries another row's children, which drawCell clears before painting.
  eng::TableViewCellPtr cell = table->dequeueCell();
  if (!cell) cell = eng::TableViewCell::create();
  drawCell(cell.get(), idx);
  return cell;
}

void DialogBase::tableCellTouched(eng::TableView*, eng::TableViewCell* cell) {
  if (cell && enabled_) select(cell->getIdx());
}

void DialogBase::drawCell(eng::TableViewCell* cell, int index) {
  cell->removeAllChildren();
  if (index < 0 || index >= kPropCount) return;
  const size_t i = static_cast<size_t>(index);
  // Picking the last free prop leaves a count of 0. The second test keeps that cell drawn as free
  // instead of switching it to a price.
  paintCell(cell, index, selected_[i], freeCounts_[i] > 0 || (selected_[i] && !paid_[i]), freeCounts_[i]);
}

void DialogBase::paintCell(eng::Node* cell, int index, bool chosen, bool free, int freeCount) {
  if (!cell || index < 0 || index >= kPropCount) return;
  const int type = kFirstProp + index;
  const std::string n = std::to_string(index + 1);
  const float cx = kCellWidth / 2, cy = kCellHeight / 2;
  auto add = [cell](const eng::NodePtr& node, float x, float y, int z, int tag) {
    node->setPosition(x, y);
    cell->addChild(node, z, tag);
  };

  add(picture(chosen ? "x_selectbacsDown.png" : "x_selectbacsUp.png"), cx, cy, 0, kTagCellBack);
  add(picture("x_props_" + n + ".png"), 62, cy, 1, kTagCellPicture);
  add(picture((chosen ? "x_propsTitleSelect_" : "x_propsTitle_") + n + ".png"), 210, cy + 20, 1, kTagCellTitle);

  const bool locked = !GameDataManager::sharedManager()->isUnLock(type);
  if (locked) {
    // Its price means nothing yet: the lock and the level take its place.
  } else if (free) {
    add(picture("x_freePro.png"), 210 - 40, cy - 26, 1, kTagFreeMark);
    add(picture(chosen ? "x_addProNumsSelect.png" : "x_addProNums.png"), 210 + 34, cy - 26, 1, kTagFreeBack);
    add(digits(std::to_string(freeCount), chosen), 210 + 34, cy - 26, 2, kTagFreeCount);
  } else {
    auto* data = GameDataManager::sharedManager();
    add(picture("x_mintCenter.png"), 150, cy - 26, 1, kTagMintIcon);
    auto price = digits(std::to_string(data->getProsInf(type).price), chosen);
    // digits centres its labels, so half the width is added to hold the left edge at 176. Three
    // unselected digits are 57 wide and are placed at 204.5.
    const float priceX = 176 + price->getContentSize().width / 2;
    add(price, priceX, cy - 26, 1, kTagPrice);
    if (propDiscounted()) {
      add(picture("x_dazhe.png"), 470, cy + 22, 1, kTagDiscountMark);
      add(digits(std::to_string(propPrice(type)), chosen), 470, cy - 20, 1, kTagDiscountPrice);
    }
  }

  // Drawn at z 5 and 6, over the background, picture and title, which use 0 and 1.
  if (locked) {
    add(picture("x_proLockblock.png"), cx, cy, 5, kTagLockBlock);
    add(picture("x_lockIcon.png"), 400, cy, 6, kTagLockIcon);
    add(picture("x_LV.png"), 452, cy, 6, kTagLockLV);
    auto grade = digits(std::to_string(GameDataManager::sharedManager()->getUnlockGrade(type)), false);
    add(grade, 486 + grade->getContentSize().width / 2, cy, 6, kTagLockGrade);
  }
}
