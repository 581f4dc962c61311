/*
 * Leads the running game from screen to screen and saves pictures of them to a folder. tourSteps
 * builds the list; a step is a set of small functions that look up the live node tree afresh at
 * each call, since nodes come and go between frames. Tour::afterFrame works through the list by
 * phases: Open presses the button that leads to a screen, Wait looks for it, Settle lets it rest,
 * then takes the picture and presses its close button. Steps marked anyTime stand outside that
 * order and are taken when they show. Frames the tour has no use for go to the bot, which plays on
 * towards the next screen.
 */
#include "Tour.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>

#include "Base/MainMenuScene.h"
#include "Base/SceneManager.h"
#include "Bot.h"
#include "BotInput.h"
#include "eng/Director.h"
#include "eng/Layer.h"
#include "eng/Menu.h"
#include "eng/MenuItem.h"
#include "eng/Node.h"
#include "eng/Sprite.h"
#include "eng/TableView.h"
#include "eng/TableViewCell.h"
#include "lobby/AccountUI.h"
#include "lobby/GoodsMenu.h"
#include "lobby/LoveHeartMenu.h"
#include "lobby/MainBeginBoard.h"
#include "lobby/ReadyBoard.h"
#include "lobby/freshmanGuide.h"
#include "pets_shops/BaseShop.h"
#include "pets_shops/PetShop.h"
#include "pets_shops/PetTK_CP.h"
#include "pets_shops/PetTK_PC.h"
#include "pets_shops/PetTK_PInfo.h"
#include "pets_shops/PetTK_PK.h"
#include "pets_shops/PetView.h"
#include "pets_shops/ToolTuiSong.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/LuckyWheel.h"
#include "round/MonsterMap.h"
#include "round/PauseBox.h"
#include "round/PopBox.h"
#include "round/StataBox.h"
#include "sdl/SdlBackend.h"
#include "social/Achievement.h"
#include "social/Announcement.h"
#include "social/AnnountmentTextDialog.h"
#include "social/DailyNodeTK.h"
#include "social/DailyQuestNode.h"
#include "social/Emailbox.h"
#include "social/OptionMenu.h"
#include "social/QandA.h"
#include "social/RankView.h"
#include "social/RankingMain.h"
#include "social/WeeklyBenefits.h"
#include "ui/STBButton.h"

