// The pet head's flight on the round screen: from the landed pet cube up to the waiting pet, and
// the rewards of skills 9 and 3 on the way. It belongs with the pets, so it lives here.
#include <cstdio>

#include "Base/VisibleRect.h"
#include "eng/Actions.h"
#include "pets_shops/PETSKILLTYPE.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"
#include "round/MonsterPictures.h"

namespace {

constexpr int kHeadZ = 2;
constexpr int kMintKindPetAttack = 1;
// Skills 9 and 3 pay only when the pet that bears the same number attacks.
constexpr int kMintPetType = 9;
constexpr int kScorePetType = 3;

}  // namespace

void GameUI::displayCubePetAtteck(eng::Vec2 point) {
  const PETDATA pet = GameDirector::sharedManager()->getCurrentPetData();
  auto head = monsterpic::picture("h_pet_touxiang.png");
  if (!head) return;
  char name[32];
  std::snprintf(name, sizeof name, "z_pethead%d.png", pet.petId);
  if (auto face = monsterpic::picture(name)) {
    const eng::Size size = head->getContentSize();
    face->setPosition(size.width / 2, size.height / 2);
    head->addChild(face);
  }
  // The rewards are the attacking pet's; the next pet may have entered before they are paid.
  head->setTag(pet.petId);
  head->setPosition(point);
  addChild(head, kHeadZ);

  const eng::Rect vis = VisibleRect::getVisibleRect();
  const float left = vis.minX(), top = vis.maxY(), w = vis.size.width, h = vis.size.height;
  eng::Node* node = head.get();
  head->runAction(eng::Sequence::create({
      eng::Spawn::create({eng::ScaleTo::create(1.0f, 1.25f), eng::RotateBy::create(1.0f, 360),
                          eng::MoveTo::create(1.0f, eng::Vec2(left + 0.05f * w, top - 0.15f * h + 40))}),
      eng::Spawn::create({eng::ScaleTo::create(0.4f, 0.7f), eng::RotateBy::create(0.4f, 180),
                          eng::MoveTo::create(0.4f, eng::Vec2(left + 0.05f * w, top - 0.181f * h + 40))}),
      eng::CallFunc::create([this, node] { petSkill(node); }),
      eng::Spawn::create(
          {eng::RotateBy::create(0.2f, 90), eng::MoveTo::create(0.2f, eng::Vec2(left + 0.25f * w, top - 0.181f * h))}),
      eng::RemoveSelf::create(),
  }));
}

void GameUI::petSkill(eng::Node* head) {
  if (!head) return;
  GameDirector* director = GameDirector::sharedManager();
  const int attacker = head->getTag();
  if (attacker == kMintPetType && director->IsHaveThisSkill(PETSKILL_ATTACK_MINT))
    displayBoHeAction(head->getPosition(), kMintKindPetAttack);
  if (attacker == kScorePetType && director->IsHaveThisSkill(PETSKILL_SCORE_SHARE))
    displayScoreAction(head->getPosition());
}
