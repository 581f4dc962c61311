/*
 * Builds frame animations from a numbered catalogue and plays the round's effects as short-lived
 * sprites. playAnimation maps an effect number to one or more sprites, hangs them on the round
 * screen or its top overlay, and ends their action sequence with a callback that removes them.
 * Callers therefore need not clean up after an effect. The single shared instance is made on first
 * use and can be made again after destroy.
 */
#include "round/AnimotePack.h"

#include "Base/VisibleRect.h"
#include "eng/Actions.h"
#include "eng/Sprite.h"
#include "round/GameDirector.h"
#include "round/GameUI.h"

namespace {

AnimotePack* g_pack = nullptr;

// One animation: the name its numbered frames begin with, the seconds per frame and the number of
// frames. files chooses between loose picture files and frames from the loaded sheets.
struct CatalogueEntry {
  const char* frames;
  float delay;
  int count;
  bool files;
};

// Numbered like the effects that use them; the two boss-coming edges are loose pictures.
const CatalogueEntry kCatalogue[] = {
    {"z_xiaochu", 0.025f, 5, false},
    {"z_zq_xiaochu", 0.025f, 5, false},
    {"z_tishixiaochu", 0.15f, 5, false},
    {"z_jiguang", 0.05f, 5, false},
    {"z_shijianbuzuheng", 0.333f, 3, false},
    {"z_shijianbuzuShu", 0.333f, 3, false},
    {"z_lianjimoshi", 0.1f, 4, false},
    {"z_fengkuanglianji", 0.1f, 4, false},
    {"z_xuetiao", 0.333f, 3, false},
    {"z_fishAni_", 0.1f, 6, false},
    {"n_shengji", 0.1f, 7, false},
    {"z_bestScoreAni", 0.1f, 5, false},
    {"n_cubechange", 0.15f, 6, false},
    {"n_comboup", 0.15f, 7, false},
    {"bossjuguang", 0.1f, 5, false},
    {"bosstongyong", 0.125f, 4, false},
    {"tigertexiao", 0.15f, 6, false},
    {"Background/bosscomingheng", 0.1f, 3, true},
    {"Background/bosscomingshu", 0.1f, 3, true},
    {"z_doudong", 0.1f, 3, false},
    {"z_guangshu", 0.1f, 4, false},
    {"z_petAngry", 0.1f, 3, false},
};
constexpr int kCatalogueSize = static_cast<int>(sizeof(kCatalogue) / sizeof(kCatalogue[0]));

// A sprite that already shows the first frame, so it has its size before the first step.
eng::SpritePtr animationSprite(const eng::AnimationPtr& animation) {
  // An animation without frames, such as the one for an unknown number, gives a blank sprite
  // instead of reading a missing frame.
  if (!animation->getFrames().empty() && animation->getFrames().front())
    return eng::Sprite::createWithSpriteFrame(animation->getFrames().front());
  return eng::Sprite::create();
}

eng::FiniteActionPtr removeSelfWhenDone() {
  return eng::CallFunc::create([](eng::Node* n) { AnimotePack::removeActionSprite(n); });
}

// One fade in and back out, `times` times.
eng::FiniteActionPtr fadeBlink(float half, unsigned times) {
  // One round lasts twice `half`: 10 rounds of 1 s halves take 20 s, and 10 rounds of 0.5 s halves
  // take 10 s. It ends faded out, so the removal that follows is not seen.
  return eng::Repeat::create(eng::Sequence::create({eng::FadeIn::create(half), eng::FadeOut::create(half)}), times);
}

}  // namespace

AnimotePack* AnimotePack::getInstance() {
  if (!g_pack) g_pack = new AnimotePack();
  return g_pack;
}

void AnimotePack::destroy() {
  delete g_pack;
  // Clearing the pointer lets the next getInstance build a new pack instead of returning the
  // deleted one.
  g_pack = nullptr;
}

eng::AnimationPtr AnimotePack::getAnimate(const std::string& name, float delay, int count) {
  return eng::Animation::createWithFrameNames(name, 1, count, delay);
}

eng::AnimationPtr AnimotePack::getAnimateTex(const std::string& name, float delay, int count) {
  auto animation = eng::Animation::createWithFileNames(name, 1, count, delay);
  animation->setRestoreOriginalFrame(false);
  return animation;
}

eng::AnimationPtr AnimotePack::getAnimate(int number) {
  // The number is an index into the catalogue, not an ANIMOTEEFFECT value: ANIMOTE_HIT is 12 but
  // plays entry 9, while entry 12 belongs to ANIMOTE_CUBE_CHANGE. Entries must keep their places,
  // because playAnimation names them by index.
  if (number < 0 || number >= kCatalogueSize) return eng::Animation::create();
  const CatalogueEntry& e = kCatalogue[number];
  return e.files ? getAnimateTex(e.frames, e.delay, e.count) : getAnimate(e.frames, e.delay, e.count);
}

void AnimotePack::removeActionSprite(eng::Node* sprite) {
  if (sprite) sprite->removeFromParent();
}