namespace {

// Null while one scene changes into another, so the lookups and conditions built on it fail until
// the new scene stands.
eng::Scene* scene() {
  auto* d = eng::Director::getInstance();
  return d && !d->isInTransition() ? d->getRunningScene() : nullptr;
}
// Passes null on, so a path through several tags can be written as nested calls and ends in null
// as soon as one part is absent.
eng::Node* child(eng::Node* n, int tag) { return n ? n->getChildByTag(tag) : nullptr; }
// Null counts as not still, so a lookup's result can be passed in unchecked.
bool still(eng::Node* n) { return n && n->isVisibleInTree() && n->getNumberOfRunningActions() == 0; }
// Nothing lies over the screen: no message frame, no request under way.
bool clear() {
  eng::Scene* s = scene();
  return s && !s->getChildByTag(TAG_FRAME) && !s->getChildByTag(TAG_WAITING);
}
int sceneId() { return SceneManager::sharedManager()->getCurrentScene(); }

// Both the scene manager's id and the running scene have to agree, and the cast gives null if the
// child with tag 1 is something else.
MainMenuScene* mainMenu() {
  return sceneId() == SCENE_MAINMENU && scene() ? dynamic_cast<MainMenuScene*>(scene()->getChildByTag(1)) : nullptr;
}
// Null while the ready board exists. Steps that need the main board therefore do not show, and
// their buttons are not pressed, with the ready board over it.
eng::Node* mainBoard() {
  MainMenuScene* m = mainMenu();
  return m && !m->getChildByTag(MainMenuScene::kTagReadyBoard) ? m->getChildByTag(MainMenuScene::kTagMainBoard)
                                                               : nullptr;
}
// The shared GameUI is asked for only with the game scene current and no transition running; the
// round's conditions all start from here.
GameUI* roundScreen() { return sceneId() == SCENE_GAME && scene() ? GameUI::sharedManager() : nullptr; }
// Gives -1 where there is no round screen, so callers can compare states without checking for one
// first.
int roundState() { return roundScreen() ? GameDirector::sharedManager()->getGameState() : -1; }

RankingMain* ranking() { return dynamic_cast<RankingMain*>(child(mainBoard(), MainBeginBoard::kTagRanking)); }
// The ranking panel's tab `type` is open and shows its list or its hint.
bool rankingShows(int type) {
  // The open tab has to be the wanted one before its node is looked at, as getNode has no tab
  // argument and would otherwise answer for another list.
  RankingMain* r = ranking();
  RankingNode* node = r && r->getOpenTab() == type ? r->getNode() : nullptr;
  // While the waiting sign is on the scene the list is still on its way, so this is not yet the
  // picture wanted.
  if (!node || (scene() && scene()->getChildByTag(TAG_RANKWAITING))) return false;
  return node->getList() || node->getChildByTag(RankingNode::kTagHint) ||
         node->getChildByTag(RankingNode::kTagComingPicture);
}

MonsterMap* menuMap() {
  if (!mainMenu()) return nullptr;
  // Looked for by type among the scene's direct children. scene() cannot be null here, because
  // mainMenu() has just needed it.
  for (const auto& c : scene()->getChildren())
    if (auto* m = dynamic_cast<MonsterMap*>(c.get())) return m;
  return nullptr;
}

// The daily quest window hangs under the same tag; the cast is what tells the two apart.
WeeklyBenefits* benefitsWindow() {
  return mainMenu() ? dynamic_cast<WeeklyBenefits*>(mainMenu()->getChildByTag(MainMenuScene::kTagTaskPanel)) : nullptr;
}
OptionMenu* optionWindow() { return scene() ? dynamic_cast<OptionMenu*>(scene()->getChildByTag(TAG_OPTION)) : nullptr; }
QandA* helpScreen() { return scene() ? dynamic_cast<QandA*>(scene()->getChildByTag(TAG_QDA)) : nullptr; }
eng::Node* sideButton(int tag) { return child(child(mainBoard(), MainBeginBoard::kTagSideMenu), tag); }

// The offer is known by its parts: a menu with both a decline and a buy button, and the dimming
// node beside it. One tag alone could match another child of the scene.
eng::Node* pushOffer() {
  eng::Scene* s = scene();
  if (!s) return nullptr;
  for (const auto& c : s->getChildren()) {
    eng::Node* menu = c->getChildByTag(ToolTuiSong::kTagMenu);
    if (child(menu, ToolTuiSong::kTagDecline) && child(menu, ToolTuiSong::kTagBuy) &&
        c->getChildByTag(ToolTuiSong::kTagDim))
      return c.get();
  }
  return nullptr;
}

eng::Node* pauseButton() {
  GameUI* ui = roundScreen();
  StataBox* box = ui ? ui->getStateBox() : nullptr;
  eng::Menu* menu = box ? box->getButtonMenu() : nullptr;
  // Besides a missing menu this rules out an empty one, since the first entry is taken below as
  // the pause button.
  if (!menu || menu->getChildren().empty() || roundState() != ROUND_PLAYING) return nullptr;
  // No press until the round's cut time has reached 20000. Up to then callers get null and the
  // tour does not leave or pause the round.
  if (GameDirector::sharedManager()->getCurrentCutTime() < 20000) return nullptr;
  return menu->getChildren().front().get();
}

// The pet shop and its dialogs.
PetShop* petShop() {
  return mainMenu() && scene() ? dynamic_cast<PetShop*>(scene()->getChildByTag(TAG_PETSHOP)) : nullptr;
}
// Finds a dialog by its type among the shop's direct children; null when the shop is not open or
// has no such dialog.
template <class T>
T* petDialog() {
  PetShop* shop = petShop();
  if (!shop) return nullptr;
  for (const auto& c : shop->getChildren())
    if (auto* d = dynamic_cast<T*>(c.get())) return d;
  return nullptr;
}
// The shop is ready for a touch: at rest in its shown position, taking touches, with none of its
// four dialogs and no purchase overlay on it. The steps that press something in the shop itself
// ask this first, so that a press does not land on a dialog.
bool petShopIdle() {
  PetShop* shop = petShop();
  return still(shop) && shop->getPositionY() == PetShop::kShownY && shop->isTouchOn() && clear() &&
         !petDialog<PetTK_PInfo>() && !petDialog<PetTK_CP>() && !petDialog<PetTK_PC>() && !petDialog<PetTK_PK>() &&
         !shop->getChildByTag(PetTK_PInfo::kTagBuyOverlay);
}
// The picture of the pet with that id in the shop's grid, its page scrolled into view.
eng::Node* gridPet(int petId) {
  PetView* grid = petShopIdle() ? petShop()->getGrid() : nullptr;
  eng::TableView* table = grid ? grid->getTable() : nullptr;
  if (!table) return nullptr;
  // A cell holds an upper and a lower place, so the number of cells follows from the number of
  // listed pets.
  const int m = static_cast<int>(grid->listed().size());
  for (int b = 0; b < PetView::cellCountFor(m); ++b) {
    // Positions count from 0 and ids from 1: for pet 1 the cell sought is the one with position 0
    // as its upper or lower place.
    if (PetView::upperPosition(m, b) != petId - 1 && PetView::lowerPosition(m, b) != petId - 1) continue;
    // The table may have no cell object for an index out of view, so it is scrolled there first.
    // If the cell is still absent afterwards, the result is null and the tour asks again on a
    // later frame.
    if (!table->cellAtIndex(b)) table->scrollToIndex(b);
    eng::Node* pictures = child(table->cellAtIndex(b), ZembaTableview::kPictureGroupTag);
    if (!pictures) return nullptr;
    // The grid can show a pet with either of two pictures: for pet 1, "h_pet_1.png" or
    // "h_pet_h1.png".
    const std::string names[] = {"h_pet_" + std::to_string(petId) + ".png", "h_pet_h" + std::to_string(petId) + ".png"};
    for (const auto& c : pictures->getChildren())
      if (auto* s = dynamic_cast<eng::Sprite*>(c.get());
          s && (s->getPictureName() == names[0] || s->getPictureName() == names[1]))
        return s;
  }
  return nullptr;
}
// Null if the dialog is closed or lacks that button. The steps use this also to tell which state
// of the dialog is open: buying, deploying or upgrading.
eng::Node* petInfoButton(int tag) {
  auto* info = petDialog<PetTK_PInfo>();
  return info ? info->getButton(tag) : nullptr;
}

// The tutorial standing at `step` (and, in step 4, at button row `row`) over screens that have
// come to rest; its own finger and buttons never stop moving.
bool tutorialAt(int step, int row) {
  auto* g = scene() ? dynamic_cast<freshmanGuide*>(scene()->getChildByTag(TAG_FRESHMANGUIDE)) : nullptr;
  // `row` is compared in each step, not just in step 4; the stops in tourSteps give -1 for the
  // others.
  if (!g || g->getCurrentFram() != step || g->getRow() != row || g->isWaitingForHelp() || !clear()) return false;
  MainMenuScene* m = sceneId() == SCENE_MAINMENU ? dynamic_cast<MainMenuScene*>(scene()->getChildByTag(1)) : nullptr;
  eng::Node* ready = m ? m->getChildByTag(MainMenuScene::kTagReadyBoard) : nullptr;
  // A ready board that is there must have arrived at y 0; without one this check is passed over.
  if (ready && (ready->getNumberOfRunningActions() > 0 || ready->getPosition().y != 0)) return false;
  auto* options = dynamic_cast<OptionMenu*>(scene()->getChildByTag(TAG_OPTION));
  // The options need not be open, but if they are, their frame must have stopped moving.
  return !options || still(options->getFrame());
}

// What a part of the screen covers: its pictures and texts, not the full-screen layers and menus
// that only hold them.
bool addBounds(const eng::Node* n, eng::Rect& box, bool& any) {
  // A hidden node takes its whole subtree out of the picture, so its children are not visited.
  if (!n->isVisible()) return any;
  // A holder's own size is left out, but the walk still goes through its children; otherwise one
  // full-screen menu would stretch the crop to the whole frame.
  const bool holder = dynamic_cast<const eng::Layer*>(n) || dynamic_cast<const eng::Menu*>(n);
  const eng::Size size = n->getContentSize();
  if (!holder && size.width > 0 && size.height > 0) {
    const eng::Rect r = n->worldBoundingBox();
    // `any` says whether `box` holds a rectangle yet. The caller starts it at false, and the first
    // part then replaces the box instead of being joined to an unset one.
    if (!any) {
      box = r;
    } else {
      // The smallest box around both: (10,10) to (50,40) joined with (30,20) to (90,60) gives the
      // corner (10,10) and a size of 80 by 50.
      const float x0 = std::min(box.minX(), r.minX()), y0 = std::min(box.minY(), r.minY());
      const float x1 = std::max(box.maxX(), r.maxX()), y1 = std::max(box.maxY(), r.maxY());
      box = eng::Rect(x0, y0, x1 - x0, y1 - y0);
    }
    any = true;
  }
  for (const auto& c : n->getChildren()) addBounds(c.get(), box, any);
  return any;
}

}  // namespace

