/*
 * Runs the falling-cube board of a round. The list cubes_ holds the state, and the cells, colours
 * and kinds stored in the cubes are scanned afresh for each question. Each frame drops a new cube
 * into columns whose top is free, then may let the monster recolour a cube. A tap on a plain cube
 * splits the board into same-colour groups and removes the tapped group if it is large enough;
 * special and tool cubes pick their victims by line, colour or group size. Groups hold plain
 * pointers borrowed from cubes_, so code that removes cubes first takes shared references.
 */
#include "round/CubeMatrixUI.h"

#include <algorithm>
#include <climits>

#include "Base/GameUtils.h"
#include "Base/MusicManager.h"
#include "Base/VisibleRect.h"
#include "eng/Actions.h"
#include "pets_shops/PETSKILLTYPE.h"
#include "round/AnimotePack.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/MonsterBase.h"
#include "round/MonsterHomeUI.h"

namespace {

GameDirector* round() { return GameDirector::sharedManager(); }

bool isBossStage(int stage) { return stage % 5 == 0; }

// True only for cells that share an edge: (2,3) and (3,3) differ by one in x alone and match,
// while (2,3) and (3,4) are diagonal and do not. Two cubes in the same cell are not neighbours
// either.
bool neighbours(const CubeBase* a, const CubeBase* b) {
  int dx = a->getLocateX() - b->getLocateX();
  int dy = a->getLocateY() - b->getLocateY();
  return (dy == 0 && (dx == 1 || dx == -1)) || (dx == 0 && (dy == 1 || dy == -1));
}

bool sameCell(const CubeBase* a, const CubeBase* b) {
  return a->getLocateX() == b->getLocateX() && a->getLocateY() == b->getLocateY();
}

// A non-negative 31-bit draw of the game's generator.
int drawRandom() { return getRandNums(INT_MAX); }

// The generator is seeded from the clock on every draw, so drawing again within one millisecond
// gives the same number: a "draw until it differs" would never end inside one frame. A draw that
// lands on `current` takes one of the four other colours by the same number instead, which leaves
// each of them equally likely.
int randomColorOtherThan(int current) {
  // With current 4 and r = 12, 12 % 5 + 2 gives 4 again, so the other colours are 2, 3, 5, 6 and
  // 12 % 4 = 0 picks 2.
  int r = drawRandom();
  int c = r % 5 + 2;
  if (c != current) return c;
  int others[4], n = 0;
  for (int k = CUBE_BLUE; k <= CUBE_YELLOW; ++k)
    if (k != current) others[n++] = k;
  return others[r % 4];
}

struct Geometry {
  eng::Rect visible;
  eng::Size cell, frame;
};

// Measures the pictures once and keeps the result. It measures again when the visible rectangle
// changes, or while a size is still empty, so a first call that got no picture size does not
// stick.
const Geometry& geometry() {
  static Geometry g;
  eng::Rect visible = VisibleRect::getVisibleRect();
  if (!(visible == g.visible) || g.cell.empty() || g.frame.empty()) {
    g.visible = visible;
    g.cell = CubeBase::picture(CubeBase::specialPicture())->getContentSize();
    g.frame = CubeBase::picture("z_youxidikuang.png")->getContentSize();
  }
  return g;
}

// The frame is anchored at its bottom edge, so this is the height of that edge: 1.5% of the
// visible height above the bottom.
float frameY(const Geometry& g) { return g.visible.origin.y + 0.015f * g.visible.size.height; }

}  // namespace

// Column 3 sits on the middle of the screen, so column 0 is three cell widths to its left. Row 0
// lies 8% of the frame picture's height above the frame's bottom edge, and y grows upwards.
eng::Vec2 CubeMatrixUI::cellCentre(int x, int y) {
  const Geometry& g = geometry();
  float bottomX = g.visible.origin.x + g.visible.size.width / 2;
  return eng::Vec2(bottomX + static_cast<float>(x - 3) * g.cell.width,
                   frameY(g) + static_cast<float>(y) * g.cell.height + 0.08f * g.frame.height);
}

bool CubeMatrixUI::init() {
  if (!eng::Layer::init()) return false;
  const Geometry& g = geometry();
  auto frame = CubeBase::picture("z_youxidikuang.png");
  frame->setAnchorPoint(eng::Vec2(0.5f, 0));
  frame->setPosition(g.visible.origin.x + g.visible.size.width / 2, frameY(g));
  addChild(frame, 0, kTagFrame);
  // Cubes are children of this node and the frame is not, so shaking the node moves the cubes
  // while the frame stands still.
  mainNode_ = eng::Node::create();
  addChild(mainNode_);
  scheduleUpdate();
  return true;
}

void CubeMatrixUI::update(float dt) { updateCubeUI(dt); }

// --- access -------------------------------------------------------------------------------

CubeBase* CubeMatrixUI::getCubeBaseByLocate(int x, int y) const {
  // If two cubes share a cell, the one earlier in the list is returned; an empty cell gives null.
  for (const CubePtr& c : cubes_)
    if (c->getLocateX() == x && c->getLocateY() == y) return c.get();
  return nullptr;
}

