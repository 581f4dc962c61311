#pragma once
// A light particle emitter read from a particle plist (gravity mode). It simulates on its own
// small random generator, so the same file and the same frames give the same particles.
#include <cstdint>
#include <vector>

#include "eng/Node.h"
#include "eng/Texture.h"

namespace eng {

struct PlistValue;

// Where live particles are: Free = they stay where they were emitted when the emitter moves;
// Relative = they move with the emitter.
enum class ParticlePositionType { Free, Relative };

class ParticleSystem : public Node {
 public:
  // A missing or malformed file gives an empty emitter (logged) that never emits.
  static std::shared_ptr<ParticleSystem> create(const std::string& plistFile);
  bool init(const std::string& plistFile);
  // From an already parsed dictionary; `baseDir` resolves its texture name. False when the
  // dictionary lacks what an emitter needs.
  bool initWithDictionary(const PlistValue& dict, const std::string& baseDir);

  struct Particle {
    Vec2 pos;         // node space offset from where it was emitted
    Vec2 startWorld;  // where the emitter was, in design space (free particles)
    Vec2 dir;         // points per second
    float radialAccel = 0, tangentialAccel = 0;
    float size = 0, deltaSize = 0;
    float rotation = 0, deltaRotation = 0;
    float color[4]{}, deltaColor[4]{};
    float timeToLive = 0;
  };

  void update(float dt) override;
  void draw(Renderer& renderer, const DrawContext& ctx) override;

  // Emission starts on creation; stopping lets the live particles finish.
  void stopSystem();
  void resetSystem();
  bool isActive() const { return active_; }
  bool isValid() const { return valid_; }
  size_t getParticleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  unsigned getTotalParticles() const { return maxParticles_; }
  float getDuration() const { return duration_; }  // -1 = forever
  float getEmissionRate() const { return emissionRate_; }
  const TexturePtr& getTexture() const { return texture_; }

  // Removes itself from its parent once it has stopped emitting and every particle has died.
  void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
  bool isAutoRemoveOnFinish() const { return autoRemove_; }
  void setPositionType(ParticlePositionType t) { positionType_ = t; }
  ParticlePositionType getPositionType() const { return positionType_; }
  void setSeed(uint32_t seed) { rng_ = seed ? seed : 1; }

 private:
  float random11();  // uniform in [-1, 1]
  void addParticle();

  std::vector<Particle> particles_;
  TexturePtr texture_;
  unsigned maxParticles_ = 0;
  float duration_ = -1, elapsed_ = 0, emissionRate_ = 0, emitCounter_ = 0;
  float life_ = 0, lifeVar_ = 0;
  float speed_ = 0, speedVar_ = 0, angle_ = 0, angleVar_ = 0;
  Vec2 gravity_, sourceVar_;
  float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
  float startSize_ = 0, startSizeVar_ = 0, endSize_ = -1, endSizeVar_ = 0;
  float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
  float startColor_[4]{}, startColorVar_[4]{}, endColor_[4]{}, endColorVar_[4]{};
  ParticlePositionType positionType_ = ParticlePositionType::Free;
  uint32_t rng_ = 0x2545F491u;
  bool active_ = false;
  bool valid_ = false;
  bool autoRemove_ = false;
};
// The name the game's code uses for a textured emitter.
using ParticleSystemQuad = ParticleSystem;
using ParticleSystemPtr = std::shared_ptr<ParticleSystem>;

}  // namespace eng
