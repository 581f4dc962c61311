/*
 * Shows a fixed table of questions and answers as a scrolling list. init converts the texts once
 * into members, then the table view calls back for the size and content of its cells, and
 * entryOfCell maps a cell index to an entry. Cells are recycled: fillCell swaps the texts of a
 * cell that already has its labels and builds the nodes only for one that lacks them.
 */
#include "social/QandATableView.h"

#include "Base/GameUtils.h"
#include "eng/Label.h"
#include "eng/Sprite.h"
#include "eng/TableViewCell.h"

namespace {

// Text sits at fixed heights above a row's bottom edge, so the distance between the questions of
// two neighbouring rows is the height of the lower one. Changing units therefore moves the gap
// above that row's question, not the one below it.
struct Entry {
  const char* question;
  const char* answer;
  int units;  // of the row's height
};

// clang-format off
const Entry kHelp[QandATableView::kEntries] = {
    {" 1.怎样得高分呢？",
     "Combo越多越容易获取高分！\n每次消除的方块越多，奖励分越多哦!\n使用道具会助你进一步获取高分哦!\n花费钻石进行“最后一击”会让分数有显著     提升哦!", 4},
    {" 2.升级子弹有什么用呢？", "子弹升级后攻击力会提升，消灭更多怪物，可得到大量的怪物奖励分哦!", 3},
    {" 3.什么是BUFF加成呢？",
     "每使用50次闹钟、超级子弹或使用总数每到100次时，会获得BUFF加成效果哦!\n时间加成BUFF：当天游戏时间增加10%。\n攻击加成BUFF：当天子弹伤害提高10%。\n道具打折BUFF：当天道具价格打9折。", 2},
    {" 4.薄荷和钻石有什么用呢？", "薄荷可用来升级子弹和购买道具。\n钻石可用来进行“最后一击”、购买爱心和购买薄荷。", 3},
    {" 5.爱心有什么用？怎样获得呢？",
     "每局游戏消耗一颗爱心，当不满5颗时，每10分钟会恢复一颗。\n玩家可以通过升级来回满爱心和用钻石购买爱心哦!", 3},
    {" 6.活跃值礼盒是什么呢？",
     "活跃值礼盒能查看每日任务。\n完成每日任务能得到相应的奖励哦!\n活跃值满时点击礼盒能获得活跃值奖励呢!", 3},
    {" 7.玩家升级有什么用呢？", "玩家等级越高，分数加成比例越高哦!\n玩家升级后还可解锁新道具呢!", 3},
    {" 8.排行榜有什么用呢？",
     "玩家历史最高分会放到排行榜进行排名，同城排行每周重置一次，世界排行不重置。\n下拉排行榜可以刷新哦!", 2},
    {" 9.无法获取位置怎么办呢？",
     "手机设置→开启基于网络的位置权限(部分机型位置可能不同)。\nPS：打开权限能使游戏体验更丰富哦!", 3},
    {"10.喵宠有什么用呢？",
     "上阵的喵宠会出现在游戏中，还会一起攻击怪物哦~\n喵宠攻击力跟子弹攻击力挂钩哦~\n有些喵宠带有天生技能呢~", 4},
};
// clang-format on

constexpr float kQuestionSize = 38, kAnswerSize = 28;
const eng::Color3B kAnswerColour{0, 51, 0};
const eng::Size kAnswerBox(600, 180);
// Keeps the last line of a full box off the next row's question.
constexpr float kAnswerRoom = 170;

}  // namespace

// An index outside the table gives an empty text, or 0 units, instead of reading past the array.
const char* QandATableView::question(int n) { return n >= 0 && n < kEntries ? kHelp[n].question : ""; }
const char* QandATableView::answer(int n) { return n >= 0 && n < kEntries ? kHelp[n].answer : ""; }
int QandATableView::heightUnits(int n) { return n >= 0 && n < kEntries ? kHelp[n].units : 0; }