// The cube is held twice, by the list that the game rules read and by the node that draws it.
// Leaving the board means leaving both.
void CubeMatrixUI::addCube(const CubePtr& cube, int tag) {
  if (!cube) return;
  cubes_.push_back(cube);
  mainNode_->addChild(cube, 0, tag);
}

// Takes the cube out of the list only. Later cubes move up one place, so list indexes kept from
// before, such as those in cellIndex_, no longer fit.
void CubeMatrixUI::removeCubeFromArray(CubeBase* cube) {
  auto it = std::find_if(cubes_.begin(), cubes_.end(), [cube](const CubePtr& c) { return c.get() == cube; });
  if (it != cubes_.end()) cubes_.erase(it);
}

void CubeMatrixUI::clearAllCubes() {
  std::vector<CubePtr> all;
  // The board's list is already empty when the cubes are cleared, and the local list keeps each of
  // them alive, so a change to cubes_ during the loop cannot upset it.
  all.swap(cubes_);
  for (const CubePtr& c : all) c->starClearUI();
}

// --- groups -------------------------------------------------------------------------------

void CubeMatrixUI::buildCellIndex() {
  // Maps each cell to a place in cubes_, with -1 for empty. It holds only until a cube moves or
  // the list changes, so both functions that collect groups rebuild it first.
  for (auto& column : cellIndex_)
    for (int& v : column) v = -1;
  indexExact_ = true;
  for (size_t i = 0; i < cubes_.size(); ++i) {
    int x = cubes_[i]->getLocateX(), y = cubes_[i]->getLocateY();
    if (x < 0 || x >= kColumns || y < 0 || y >= kIndexRows || cellIndex_[x][y] != -1) {
      indexExact_ = false;  // two cubes in one cell, or one off the indexed cells: scan instead
      continue;
    }
    cellIndex_[x][y] = static_cast<int>(i);
  }
}

// Depth first from cube `index`, visiting the neighbours in list order, as a scan of the whole
// list for neighbours would.
void CubeMatrixUI::collectSameCube(int index, CubeGroup& out) {
  CubeBase* cube = cubes_[index].get();
  // Marked before the neighbours are visited; otherwise two adjacent cubes would call each other
  // without end. The mark stays set after the return.
  cube->setIsInGroup(true);
  out.push_back(cube);
  auto joins = [cube](const CubeBase* other) {
    return other->getCubeColor() == cube->getCubeColor() && !other->getIsInGroup() && other->getIsNormalCube();
  };
  if (!indexExact_) {
    for (size_t i = 0; i < cubes_.size(); ++i) {
      CubeBase* other = cubes_[i].get();
      if (neighbours(cube, other) && joins(other)) collectSameCube(static_cast<int>(i), out);
    }
    return;
  }
  int x = cube->getLocateX(), y = cube->getLocateY();
  int found[4], n = 0;
  auto look = [&](int cx, int cy) {
    if (cx < 0 || cx >= kColumns || cy < 0 || cy >= kIndexRows) return;
    if (cellIndex_[cx][cy] >= 0) found[n++] = cellIndex_[cx][cy];
  };
  look(x - 1, y);
  look(x + 1, y);
  look(x, y - 1);
  look(x, y + 1);
  // Sorting by list index keeps the same visiting order as the full scan above: found 7, 3, 9, 5
  // is visited as 3, 5, 7, 9. Group order matters because callers take the first cube or the first
  // group.
  for (int i = 1; i < n; ++i)  // at most four: an insertion sort
    for (int j = i; j > 0 && found[j - 1] > found[j]; --j) std::swap(found[j - 1], found[j]);
  // The test comes just before each visit, because the recursion into one neighbour can already
  // have taken in a later one, as happens in a two-by-two block of one colour.
  for (int k = 0; k < n; ++k)
    if (joins(cubes_[found[k]].get())) collectSameCube(found[k], out);
}

// Gives an empty group when the cube is not in the list.
CubeGroup CubeMatrixUI::getThisCubeSameCube(CubeBase* cube) {
  CubeGroup group;
  buildCellIndex();
  for (size_t i = 0; i < cubes_.size(); ++i)
    if (cubes_[i].get() == cube) {
      collectSameCube(static_cast<int>(i), group);
      break;
    }
  return group;
}

// Splits the resting plain cubes into connected groups of one colour, in list order, single cubes
// included. Movement is tested only for the cube that starts a group; joins looks at colour, kind
// and mark.
CubeGroups CubeMatrixUI::separateCubeArray() {
  CubeGroups groups;
  buildCellIndex();
  for (size_t i = 0; i < cubes_.size(); ++i) {
    CubeBase* c = cubes_[i].get();
    if (!c->getIsNormalCube() || c->getIsInGroup() || c->getIsMoving()) continue;
    groups.emplace_back();
    collectSameCube(static_cast<int>(i), groups.back());
  }
  // The marks exist only to build the groups. Left set, they would hide these cubes from the next
  // split and from crazyTheClearArray.
  for (const CubePtr& c : cubes_) c->setIsInGroup(false);
  return groups;
}