// The screens in the order a fresh player meets them. A screen joins the tour here.
std::vector<TourStep> tourSteps() {
  std::vector<TourStep> s;
  // The pointer returned leads into the vector and may dangle after the next add, when the vector
  // grows. Set a step's fields before adding another.
  auto add = [&s](std::string name, std::function<bool()> shown) {
    TourStep t;
    t.name = std::move(name);
    t.shown = std::move(shown);
    s.push_back(std::move(t));
    return &s.back();
  };
  // With neither open nor close, the tour just waits for this screen and leaves answering it to
  // the bot.
  add("AlterBox", [] { return still(scene() ? scene()->getChildByTag(TAG_MODIFYNAME) : nullptr); });
  // The server's welcome announcements a second into the main menu: the picture (once it is in),
  // then the text, each confirmed.
  {
    auto picture = [] {
      return scene() ? dynamic_cast<Announcement*>(scene()->getChildByTag(TAG_ANNOUNCEMENT)) : nullptr;
    };
    // This picture and the text after it use the same scene tag, so each lookup casts to its own
    // class and gives null for the other.
    TourStep* t = add("Announcement", [picture] {
      Announcement* a = picture();
      return a && still(a->getBoard()) && a->getPictureList() && clear();
    });
    t->close = [picture] {
      Announcement* a = picture();
      return a ? child(child(a->getBoard(), Announcement::kTagMenu), Announcement::kTagConfirm) : nullptr;
    };
    auto text = [] {
      return scene() ? dynamic_cast<AnnountmentTextDialog*>(scene()->getChildByTag(TAG_ANNOUNCEMENT)) : nullptr;
    };
    t = add("AnnountmentTextDialog", [text] { return text() && still(text()->getBoard()) && clear(); });
    t->close = [text] {
      AnnountmentTextDialog* d = text();
      return d ? child(child(d->getBoard(), AnnountmentTextDialog::kTagMenu), AnnountmentTextDialog::kTagConfirm)
               : nullptr;
    };
  }
  // The weekly login box a fresh player meets one second into the main menu; its reward is taken.
  {
    TourStep* t = add("DailyNodeTK", [] { return still(scene() ? scene()->getChildByTag(TAG_DAILYSIGN) : nullptr); });
    t->close = [] {
      eng::Node* box = child(scene(), TAG_DAILYSIGN);
      return child(child(child(box, DailyNodeTK::kTagFrame), DailyNodeTK::kTagMenu), DailyNodeTK::kTagConfirm);
    };
  }
  // A new player's tutorial, step by step as the bot plays it; its last press starts a round.
  {
    // Pairs of tutorial step and button row, in the order they come up. The number in the
    // picture's name counts these stops and not the steps: {4, 0} is the third and becomes
    // "freshmanGuide-3", {9, -1} the eleventh.
    const std::pair<int, int> stops[] = {{1, -1}, {2, -1}, {4, 0},  {4, 1},  {4, 2}, {4, 3},
                                         {5, -1}, {6, -1}, {7, -1}, {8, -1}, {9, -1}};
    int n = 0;
    // The name and row are fixed when the step is built: the lambda copies both values, since it
    // runs long after this loop has ended.
    for (auto [step, row] : stops)
      add("freshmanGuide-" + std::to_string(++n), [step = step, row = row] {
        return tutorialAt(step, row);
      })->settleFrames = 40;
  }
  // The main menu once what it opens at first has been answered. After the tutorial's round, the
  // way back to it is the pause box's.
  {
    TourStep* t = add("MainMenuScene", [] { return still(mainBoard()) && clear(); });
    t->settleFrames = 90;
    // Leaving a round takes two presses on different frames: first the pause button, then, once
    // the box has come to rest, its main menu button. While the box still moves the answer is null
    // and nothing is pressed.
    t->assist = [] {
      if (auto* box = static_cast<PauseBox*>(child(roundScreen(), GameUI::kTagPauseBox)))
        return still(box) ? child(box->getMenu(), PauseBox::kTagMainMenu) : nullptr;
      return pauseButton();
    };
  }
  // Parts of the main menu, each on its own.
  auto part = [&](std::string name, std::function<eng::Node*()> node) {
    // The same lookup serves as the condition and as the crop. These parts have no button of their
    // own and must already be on screen, so the bot is held back from leaving the menu and the
    // wait is short.
    TourStep* t = add(std::move(name), [node] { return node() && clear(); });
    t->crop = node;
    t->holdBot = true;
    t->timeout = 3;
    t->settleFrames = 1;
  };
  part("MainBeginBoard", [] { return still(mainBoard()) ? mainBoard() : nullptr; });
  part("GoodsMenu", [] { return mainBoard() ? mainMenu()->getChildByTag(MainMenuScene::kTagGoodsMenu) : nullptr; });
  part("LoveHeartMenu", [] { return child(mainBoard(), MainBeginBoard::kTagHeartsPanel); });
  // The main board's task and achievement windows, each opened by its button and closed by its own.
  auto window = [&](std::string name, int button, int tag, int closeTag, std::function<eng::Node*(eng::Node*)> menu) {
    // `tag` finds the window and `menu` finds the menu with the close button inside it, because
    // the windows nest that menu differently: one has it in a frame, the other directly.
    TourStep* t = add(std::move(name), [tag] {
      eng::Node* w = mainMenu() ? mainMenu()->getChildByTag(tag) : nullptr;
      return still(w) && clear();
    });
    t->open = [button] { return child(child(mainBoard(), MainBeginBoard::kTagSideMenu), button); };
    t->close = [tag, closeTag, menu] {
      eng::Node* w = mainMenu() ? mainMenu()->getChildByTag(tag) : nullptr;
      return w ? child(menu(w), closeTag) : nullptr;
    };
  };
  window("DailyQuestNode", MainBeginBoard::kTagTask, MainMenuScene::kTagTaskPanel, DailyQuestNode::kTagClose,
         [](eng::Node* w) { return child(child(w, DailyQuestNode::kTagFrame), DailyQuestNode::kTagMenu); });
  window("Achievement", MainBeginBoard::kTagAchieve, MainMenuScene::kTagAchievement, Achievement::kTagClose,
         [](eng::Node* w) { return child(w, Achievement::kTagCloseMenu); });
  // The ranking panel on its city tab, the world list, and the mailbox with the welcome mails.
  {
    TourStep* t = add("RankingMain", [] { return rankingShows(RANKING_CITY) && clear(); });
    // The crop is the whole main board, with the panel in its place, and not the panel alone.
    t->crop = [] { return ranking() ? mainBoard() : nullptr; };
    t->holdBot = true;
    t->timeout = 20;
    t->settleFrames = 10;
  }
  {
    TourStep* t = add("RankView", [] { return rankingShows(RANKING_WORLD) && clear(); });
    t->open = [] { return ranking() ? ranking()->getTab(RANKING_WORLD) : nullptr; };
    // Pressing the city tab does for closing. It also puts back the list from which the next step
    // opens a player's card.
    t->close = [] { return ranking() ? ranking()->getTab(RANKING_CITY) : nullptr; };
    t->crop = [] { return ranking() ? mainBoard() : nullptr; };
    t->timeout = 20;
    t->settleFrames = 80;
  }
  // A player's detail card, from the city list: entries take touches once the tutorial's round
  // is behind the player.
  {
    TourStep* t = add("RankTKNode", [] {
      return still(scene() ? scene()->getChildByTag(RankView::kTagDetailCard) : nullptr) && clear();
    });
    t->open = [] {
      RankView* list = rankingShows(RANKING_CITY) ? ranking()->getNode()->getList() : nullptr;
      // Null until the city list is there and takes touches; the tour then lets the bot have the
      // frame and asks again.
      if (!list || RankView::touchesIgnored() || !list->getTable()) return static_cast<eng::Node*>(nullptr);
      // The second entry is preferred, the first serves when the list has no second cell.
      eng::TableViewCell* cell = list->getTable()->cellAtIndex(1);
      if (!cell) cell = list->getTable()->cellAtIndex(0);
      return child(child(cell, ZembaTableview::kPictureGroupTag), ZembaTableview::kFirstPictureTag);
    };
    t->close = [] {
      eng::Node* card = scene() ? scene()->getChildByTag(RankView::kTagDetailCard) : nullptr;
      return child(child(card, RankTKNode::kTagMenu), RankTKNode::kTagConfirm);
    };
    t->timeout = 20;
  }
  {
    TourStep* t = add("Emailbox", [] {
      auto* box = dynamic_cast<Emailbox*>(scene() ? scene()->getChildByTag(TAG_EMAILBOX) : nullptr);
      return still(box) && box->getView() && clear();
    });
    // The mailbox button sits in the same side menu as those of the windows above, but the box
    // itself hangs on the scene and not on the main menu.
    t->open = [] { return child(child(mainBoard(), MainBeginBoard::kTagSideMenu), MainBeginBoard::kTagEmail); };
    t->close = [] {
      auto* box = dynamic_cast<Emailbox*>(scene() ? scene()->getChildByTag(TAG_EMAILBOX) : nullptr);
      return box ? box->getButton(Emailbox::kTagClose) : nullptr;
    };
    t->timeout = 20;
  }
  {
    TourStep* t = add("MonsterMap-best", [] { return still(menuMap()) && clear(); });
    t->open = [] { return child(child(mainBoard(), MainBeginBoard::kTagSideMenu), MainBeginBoard::kTagMap); };
    t->close = [] { return child(child(menuMap(), MonsterMap::kTagBackMenu), MonsterMap::kTagBackButton); };
    t->settleFrames = 30;
  }
  // The shops, from the goods menu's plus buttons and the hearts panel's.
  auto shop = [&](std::string name, int tag, std::function<eng::Node*()> button) {
    // `tag` names the shop on the scene. What has to be still, and what holds the close button, is
    // the BaseShop node inside it.
    TourStep* t = add(std::move(name), [tag] {
      eng::Node* base = child(scene() ? scene()->getChildByTag(tag) : nullptr, BaseShop::kTag);
      return still(base) && clear();
    });
    t->open = std::move(button);
    t->close = [tag] {
      eng::Node* base = child(scene() ? scene()->getChildByTag(tag) : nullptr, BaseShop::kTag);
      return child(child(base, BaseShop::kTagCloseMenu), BaseShop::kTagClose);
    };
    t->timeout = 20;
  };
  // Gives back a function rather than a node, since the goods menu has to be looked up when the
  // press is due and not while the list is built.
  auto goodsButton = [](int tag) {
    return [tag] {
      eng::Node* goods = mainBoard() ? mainMenu()->getChildByTag(MainMenuScene::kTagGoodsMenu) : nullptr;
      return child(child(goods, GoodsMenu::kTagMenu), tag);
    };
  };
  shop("ZuanshiShop", TAG_CRYTALSHOP, goodsButton(GoodsMenu::kTagAddCrytal));
  shop("GoldShop", TAG_MINTSHOP, goodsButton(GoodsMenu::kTagAddMint));
  shop("TiliShop", TAG_LOVEHEARTSHOP, [] {
    return child(child(child(mainBoard(), MainBeginBoard::kTagHeartsPanel), LoveHeartMenu::kTagMenu),
                 LoveHeartMenu::kTagAddButton);
  });
  // The weekly benefits, help and the options from the main board.
  {
    TourStep* t = add("WeeklyBenefits", [] {
      WeeklyBenefits* w = benefitsWindow();
      // Being still is not enough: the window must also stand at y -30, its resting place.
      return still(w) && w->getPosition().y == -30 && clear();
    });
    t->open = [] { return sideButton(MainBeginBoard::kTagBenefits); };
    t->close = [] {
      return child(child(child(benefitsWindow(), WeeklyBenefits::kTagFrame), WeeklyBenefits::kTagMenu),
                   WeeklyBenefits::kTagClose);
    };
  }
  {
    // Help opens from the options, which stay open under it for their own picture.
    TourStep* t = add("QandA", [] { return still(helpScreen()) && clear(); });
    // Works in two rounds. The first press opens the options; as help has not come 3 seconds
    // later, the tour returns to Open and calls this again, which now finds the options and gives
    // their help button.
    t->open = []() -> eng::Node* {
      if (OptionMenu* o = optionWindow()) return still(o->getFrame()) ? o->getButton(OptionMenu::kTagHelp) : nullptr;
      return sideButton(MainBeginBoard::kTagOption);
    };
    t->close = [] { return child(child(helpScreen(), QandA::kTagMenu), QandA::kTagClose); };
  }
  {
    TourStep* t = add("OptionMenu", [] {
      // After the help screen closes the options are still there, so the Open phase finds this
      // step shown already and presses nothing.
      OptionMenu* o = optionWindow();
      return o && still(o->getFrame()) && !helpScreen() && clear();
    });
    t->open = [] { return sideButton(MainBeginBoard::kTagOption); };
    t->close = [] { return optionWindow() ? optionWindow()->getButton(OptionMenu::kTagClose) : nullptr; };
  }
  add("ReadyBoard", [] {
    // Nothing opens this one either; the bot gets there by itself. The board has to be at rest at
    // y 0, as in the tutorial's check.
    eng::Node* r = mainMenu() ? mainMenu()->getChildByTag(MainMenuScene::kTagReadyBoard) : nullptr;
    return still(r) && r->getPosition().y == 0 && clear();
  });
  // The pet shop from the ready board: the first pet bought, put on the first site, and the
  // choosers and the site opening looked at and left (the diamonds stay for the round's offers).
  {
    // From here to "PetShop-deployed" the steps build on each other: the pet bought in one is
    // deployed in a later one, and the occupied site is what the last dialogs show. Changing their
    // order, or dropping one, leaves later steps waiting for a state that does not come.
    TourStep* t = add("PetShop", [] { return petShopIdle(); });
    t->open = [] {
      auto* board =
          mainMenu() ? dynamic_cast<ReadyBoard*>(mainMenu()->getChildByTag(MainMenuScene::kTagReadyBoard)) : nullptr;
      return board && still(board) ? static_cast<eng::Node*>(board->getButton(ReadyBoard::kTagPetShop)) : nullptr;
    };
    t->settleFrames = 60;
    // Left open after its picture, because the next step presses the Buy button in this same
    // dialog.
    t = add("PetTK_PInfo-buy", [] { return still(petDialog<PetTK_PInfo>()) && petInfoButton(PetTK_PInfo::kTagBuy); });
    t->open = [] { return gridPet(1); };
    t = add("PetTK_PInfo-bought", [] {
      PetShop* shop = petShop();
      return shop && shop->getChildByTag(PetTK_PInfo::kTagBuyOverlay) && clear();
    });
    t->open = [] { return petInfoButton(PetTK_PInfo::kTagBuy); };
    // The OK button lies one level down in one of the overlay's children, so they are searched in
    // turn; without an overlay the loop runs over an empty list.
    t->close = [] {
      eng::Node* overlay = petShop() ? petShop()->getChildByTag(PetTK_PInfo::kTagBuyOverlay) : nullptr;
      for (const auto& c : overlay ? overlay->getChildren() : std::vector<eng::NodePtr>{})
        if (eng::Node* ok = c->getChildByTag(PetTK_PInfo::kTagBuyOverlayOk)) return ok;
      return static_cast<eng::Node*>(nullptr);
    };
    t->settleFrames = 40;
    // The dialog of the same pet again, now with a Deploy button. Opening it goes through gridPet,
    // which needs the shop idle, so the purchase overlay must have gone first.
    t = add("PetTK_PInfo-deploy",
            [] { return still(petDialog<PetTK_PInfo>()) && petInfoButton(PetTK_PInfo::kTagDeploy); });
    t->open = [] { return gridPet(1); };
    t = add("PetTK_CP", [] { return still(petDialog<PetTK_CP>()); });
    t->open = [] { return petInfoButton(PetTK_PInfo::kTagDeploy); };
    // Choosing a site doubles as closing the chooser: site 1 gets the pet, which the later steps
    // count on.
    t->close = [] {
      auto* chooser = petDialog<PetTK_CP>();
      return chooser ? static_cast<eng::Node*>(chooser->getSiteButton(1)) : nullptr;
    };
    // The Deploy button has to be gone as well, which marks the pet as placed; the Upgrade button
    // alone is not taken as proof.
    t = add("PetTK_PInfo-upgrade", [] {
      return still(petDialog<PetTK_PInfo>()) && petInfoButton(PetTK_PInfo::kTagUpgrade) &&
             !petInfoButton(PetTK_PInfo::kTagDeploy);
    });
    t->open = [] { return gridPet(1); };
    t->close = [] {
      return child(child(petDialog<PetTK_PInfo>(), PetTK_PInfo::kTagCloseMenu), PetTK_PInfo::kTagClose);
    };
    t = add("PetTK_PK", [] { return still(petDialog<PetTK_PK>()); });
    // Site 2 and site 1 lead to different dialogs: this one is the site opening, while site 1,
    // holding the pet by now, brings up the chooser of the step after.
    t->open = [] { return petShopIdle() ? static_cast<eng::Node*>(petShop()->getSiteButton(2)) : nullptr; };
    t->close = [] { return child(child(petDialog<PetTK_PK>(), PetTK_PK::kTagMenu), PetTK_PK::kTagClose); };
    t = add("PetTK_PC", [] { return still(petDialog<PetTK_PC>()); });
    t->open = [] { return petShopIdle() ? static_cast<eng::Node*>(petShop()->getSiteButton(1)) : nullptr; };
    t->close = [] { return child(child(petDialog<PetTK_PC>(), PetTK_PC::kTagCloseMenu), PetTK_PC::kTagClose); };
    // The picture on the first site shows that the pet has arrived there. Closing the shop after
    // this leads back to the ready board.
    t = add("PetShop-deployed",
            [] { return petShopIdle() && child(petShop()->getSites(), PetShop::kFirstSitePicture); });
    t->close = [] { return child(child(petShop(), PetShop::kTagCloseMenu), PetShop::kTagClose); };
    t->settleFrames = 40;
  }
  // The round's screens come as the bot plays it.
  auto inRound = [&](std::string name, std::function<bool()> shown, bool optional = false) {
    // anyTime takes the step out of the ordered list: afterFrame looks for it on each frame it
    // gets to. An optional one may fail to appear without holding up roundScreensTaken.
    TourStep* t = add(std::move(name), std::move(shown));
    t->anyTime = true;
    t->optional = optional;
  };
  // The play time must be past 6000, so the picture shows a round under way and not its first
  // moments.
  inRound("GameScene",
          [] { return roundState() == ROUND_PLAYING && GameDirector::sharedManager()->getPlayTime() > 6000; });
  inRound(
      "GameScene-frenzy", [] { return roundScreen() && GameDirector::sharedManager()->getIsCrazyIng(); }, true);
  inRound("PopBox", [] { return roundState() == ROUND_LASTCHANCE && still(child(roundScreen(), GameUI::kTagPopBox)); });
  inRound(
      "LuckyWheel",
      [] {
        // The cast is unchecked and relies on the tag belonging to the wheel alone; a null child
        // stays null and is caught by still().
        auto* w = static_cast<LuckyWheel*>(child(roundScreen(), GameUI::kTagLuckyWheel));
        return roundState() == ROUND_WHEEL && still(w) && w->getIsStopped();
      },
      true);
  inRound(
      "LuckyWheel-prize",
      [] {
        // Told apart from the wheel before a spin by a spin count above zero and the prize amount
        // on show.
        auto* w = static_cast<LuckyWheel*>(child(roundScreen(), GameUI::kTagLuckyWheel));
        return roundState() == ROUND_WHEEL && still(w) && w->getIsStopped() && w->getSpinsDone() > 0 &&
               w->getChildByTag(LuckyWheel::kTagPrizeAmount) && clear();
      },
      true);
  // The wait until 1500 of over time leaves the map time to appear fully after the round's end.
  inRound("MonsterMap", [] {
    return roundState() == ROUND_GAMEOVER && child(roundScreen(), GameUI::kTagMap) &&
           GameDirector::sharedManager()->getOverTime() >= 1500;
  });
  inRound("AccountUI", [] {
    auto* a = static_cast<AccountUI*>(child(child(roundScreen(), GameUI::kTagGameBox), GameUI::kTagAccount));
    return a && a->getIsFinished() && clear();
  });
  {
    // Not an inRound step although it belongs to a round: it has a button, so the tour opens it
    // itself when its turn comes. Until pauseButton gives a node, the bot plays on.
    TourStep* t = add("PauseBox", [] { return still(child(roundScreen(), GameUI::kTagPauseBox)); });
    t->open = [] { return pauseButton(); };
    t->close = [] {
      auto* box = static_cast<PauseBox*>(child(roundScreen(), GameUI::kTagPauseBox));
      return box ? child(box->getMenu(), PauseBox::kTagContinue) : nullptr;
    };
  }
  // The boost offer comes when the rounds played are a multiple of four: once a round has been
  // played out, the rounds until then are started and left at once through the pause box.
  {
    TourStep* t = add("ToolTuiSong", [] { return still(pushOffer()); });
    // The same two presses as on the way back to the main menu, repeated for as many rounds as it
    // takes; hence the long time-out.
    t->assist = [] {
      if (auto* box = static_cast<PauseBox*>(child(roundScreen(), GameUI::kTagPauseBox)))
        return still(box) ? child(box->getMenu(), PauseBox::kTagMainMenu) : nullptr;
      return pauseButton();
    };
    t->timeout = 400;
  }
  return s;
}