bool QandATableView::init() {
  if (!eng::Layer::init()) return false;
  // Has to run before reloadData, since the size and cell callbacks read these arrays.
  for (int n = 0; n < kEntries; ++n) {
    questions_[n] = a2u(question(n));
    answers_[n] = a2u(answer(n));
    heights_[n] = heightUnits(n);
  }
  auto table = eng::TableView::create(this, eng::Size(kWidth, kHeight));
  table->setDirection(eng::ScrollDirection::Vertical);
  // Cell 0 at the bottom: the last question.
  table->setVerticalFillOrder(eng::VerticalFillOrder::BottomUp);
  table->setDelegate(this);
  table->setTouchPriority(kTouchPriority);
  table_ = table.get();
  addChild(table, 0, kTagTable);
  table->reloadData();
  // Opens on the first question.
  table->setContentOffset(table->minContainerOffset());
  return true;
}

eng::Size QandATableView::tableCellSizeForIndex(eng::TableView*, int idx) {
  const int n = entryOfCell(idx);
  return {kCellWidth, n >= 0 && n < kEntries ? heights_[n] * kHeightUnit : 0};
}

eng::TableViewCellPtr QandATableView::tableCellAtIndex(eng::TableView* table, int idx) {
  eng::TableViewCellPtr cell = table ? table->dequeueCell() : nullptr;
  if (!cell) cell = eng::TableViewCell::create();
  fillCell(*cell, entryOfCell(idx));
  return cell;
}

// An answer longer than its box is set a little smaller rather than run into the next row's
// question.
void QandATableView::fitAnswer(eng::Label& answer) {
  // A recycled label may still carry the scale of a longer answer, so it starts again from 1. An
  // answer 200 high gets 170 / 200 = 0.85, which also narrows its lines; one of 170 or less stays
  // at full size.
  answer.setScale(1);
  const float h = answer.getContentSize().height;
  if (h > kAnswerRoom) answer.setScale(kAnswerRoom / h);
}

void QandATableView::fillCell(eng::TableViewCell& cell, int entry) {
  if (entry < 0 || entry >= kEntries) return;
  auto* questionLabel = cell.getChildByTag<eng::Label>(kTagQuestion);
  auto* answerLabel = cell.getChildByTag<eng::Label>(kTagAnswer);
  // Only the texts differ between rows, so position, colour and backing stay as first built.
  if (questionLabel && answerLabel) {
    questionLabel->setString(questions_[entry]);
    answerLabel->setString(answers_[entry]);
    fitAnswer(*answerLabel);
    return;
  }
  cell.removeAllChildrenWithCleanup(true);
  // The same places in every row, whatever its height: the rows are sized to their answers.
  auto backing = eng::Sprite::createWithSpriteFrameName("n_wenda2.png");
  backing->setScaleY(1.5f);
  backing->setAnchorPoint({0, 0});
  backing->setPosition(0, 250);
  cell.addChild(backing, 0, kTagBacking);
  auto q = eng::Label::create(questions_[entry], heitiFont(), kQuestionSize);
  q->setAnchorPoint({0, 0});
  q->setPosition(10, 263);
  cell.addChild(q, 1, kTagQuestion);
  // Top-aligned in its box.
  auto a = eng::Label::create(answers_[entry], heitiFont(), kAnswerSize, eng::Size(kAnswerBox.width, 0),
                              eng::TextHAlign::Left);
  // The label was made with height 0 so that it grows with its text; a fixed height would hide the
  // length that fitAnswer measures.
  fitAnswer(*a);
  a->setAnchorPoint({0, 1});
  // The top edge lands at 70 + 180 = 250, level with the bottom of the backing. Anchored at the
  // top, the answer keeps that edge when it is rescaled or given a new text, and at the limit of
  // 170 it ends at 80.
  a->setPosition(0, 70 + kAnswerBox.height);
  a->setColor(kAnswerColour);
  cell.addChild(a, 1, kTagAnswer);
}