// Compares cells rather than pointers, so another cube in the same cell counts as a match.
bool CubeMatrixUI::theCubeIsObjectOfArr(const CubeBase* cube, const CubeGroup& group) {
  for (const CubeBase* c : group)
    if (sameCell(c, cube)) return true;
  return false;
}

// The result points into groups, so it is usable only until groups is changed or released.
const CubeGroup* CubeMatrixUI::theArrOfClickCubeAt(const CubeBase* cube, const CubeGroups& groups) {
  for (const CubeGroup& g : groups)
    if (theCubeIsObjectOfArr(cube, g)) return &g;
  return nullptr;
}

// Empties the lists alone; the cubes belong to the board and are untouched.
void CubeMatrixUI::releaseTheArrOfArray(CubeGroups& groups) {
  for (CubeGroup& g : groups) g.clear();
  groups.clear();
}

ArrOfArrayCount CubeMatrixUI::getArrOfArrayCount(const CubeGroups& groups) {
  ArrOfArrayCount count;
  for (const CubeGroup& g : groups)
    if (g.size() >= kMinGroup) {
      count.clearCubes += static_cast<int>(g.size());
      ++count.clearGroups;
    }
  return count;
}

// --- taps ---------------------------------------------------------------------------------

void CubeMatrixUI::clickNormalCube(CubeBase* cube) {
  CubeGroups groups = separateCubeArray();
  const CubeGroup* found = theArrOfClickCubeAt(cube, groups);
  // Copied because found points into groups, which is emptied on the next line. A tapped cube that
  // belongs to no group, for example one still moving, gives an empty group and is handled as a
  // wrong tap below.
  CubeGroup group = found ? *found : CubeGroup{};
  releaseTheArrOfArray(groups);

  // Too small a group costs the player a short touch lock and, on every fifth stage, gives the
  // boss a chance to use its skill.
  if (group.size() < kMinGroup) {
    if (isBossStage(round()->getCurrentGuanKa())) monsterTriggerSkill();
    MusicManager::sharedManager()->playOneEffect(1);
    errorClickForbidTouch();
    for (CubeBase* c : group) c->cubeClickError();
    return;
  }
  cube->setIsSclectedCube(true);
  round()->addComoNum();
  // In frenzy the group grows by one ring of neighbours, and in super frenzy by a second ring
  // around the enlarged group, before anything is removed.
  if (round()->getIsCrazyIng()) {
    mainNodeShake();
    crazyTheClearArray(group);
    if (round()->getIsSuperCrazy()) crazyTheClearArray(group);
  }
  removeTheArray(group);
}

// Adds the plain cubes of whatever colour that touch the group. On a board full of plain cubes, a
// row (2,3), (3,3), (4,3) gains 8 and becomes 11; a second call adds 12 more.
void CubeMatrixUI::crazyTheClearArray(CubeGroup& group) {
  CubeGroup ring;
  for (const CubeBase* member : group)
    for (const CubePtr& other : cubes_) {
      CubeBase* o = other.get();
      if (!neighbours(member, o) || !o->getIsNormalCube() || o->getIsInGroup() || theCubeIsObjectOfArr(o, group))
        continue;
      // The mark keeps a cube that touches two members from entering the ring twice. New cubes go
      // to a separate list, so one call spreads by exactly one step.
      o->setIsInGroup(true);
      ring.push_back(o);
    }
  // The marks are lent for this call only and must be cleared for the next split.
  for (CubeBase* o : ring) o->setIsInGroup(false);
  group.insert(group.end(), ring.begin(), ring.end());
}

void CubeMatrixUI::removeTheArray(const CubeGroup& group) {
  std::vector<CubePtr> held;  // a removal may take a cube out of the list
  held.reserve(group.size());
  for (CubeBase* c : group) held.push_back(std::static_pointer_cast<CubeBase>(c->sharedFromThis()));
  for (const CubePtr& c : held) {
    // A cube that has stopped being plain since the group was built is passed over.
    if (!c->getIsNormalCube()) continue;
    c->setCubeRemoveType(CUBE_REMOVE_GROUP);
    c->removeCubeBase();
  }
}

void CubeMatrixUI::clickSpecialCube(CubeBase* cube) {
  round()->addSpecialCubeNum(1);
  findSpecialArrClear(cube);
}