// Input, bot and backend are kept as references and have to outlive the tour. `done_` runs
// parallel to `steps_`, one flag for each. A folder that cannot be made is not reported here; it
// shows when a picture cannot be saved.
Tour::Tour(std::string dir, TouchInput& input, Bot& bot, eng::SdlBackend& backend)
    : dir_(std::move(dir)), input_(input), bot_(bot), backend_(backend), steps_(tourSteps()) {
  done_.assign(steps_.size(), false);
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
}

// Presses the middle of the node and keeps the point, as the release has to come at the same place
// on the next call of afterFrame. False means that nothing was pressed: no node, a hidden one or a
// disabled menu item.
bool Tour::tapNode(eng::Node* n) {
  if (!n || !n->isVisibleInTree()) return false;
  if (auto* mi = dynamic_cast<eng::MenuItem*>(n); mi && !mi->isEnabled()) return false;
  const eng::Rect r = n->worldBoundingBox();
  pressX_ = r.midX();
  pressY_ = r.midY();
  input_.press({pressX_, pressY_});
  pressed_ = true;
  return true;
}

// Saves the last frame, cut to the step's crop if it has one. The captured surface belongs to this
// function and is freed here; the result is true only if the file was written.
bool Tour::shoot(const TourStep& step) {
  const std::string path = (std::filesystem::path(dir_) / (step.name + ".png")).string();
  SDL_Surface* frame = backend_.captureLastFrame();
  if (!frame) return false;
  SDL_Surface* out = frame;
  if (step.crop) {
    if (eng::Node* n = step.crop()) {
      // Design space to the frame's pixels: the backend's own mapping, inverted.
      const eng::Vec2 o = backend_.pixelsToDesign({0, 0}), u = backend_.pixelsToDesign({1000, 1000});
      // Design units per pixel on each axis, taken from two mapped points 1000 pixels apart. Where
      // design y points up and pixel y down, `sy` comes out negative, which turns the picture the
      // right way round below.
      const float sx = (u.x - o.x) / 1000, sy = (u.y - o.y) / 1000;
      eng::Rect r;
      bool any = false;
      // A node without any visible part of its own size falls back to its plain bounding box.
      if (!addBounds(n, r, any)) r = n->worldBoundingBox();
      int x0 = static_cast<int>((r.minX() - o.x) / sx), x1 = static_cast<int>((r.maxX() - o.x) / sx);
      // The upper edge in design space is the first pixel row. If pixel (0,0) maps to y 800 and
      // `sy` is -1, a box from 600 to 700 gives y0 = (700 - 800) / -1 = 100 and y1 = 200.
      int y0 = static_cast<int>((r.maxY() - o.y) / sy), y1 = static_cast<int>((r.minY() - o.y) / sy);
      x0 = std::max(0, x0);
      y0 = std::max(0, y0);
      x1 = std::min(frame->w, x1);
      y1 = std::min(frame->h, y1);
      // After clipping to the frame, a crop of 4 pixels or less either way is not worth a picture;
      // the whole frame is saved instead.
      if (x1 - x0 > 4 && y1 - y0 > 4) {
        out = SDL_CreateRGBSurfaceWithFormat(0, x1 - x0, y1 - y0, 32, frame->format->format);
        SDL_Rect src{x0, y0, x1 - x0, y1 - y0};
        if (out) SDL_BlitSurface(frame, &src, out, nullptr);
      }
    }
  }
  const bool ok = out && IMG_SavePNG(out, path.c_str()) == 0;
  // `out` is either the frame itself or a copy of its own, so it is freed separately only when the
  // two differ.
  if (out && out != frame) SDL_FreeSurface(out);
  SDL_FreeSurface(frame);
  if (ok) saved_.push_back(step.name);
  std::printf("tour: %s %s\n", ok ? "saved" : "could not save", path.c_str());
  std::fflush(stdout);
  return ok;
}