void AnimotePack::playAnimation(int number, const eng::Vec2& point) {
  // The round screen must exist by now, since the effects are attached to it or to its overlay.
  GameUI* screen = GameUI::sharedManager();
  // A one-shot sprite at `point` that plays catalogue animation `anim` once and goes.
  auto once = [&](int anim, int tag) {
    auto animation = getAnimate(anim);
    auto sprite = animationSprite(animation);
    sprite->setPosition(point);
    sprite->runAction(eng::Sequence::create({eng::Animate::create(animation), removeSelfWhenDone()}));
    screen->addChild(sprite, kEffectZ, tag);
    // The raw pointer stays valid for the caller because the screen now owns the sprite; it lets a
    // case adjust rotation, scale or position before the sprite is drawn.
    return sprite.get();
  };

  switch (number) {
    case ANIMOTE_BEAM_ROW: {
      auto* s = once(3, eng::kInvalidTag);
      // After the quarter turn the picture's height lies along the row, so setScaleY sets the
      // beam's horizontal length.
      s->setRotation(90);
      s->setScaleY(0.67f);
      break;
    }
    case ANIMOTE_BEAM_COLUMN: once(3, eng::kInvalidTag)->setScaleY(0.8f); break;
    case ANIMOTE_FRENZY: {
      // The flames last as long as the frenzy: 0.4 s a round, 25 rounds, plus what skill 10 adds.
      GameDirector* director = GameDirector::sharedManager();
      // Seconds become whole rounds and the rest is cut off: a skill value of 3 gives 7 extra
      // rounds, so the flames burn 32 rounds, or 12.8 s.
      int extra = static_cast<int>(director->getThisSkillNum(PETSKILL_FRENZY_TIME) / 0.4);
      float halfWidth = 0.45f * VisibleRect::getVisibleRect().size.width;
      auto animation = getAnimate(6);
      for (int side = 0; side < 2; ++side) {
        auto flame = animationSprite(animation);
        // The flames stand 0.45 of the screen width to either side of the point, and the right one
        // is turned round to face the left.
        flame->setPosition(point.x + (side == 0 ? -halfWidth : halfWidth), point.y);
        if (side == 1) flame->setRotation(180);
        flame->runAction(eng::Sequence::create(
            {eng::Repeat::create(eng::Animate::create(animation), 25 + extra), removeSelfWhenDone()}));
        screen->addChild(flame, kEffectZ, side == 0 ? kTagFlameLeft : kTagFlameRight);
      }
      break;
    }
    case ANIMOTE_LOW_TIME: {
      eng::Size vs = VisibleRect::getVisibleRect().size;
      struct Edge {
        const char* picture;
        eng::Vec2 offset;
        float rotation;
        float scale;
      };
      // Two pictures serve four edges, the opposite one turned by 180 degrees. Offsets are 0.45 of
      // the screen size, so with the point at the centre they lie 5% inside the border.
      const Edge edges[] = {
          {"GameFont/z_shijianbuzuheng1.png", {0, 0.45f * vs.height}, 0, 1},
          {"GameFont/z_shijianbuzuheng1.png", {0, -0.45f * vs.height}, 180, 1},
          {"GameFont/z_shijianbuzuShu1.png", {-0.45f * vs.width, 0}, 0, 1.25f},
          {"GameFont/z_shijianbuzuShu1.png", {0.45f * vs.width, 0}, 180, 1.25f},
      };
      for (const Edge& e : edges) {
        auto sprite = eng::Sprite::create(e.picture);
        sprite->setPosition(point + e.offset);
        sprite->setRotation(e.rotation);
        sprite->setScale(e.scale);
        // Starting transparent lets the first fade-in begin without a flash.
        sprite->setOpacity(0);
        sprite->runAction(eng::Sequence::create({fadeBlink(1.0f, 10), removeSelfWhenDone()}));
        screen->addChild(sprite, kEffectZ);
      }
      break;
    }
    case ANIMOTE_HINT: once(2, kTagHint); break;
    case ANIMOTE_CLEAR: once(0, eng::kInvalidTag); break;
    case ANIMOTE_CLEAR_FRENZY: once(1, eng::kInvalidTag); break;
    case ANIMOTE_TIME_BAR: {
      // The flash belongs to the overlay, not to the screen itself; without an overlay the effect
      // is skipped.
      eng::Node* overlay = screen->getTopOverlay();
      if (!overlay) break;
      auto flash = eng::Sprite::create("GameFont/z_xuetiao1.png");
      flash->setPosition(point.x - 4, point.y);
      flash->setOpacity(0);
      flash->runAction(eng::Sequence::create({fadeBlink(0.5f, 10), removeSelfWhenDone()}));
      overlay->addChild(flash, kEffectZ);
      break;
    }
    case ANIMOTE_HIT: once(9, eng::kInvalidTag); break;
    case ANIMOTE_CUBE_CHANGE: once(12, eng::kInvalidTag); break;
    case ANIMOTE_COMBO_UP: once(13, eng::kInvalidTag)->setScale(2); break;
    case ANIMOTE_BOSS_GLOW: {
      auto* s = once(14, eng::kInvalidTag);
      // once has already placed the sprite at the point, so this moves it 100 units down.
      s->setPosition(point.x, point.y - 100);
      s->setScale(2);
      break;
    }
    // Numbers without a case, such as 3 or 5, play nothing.
    default: break;
  }
}