void CubeMatrixUI::findSpecialArrClear(CubeBase* cube) {
  // The cube is read again after its own removal, for its column or row, so this reference must
  // outlive that step.
  CubePtr held = std::static_pointer_cast<CubeBase>(cube->sharedFromThis());
  round()->addComoNum();
  cube->setIsSclectedCube(true);
  cube->setCubeRemoveType(CUBE_REMOVE_BEAM);
  cube->removeCubeBase();

  bool columns = getRandNums(2) == 0;
  // The beam takes all columns, or all rows, of the same parity as the cube: one at x = 4 with
  // columns chosen gives parity 0 and hits the plain cubes of columns 0, 2, 4 and so on. Other
  // special and tool cubes are spared.
  int parity = (columns ? cube->getLocateX() : cube->getLocateY()) & 1;
  CubeGroup hit;
  for (const CubePtr& c : cubes_) {
    if (!c->getIsNormalCube()) continue;
    if (((columns ? c->getLocateX() : c->getLocateY()) & 1) == parity) hit.push_back(c.get());
  }
  // The victims are chosen and held before the first removal, since removing a cube may change
  // cubes_ while it is being walked.
  std::vector<CubePtr> holding;
  for (CubeBase* c : hit) holding.push_back(std::static_pointer_cast<CubeBase>(c->sharedFromThis()));
  for (const CubePtr& c : holding) {
    c->setCubeRemoveType(CUBE_REMOVE_BEAM);
    c->removeCubeBase();
  }

  if (auto* pack = AnimotePack::getInstance()) {
    if (columns) {
      // One beam picture is played for each column hit, placed from the middle row, whether or not
      // the column held a plain cube. The row branch does the same with the screen's centre for x.
      for (int x = parity; x < kColumns; x += 2) {
        eng::Vec2 p = mainNode_->convertToWorldSpace(cellCentre(x, 3));
        pack->playAnimation(ANIMOTE_BEAM_COLUMN, eng::Vec2(p.x, p.y + 49));
      }
    } else {
      float centreX = VisibleRect::center().x;
      for (int y = parity; y < kRows; y += 2) {
        eng::Vec2 p = mainNode_->convertToWorldSpace(cellCentre(3, y));
        pack->playAnimation(ANIMOTE_BEAM_ROW, eng::Vec2(centreX, p.y));
      }
    }
  }
  if (round()->getGameState() == ROUND_BONUSRUSH) MusicManager::sharedManager()->playOneEffect(24);
  MusicManager::sharedManager()->playOneEffect(13);
}

void CubeMatrixUI::clickToolCube(CubeBase* cube) {
  CubePtr held = std::static_pointer_cast<CubeBase>(cube->sharedFromThis());
  // The type is read before the removal and used after it, so the effect does not depend on what
  // removal leaves in the cube. The tool itself is gone before its effect looks at the board.
  int type = cube->getCubeToolType();
  cube->setIsSclectedCube(true);
  cube->setCubeRemoveType(CUBE_REMOVE_TOOL);
  cube->removeCubeBase();
  switch (type) {
    case 21: useColourBall(); break;
    case 23: useBomb(); break;
    case 24: useChangeBall(); break;
    default: break;
  }
}

void CubeMatrixUI::useColourBall() {
  MusicManager::sharedManager()->playOneEffect(2);
  round()->addComoNum();
  CubeGroups groups = separateCubeArray();
  if (groups.empty() || groups.front().empty()) return;
  // The colour is that of the first resting plain cube in list order. The removal then takes all
  // plain cubes of that colour, moving ones too. With no resting plain cube the tool ends here,
  // though the combo was already counted.
  int colour = groups.front().front()->getCubeColor();
  releaseTheArrOfArray(groups);
  CubeGroup same;
  for (const CubePtr& c : cubes_)
    if (c->getIsNormalCube() && c->getCubeColor() == colour) same.push_back(c.get());
  removeTheArray(same);
}

void CubeMatrixUI::useBomb() {
  MusicManager::sharedManager()->playOneEffect(7);
  round()->addComoNum();
  // The board is split once, before any removal, so all groups that are large enough at this
  // moment go together.
  CubeGroups groups = separateCubeArray();
  for (const CubeGroup& g : groups)
    if (g.size() >= kMinGroup) removeTheArray(g);
  releaseTheArrOfArray(groups);
}

void CubeMatrixUI::useChangeBall() {
  MusicManager::sharedManager()->playOneEffect(6);
  // Collected first, because taking cubes out of the list during a walk over it would break the
  // walk. These cubes leave by the two clearing calls, not through removeCubeBase.
  std::vector<CubePtr> plain;
  for (const CubePtr& c : cubes_)
    if (c->getIsNormalCube()) plain.push_back(c);
  for (const CubePtr& c : plain) {
    c->starClearFromeArr();
    c->starClearUI();
  }
  static const int kStripe[kColumns] = {CUBE_GREEN, CUBE_GREEN, CUBE_PINK, CUBE_PINK, CUBE_RED, CUBE_RED, CUBE_RED};
  // Refills each column up to kRows cubes in a fixed colour per column. Special, tool and pet
  // cubes that remained count as present: with 2 left, kRows - 2 cubes are stacked upwards from
  // the spawn row.
  for (int x = 0; x < kColumns; ++x) {
    int left = 0;
    for (const CubePtr& c : cubes_)
      if (c->getLocateX() == x) ++left;
    if (left > kRows - 1) continue;
    for (int k = 0; k < kRows - left; ++k) addCube(CubeBase::createCubeBase(x, kSpawnRow + k, kStripe[x]));
  }
}