// Decides when the shortcuts out of a round may be used. Optional screens are passed over, because
// a run in which one never came would otherwise never be allowed to leave.
bool Tour::roundScreensTaken() const {
  for (size_t i = 0; i < steps_.size(); ++i)
    if (steps_[i].anyTime && !steps_[i].optional && !done_[i]) return false;
  return true;
}

// Call it after each frame until it returns true, when the list is worked through. A call makes at
// most one press, release or picture, so the game gets a frame to react in between.
bool Tour::afterFrame() {
  // The finger goes up one call after it went down, and nothing else happens in that call, so the
  // press and the release reach the game in different frames.
  if (pressed_) {
    input_.release({pressX_, pressY_});
    pressed_ = false;
    return false;
  }
  // The round's screens are taken whenever they show.
  for (size_t i = 0; i < steps_.size(); ++i)
    if (steps_[i].anyTime && !done_[i] && steps_[i].shown()) {
      bot_.holdOff();
      // A picture that could not be saved leaves the flag false, so it is tried again for as long
      // as the screen shows.
      done_[i] = shoot(steps_[i]);
      return false;
    }
  while (next_ < steps_.size() && steps_[next_].anyTime) ++next_;
  // The ordered steps that timed out are in `missing_` already; only those taken at any time are
  // still to be added, the optional ones with a note.
  if (next_ >= steps_.size()) {
    for (size_t i = 0; i < steps_.size(); ++i)
      if (!done_[i] && steps_[i].anyTime)
        missing_.push_back(steps_[i].name + (steps_[i].optional ? " (not shown on this run)" : ""));
    return true;
  }
  const TourStep& step = steps_[next_];
  // Time is counted in frames, 60 to the second, so the time-outs follow the game and not the wall
  // clock: 1200 frames are 20 seconds, however fast they run.
  const double now = eng::Director::getInstance()->getTotalFrames() / 60.0;
  // Starts the next step's time-out at its turn, so a slow step takes nothing from the one behind
  // it.
  auto nextStep = [&] {
    ++next_;
    phase_ = Phase::Open;
    stepStart_ = eng::Director::getInstance()->getTotalFrames() / 60.0;
  };
  if (stepStart_ == 0) stepStart_ = now;
  // The time-out spans the phases Open, Wait and Settle together. Giving a step up presses
  // nothing, and the next one starts from whatever is on screen.
  if (now - stepStart_ > step.timeout) {
    missing_.push_back(step.name);
    std::fprintf(stderr, "tour: %s did not show within %.0f s\n", step.name.c_str(), step.timeout);
    nextStep();
    return false;
  }
  switch (phase_) {
    case Phase::Open:
      // Without a button there is nothing to open, so Wait is handled within the same frame. The
      // call goes one level deep, since the phase is no longer Open.
      if (!step.open) {
        phase_ = Phase::Wait;
        return afterFrame();
      }
      // The screen may be there already, left by the step before; pressing its button again could
      // then hit something else.
      if (step.shown()) {
        phase_ = Phase::Settle;
        settle_ = step.settleFrames;
        bot_.holdOff();
        return false;
      }
      // With no button to press yet, or one that cannot be pressed, the frame goes to the bot,
      // which may bring the game to where the button is.
      if (eng::Node* n = step.open(); n && tapNode(n)) {
        bot_.holdOff();
        openedAt_ = now;
        phase_ = Phase::Wait;
        return false;
      }
      bot_.afterFrame();
      return false;
    case Phase::Wait:
      if (step.shown()) {
        phase_ = Phase::Settle;
        settle_ = step.settleFrames;
        bot_.holdOff();
        return false;
      }
      // For screens the bot would leave: nobody touches anything, and either the screen comes or
      // the time-out ends the step.
      if (step.holdBot) {
        bot_.holdOff();
        return false;
      }
      // Its shortcut only once the round's own screens have been taken: the bot plays one round out.
      if (step.assist && roundScreensTaken()) {
        // If the shortcut has nothing to press, the code below carries on as for any other step.
        if (eng::Node* n = step.assist(); n && tapNode(n)) {
          bot_.holdOff();
          return false;
        }
      }
      if (step.open) {
        // Opened by the tour's own touch: give it a moment, and touch again if nothing came.
        bot_.holdOff();
        // Going back to Open calls the step's open function again, which may by then name a
        // different button, as the one for help does.
        if (now - openedAt_ > 3) phase_ = Phase::Open;
        return false;
      }
      bot_.afterFrame();
      return false;
    case Phase::Settle:
      bot_.holdOff();
      // The bot is held off while the picture comes to rest. With settleFrames at 40, the first 39
      // calls return here and the 40th goes on; with 1, the first does.
      if (--settle_ > 0) return false;
      // Asked again because the screen may have closed or changed while settling; then the wait
      // starts over, still under the same time-out.
      if (!step.shown()) {
        phase_ = Phase::Wait;
        return false;
      }
      done_[next_] = shoot(step);
      // The close press comes after the picture and is not checked: if there is no button, the
      // list moves on all the same. Its release falls to the next call, before the next step is
      // looked at.
      if (step.close) tapNode(step.close());
      nextStep();
      return false;
    default: return false;
  }
}