// --- the per-frame update -----------------------------------------------------------------

void CubeMatrixUI::updateCubeUI(float) {
  updateCreateCube();
  if (shoot_ && round()->getGameState() == ROUND_PLAYING) updateMonsterAttack();
}

void CubeMatrixUI::updateCreateCube() {
  // A column gets no new cube while one is in its top row, meaning it is full, or still in the
  // spawn row, where two would overlap.
  bool taken[kColumns] = {};
  for (const CubePtr& c : cubes_) {
    int x = c->getLocateX(), y = c->getLocateY();
    if (x >= 0 && x < kColumns && (y == kRows - 1 || y == kSpawnRow)) taken[x] = true;
  }
  GameDirector* d = round();
  for (int x = 0; x < kColumns; ++x) {
    if (taken[x]) continue;
    CubePtr cube;
    // The flags are read anew for each column, so one request is used up by the first free column
    // and the next columns get ordinary cubes. A special cube goes before a pet cube.
    if (d->getIsCreateSpecialCube()) {
      cube = CubeBase::createCubeSpecial(x, kSpawnRow);
      addCube(cube);
      if (d->getIsTuiSongTeShuCube()) {
        // In this mode one request yields two special cubes: the first raises doubleSpecial_ to 1
        // and leaves the flag on, the second sets it back to 0 and turns the flag off.
        if (doubleSpecial_ == 1) {
          doubleSpecial_ = 0;
          d->setIsCreateSpecialCube(false);
        } else {
          ++doubleSpecial_;
        }
      } else {
        d->setIsCreateSpecialCube(false);
      }
    } else if (d->getIsCreateCubePet()) {
      cube = CubeBase::createCubePet(x, kSpawnRow, d->getCurrentPetData().petId);
      addCube(cube, kTagPetCube);
      d->setIsCreateCubePet(false);
      if (auto* ui = GameUI::sharedManager())
        if (MonsterHomeUI* area = ui->getMonsterUI()) area->setIsCouldCount(false);
    } else {
      cube = CubeBase::createCubeBase(x, kSpawnRow, getTheColorByPer(getTheColorOfUper(x)));
      addCube(cube);
    }
    // The new cube starts its fall in this frame, so the next frame finds the spawn row free
    // again: an empty column fills one cube a frame.
    if (cube) cube->updateCheckMove(0);
  }
}

int CubeMatrixUI::randomColor() { return getRandNums(5) + 2; }

// Proposes a colour that fits where the new cube will land, one row above the highest plain cube
// of the column. Two equal side neighbours decide it; otherwise the cube below, the left one and
// the right one have a third each. With blue below, red on the left and nothing on the right, the
// last third becomes a random colour. A column without plain cubes is random too.
int CubeMatrixUI::getTheColorOfUper(int x) {
  int b = -1, top = 0;
  for (const CubePtr& c : cubes_)
    if (c->getIsNormalCube() && c->getLocateX() == x && c->getLocateY() > b) {
      b = c->getLocateY();
      top = c->getCubeColor();
    }
  if (b == -1) return randomColor();
  auto plainColourAt = [this](int cx, int cy) {
    for (const CubePtr& c : cubes_)
      if (c->getIsNormalCube() && c->getLocateX() == cx && c->getLocateY() == cy) return c->getCubeColor();
    return 0;
  };
  int left = plainColourAt(x - 1, b + 1), right = plainColourAt(x + 1, b + 1);
  int r = drawRandom();
  if (left != 0 && left == right) return left;
  int pick = r % 3 == 0 ? top : r % 3 == 1 ? left : right;
  return pick != 0 ? pick : randomColor();
}

// Keeps the fitting colour outright while few cubes can be removed, which helps groups form.
// Otherwise it keeps it in 10 of 14 draws and gives each other colour one: fitting 4 and r = 12
// picks others[2], which is 5.
int CubeMatrixUI::getTheColorByPer(int fitting) {
  int others[4], n = 0;
  for (int k = CUBE_BLUE; k <= CUBE_YELLOW && n < 4; ++k)
    if (k != fitting) others[n++] = k;
  ArrOfArrayCount count = getArrOfArrayCount(separateCubeArray());
  if ((count.clearCubes <= 14 && count.clearGroups <= 4) || (round()->getIsCrazyIng() && count.clearCubes <= 39))
    return fitting;
  int r = getRandNums(14);
  return r < 10 ? fitting : others[r - 10];
}

void CubeMatrixUI::updateMonsterAttack() {
  // Acts only on a full board. Boss stages are left out because there the monster answers wrong
  // taps instead.
  if (cubes_.size() <= kFullBoard - 1 || isBossStage(round()->getCurrentGuanKa())) return;
  const CubeGroups groups = separateCubeArray();
  ArrOfArrayCount count = getArrOfArrayCount(groups);
  CubeBase* changed = nullptr;
  // Few removable cubes make the monster help by building a group; very many make it break one.
  // Between the two limits it does nothing and no waiting time starts.
  if (count.clearCubes <= 8 && count.clearGroups <= 2)
    changed = increaseCubeRemove(groups);
  else if (count.clearCubes >= 28 && count.clearGroups >= 9)
    changed = decreaseCubeRemove(0, groups);
  if (!changed) return;
  if (auto* ui = GameUI::sharedManager())
    ui->monsterShootAction(MonsterHomeUI::getTheMonsterPosition(), changed->worldCentre());
  if (auto* pack = AnimotePack::getInstance()) pack->playAnimation(ANIMOTE_CUBE_CHANGE, changed->worldCentre());
  holdShooting(5);
}

// This flag gates both the ordinary monster's recolouring and the boss skills, so one wait holds
// back both.
void CubeMatrixUI::holdShooting(float seconds) {
  shoot_ = false;
  scheduleOnce([this](float) { setIsCouldShoot(); }, seconds, "couldShoot");
}

bool CubeMatrixUI::compareTowArrIsArround(const CubeGroup& a, const CubeGroup& b) {
  for (const CubeBase* x : a)
    for (const CubeBase* y : b)
      if (neighbours(x, y)) return true;
  return false;
}

// The group is told apart from the others by address, so it must be an element of groups and not a
// copy. The pointers returned point into groups as well.
std::vector<const CubeGroup*> CubeMatrixUI::getArroundArr(const CubeGroup& group, const CubeGroups& groups,
                                                          size_t size) {
  std::vector<const CubeGroup*> around;
  for (const CubeGroup& g : groups)
    if (&g != &group && g.size() == size && compareTowArrIsArround(group, g)) around.push_back(&g);
  return around;
}

// Looks for a pair with a single cube beside it and gives the single the pair's colour, which
// joins the three.
CubeBase* CubeMatrixUI::increaseCubeRemove(const CubeGroups& groups) {
  for (const CubeGroup& pair : groups) {
    if (pair.size() != 2) continue;
    std::vector<const CubeGroup*> singles = getArroundArr(pair, groups, 1);
    if (singles.empty()) continue;
    CubeBase* single = singles.front()->front();
    // The colour counts for the rules at once, while the picture follows after 0.6 seconds,
    // leaving time for the monster's shot to be seen.
    single->setCubeColor(pair.front()->getCubeColor());
    single->runAction(eng::Sequence::create(
        {eng::DelayTime::create(0.6f), eng::CallFunc::create([single] { single->changeCubeColor(); })}));
    return single;
  }
  return nullptr;
}

// Recolours a random cube of the first group that is large enough. The argument k only delays the
// new picture: 0 gives 0.6 seconds and 1 gives 1.1.
CubeBase* CubeMatrixUI::decreaseCubeRemove(int k, const CubeGroups& groups) {
  for (const CubeGroup& g : groups) {
    if (g.size() < kMinGroup) continue;
    CubeBase* cube = g[static_cast<size_t>(drawRandom()) % g.size()];
    cube->setCubeColor(randomColorOtherThan(cube->getCubeColor()));
    cube->runAction(eng::Sequence::create({eng::DelayTime::create(0.5f * static_cast<float>(k) + 0.6f),
                                           eng::CallFunc::create([cube] { cube->changeCubeColor(); })}));
    return cube;
  }
  return nullptr;
}

// --- boss skills --------------------------------------------------------------------------

void CubeMatrixUI::monsterTriggerSkill() {
  GameDirector* d = round();
  if (d->getGameState() != ROUND_PLAYING || !shoot_) return;
  // The skill number is a chance in 100. A successful block shows the bubble and keeps the monster
  // quiet for 2 seconds.
  if (getRandNums(100) < d->getThisSkillNum(PETSKILL_BOSS_BLOCK)) {
    addChenMoXiaoGuo();
    holdShooting(2);
    return;
  }
  GameUI* ui = GameUI::sharedManager();
  if (!ui) return;
  eng::Vec2 monster = MonsterHomeUI::getTheMonsterPosition();
  MonsterBase* boss = ui->getMonsterUI() ? ui->getMonsterUI()->getMonster() : nullptr;
  // Each boss stage has its own skill. A case returns before the shot when there is nothing to act
  // on: no cube to change, no score, too little time left, no collected item, or a boss already at
  // full health.
  switch (d->getCurrentGuanKa()) {
    case 5: {
      CubeBase* cube = decreaseCubeRemove(1, separateCubeArray());
      if (!cube) return;
      if (boss) boss->monsterShootAction();
      ui->bossOneSkill(monster, cube->worldCentre());
      break;
    }
    case 10: {
      CubeBase* cube = decreaseSpecialCube();
      if (!cube) return;
      if (boss) boss->monsterShootAction();
      ui->bossTwoSkill(monster, cube->worldCentre());
      break;
    }
    case 15:
      if (d->getTotalScore() < 1) return;
      if (boss) boss->monsterShootAction();
      ui->bossThreeSkill(monster);
      break;
    case 20:
      if (d->getCurrentCutTime() <= 2000) return;
      if (boss) boss->monsterShootAction();
      ui->bossFourSkill(monster);
      break;
    case 25:
      if (d->getCurrentBoHe() < 1) return;
      if (boss) boss->monsterShootAction();
      ui->bossFiveSkill(monster);
      break;
    case 30:
      if (!boss || boss->getMonsterCurrentHp() >= boss->getMonsterHP()) return;
      boss->monsterShootAction();
      ui->bossSixSkill(monster);
      break;
    default: break;
  }
}

CubeBase* CubeMatrixUI::decreaseSpecialCube() {
  std::vector<CubeBase*> specials;
  for (const CubePtr& c : cubes_)
    if (c->getIsSpecialCube() && c->getIsAlive()) specials.push_back(c.get());
  if (specials.empty()) return nullptr;
  CubeBase* cube = specials[static_cast<size_t>(drawRandom()) % specials.size()];
  // The player may use the special cube during the 0.6 seconds, so its kind and life are checked
  // again before it is turned back.
  cube->runAction(eng::Sequence::create({eng::DelayTime::create(0.6f), eng::CallFunc::create([cube] {
                                           if (cube->getIsSpecialCube() && cube->getIsAlive()) cube->specialToNormal();
                                         })}));
  return cube;
}

void CubeMatrixUI::addChenMoXiaoGuo() {
  GameUI* ui = GameUI::sharedManager();
  if (!ui) return;
  eng::Vec2 monster = MonsterHomeUI::getTheMonsterPosition();
  auto bubble = CubeBase::picture("z_chenmokuang.png");
  bubble->setPosition(monster.x - 140, monster.y + 80);
  eng::Size size = bubble->getContentSize();
  eng::Vec2 centre(size.width / 2, size.height / 2);
  auto dot = [&](float dx) {
    auto d = CubeBase::picture("z_chenmodian.png");
    d->setPosition(centre.x + dx, centre.y + 10);
    bubble->addChild(d);
    return d;
  };
  dot(-35);
  auto second = dot(-6);
  second->setVisible(false);
  // The dots count up twice: one at the start, two at 0.4 and three at 0.8 seconds, then one at
  // 1.2, two at 1.6 and three at 2.0. Both sequences and the bubble's own end at 2.2, so a changed
  // delay must be balanced in the others.
  second->runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.4f), eng::Show::create(), eng::DelayTime::create(0.8f), eng::Hide::create(),
       eng::DelayTime::create(0.4f), eng::Show::create(), eng::DelayTime::create(0.6f), eng::RemoveSelf::create()}));
  auto third = dot(23);
  third->setVisible(false);
  third->runAction(eng::Sequence::create(
      {eng::DelayTime::create(0.8f), eng::Show::create(), eng::DelayTime::create(0.4f), eng::Hide::create(),
       eng::DelayTime::create(0.8f), eng::Show::create(), eng::DelayTime::create(0.2f), eng::RemoveSelf::create()}));
  bubble->runAction(eng::Sequence::create({eng::DelayTime::create(2.2f), eng::RemoveSelf::create()}));
  ui->addChild(bubble, AnimotePack::kEffectZ);
}

// --- called by the round director ---------------------------------------------------------

void CubeMatrixUI::updateToolCubeCreate() {
  GameDirector* d = round();
  int elapsed = d->getMaxTime() - d->getCurrentCutTime();
  // The comparison is for equality, so a tool appears only when a call meets exactly this value: a
  // maximum of 60000 with 48000 left gives 12000 and tool 21. The clock's steps must land on these
  // values.
  if (elapsed == 12000 || elapsed == 36000)
    changeNormalToToolCube(21);
  else if (elapsed == 20000 || elapsed == 44000)
    changeNormalToToolCube(23);
  else if (elapsed == 28000 || elapsed == 52000)
    changeNormalToToolCube(24);
}

void CubeMatrixUI::changeNormalToToolCube(int type) {
  std::vector<int> props = round()->getToolVec();
  // Only tools in this round's list are handed out.
  if (std::find(props.begin(), props.end(), type) == props.end()) return;
  std::vector<CubeBase*> plain;
  for (const CubePtr& c : cubes_)
    if (c->getIsNormalCube() && c->getIsAlive()) plain.push_back(c.get());
  // Besides leaving nothing to change, no plain cubes could mean an empty list, and the draw below
  // needs at least one cube.
  if (plain.empty()) return;
  // A draw that misses a plain cube would repeat itself within the frame (see randomColorOtherThan):
  // it falls back to the plain cubes alone, by the same number.
  int r = getRandNums(static_cast<int>(cubes_.size()));
  CubeBase* hit = cubes_[r].get();
  if (!hit->getIsNormalCube() || !hit->getIsAlive()) hit = plain[static_cast<size_t>(r) % plain.size()];
  hit->changeToCubeToolType(type);
}

// Hints at the smallest group that can be removed; among equal sizes the first one stays, because
// the comparison is strict.
void CubeMatrixUI::promoteClear() {
  CubeGroups groups = separateCubeArray();
  const CubeGroup* smallest = nullptr;
  for (const CubeGroup& g : groups)
    if (g.size() >= kMinGroup && (!smallest || g.size() < smallest->size())) smallest = &g;
  if (!smallest) return;
  if (auto* pack = AnimotePack::getInstance())
    for (CubeBase* c : *smallest) pack->playAnimation(ANIMOTE_HINT, c->worldCentre());
}

void CubeMatrixUI::createSpecialCubeByPet() {
  GameDirector* d = round();
  if (!d->IsHaveThisSkill(PETSKILL_START_SPECIAL)) return;
  int n = d->getThisSkillNum(PETSKILL_START_SPECIAL);
  // The column wraps round after the last one, so a skill number above kColumns still gives valid
  // columns.
  for (int i = 0; i < n; ++i) addCube(CubeBase::createCubeSpecial(i % kColumns, kSpawnRow));
}

void CubeMatrixUI::createBoHe() {
  std::vector<CubeBase*> plain;
  for (const CubePtr& c : cubes_)
    if (c->getIsNormalCube() && c->getIsAlive()) plain.push_back(c.get());
  if (plain.empty()) return;
  plain[static_cast<size_t>(drawRandom()) % plain.size()]->tianjiaBoHe();
}

namespace {
// Special and tool cubes still to be used: one on its way out is already spent.
bool usable(const CubeBase* c) { return !c->getIsNormalCube() && !c->getIsPetCube() && c->getIsAlive(); }
}  // namespace

int CubeMatrixUI::getSpecialAndToolNum() const {
  return static_cast<int>(
      std::count_if(cubes_.begin(), cubes_.end(), [](const CubePtr& c) { return usable(c.get()); }));
}

bool CubeMatrixUI::isEnterBonuRushState() const {
  return std::any_of(cubes_.begin(), cubes_.end(), [](const CubePtr& c) { return usable(c.get()); });
}

void CubeMatrixUI::clearToolAndSpecial() {
  for (const CubePtr& c : cubes_) {
    if (!usable(c.get())) continue;
    // c refers to an element of cubes_, which the removal may erase, so a copy keeps the cube
    // alive through the click.
    CubePtr held = c;
    if (held->getIsSpecialCube())
      clickSpecialCube(held.get());
    else
      clickToolCube(held.get());
    // One cube is used per call. Going on would walk a list that the click may have changed.
    return;
  }
}

// Finds the rarest colour that still has at least three cubes, or 0 if there is none. Counts of 5,
// 2, 3, 3, 8 for colours 2 to 6 give 4: colour 3 has too few, and colour 5 only ties.
int CubeMatrixUI::getChangeColor() const {
  int counts[CUBE_YELLOW + 1] = {};
  for (const CubePtr& c : cubes_) {
    int colour = c->getCubeColor();
    if (colour >= CUBE_BLUE && colour <= CUBE_YELLOW) ++counts[colour];
  }
  int best = 0;
  for (int k = CUBE_BLUE; k <= CUBE_YELLOW; ++k)
    if (counts[k] > 2 && (best == 0 || counts[k] < counts[best])) best = k;
  return best;
}

void CubeMatrixUI::changeNormalToSpecialCube() {
  int colour = getChangeColor();
  if (colour == 0) return;
  // The cubes change kind in place. The loop walks cubes_ directly, so the conversion must not add
  // or remove list entries.
  for (const CubePtr& c : cubes_)
    if (c->getIsNormalCube() && c->getCubeColor() == colour) c->changeToCubeSpecial();
}

// --- touch and motion ---------------------------------------------------------------------

void CubeMatrixUI::setBlock(bool enabled) {
  // The cube's flag means blocked, hence the inversion. Only cubes on the board now are affected;
  // one created later starts unblocked.
  for (const CubePtr& c : cubes_) c->setIsDispearing(!enabled);
}

void CubeMatrixUI::errorClickForbidTouch() {
  setBlock(false);
  scheduleOnce([this](float) { backToResumeTouch(); }, 0.4f, "resumeTouch");
}

void CubeMatrixUI::mainNodeShake() {
  // The moves add up to zero (-5 + 10 - 5), so the node ends where it began. Any change must keep
  // that sum, or each shake would shift the board.
  mainNode_->runAction(
      eng::Sequence::create({eng::MoveBy::create(0.03f, eng::Vec2(-5, 0)), eng::MoveBy::create(0.06f, eng::Vec2(10, 0)),
                             eng::MoveBy::create(0.03f, eng::Vec2(-5, 0))}));
}

void CubeMatrixUI::mainNodeShakeByPet() {
  auto once =
      eng::Sequence::create({eng::MoveBy::create(0.05f, eng::Vec2(0, -10)), eng::MoveBy::create(0.1f, eng::Vec2(0, 20)),
                             eng::MoveBy::create(0.05f, eng::Vec2(0, -10))});
  // Each round also sums to zero (-10 + 20 - 10), so repeating it leaves no offset.
  mainNode_->runAction(eng::Repeat::create(once, 2));
}
