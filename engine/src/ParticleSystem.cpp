/*
 * Runs a particle emitter that is set up from a property list and drawn as textured squares.
 * Loading turns the list into base values with variances, and a list that gives no usable particle
 * count leaves the emitter marked invalid, so updates and resets do nothing. Each update first
 * emits new particles at the configured rate, then checks the running time, then ages and moves
 * the live particles and drops the dead ones. Drawing reads that same particle array and builds
 * one triangle batch from it. Stopping ends emission alone, so particles already born live out
 * their time.
 */
#include "eng/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "eng/Backend.h"
#include "eng/FileUtils.h"
#include "eng/Log.h"
#include "eng/Plist.h"
#include "eng/TextureCache.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979323846f;
// More than this in one file is a broken file, not an effect.
constexpr long long kMaxParticlesCap = 10000;

// The fallback covers a missing key and a value that is NaN or infinite. A key that is present but
// holds text without a leading number gives 0, not the fallback.
float number(const PlistValue& dict, const char* key, float fallback = 0) {
  const PlistValue* v = dict.get(key);
  if (!v) return fallback;
  double d = v->asDouble();
  return std::isfinite(d) ? static_cast<float>(d) : fallback;
}

// Keeps the trailing slash so that a file name can be appended directly: "fx/fire.plist" gives
// "fx/", and a name without a slash gives an empty string.
std::string directoryOf(const std::string& name) {
  auto slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace

std::shared_ptr<ParticleSystem> ParticleSystem::create(const std::string& plistFile) {
  // Never null: an unreadable file leaves an emitter that stays empty.
  auto ps = std::make_shared<ParticleSystem>();
  ps->init(plistFile);
  return ps;
}

// Returns true on every path, even when nothing could be loaded; failures show in the log and in
// valid_ staying unset by this call.
bool ParticleSystem::init(const std::string& plistFile) {
  setAnchorPoint({0.5f, 0.5f});
  auto* files = FileUtils::getInstance();
  std::string full = files->fullPathForFilename(plistFile);
  auto text = full.empty() ? std::nullopt : files->getContents(full);
  if (!text) {
    logOnce("particle-missing:" + plistFile, "particles: cannot read %s; the effect stays empty", plistFile.c_str());
    return true;
  }
  std::string error;
  auto root = parsePlist(*text, &error);
  if (!root || !root->isDict()) {
    log("particles: %s is not a particle list (%s); the effect stays empty", plistFile.c_str(),
        root ? "not a dictionary" : error.c_str());
    return true;
  }
  // The base directory comes from the resolved path, not from the name passed in, so a texture is
  // looked for next to the file that was really read.
  if (!initWithDictionary(*root, directoryOf(full)))
    log("particles: %s describes no particles; the effect stays empty", plistFile.c_str());
  return true;
}

// Clears valid_ before any check, so a refused dictionary also disables an emitter that was
// running on an earlier one.
bool ParticleSystem::initWithDictionary(const PlistValue& dict, const std::string& baseDir) {
  valid_ = false;
  active_ = false;
  particles_.clear();
  if (!dict.isDict()) return false;
  const float maxP = number(dict, "maxParticles");
  // Refuses a missing key, zero, negative counts and fractions below 1. Larger counts are capped,
  // so 50000 becomes 10000.
  if (!(maxP >= 1)) return false;
  maxParticles_ = static_cast<unsigned>(std::min<long long>(static_cast<long long>(maxP), kMaxParticlesCap));

  duration_ = number(dict, "duration", -1);
  // Any negative duration becomes -1, which update() treats as running without a time limit.
  if (duration_ < 0) duration_ = -1;
  life_ = std::max(0.f, number(dict, "particleLifespan"));
  lifeVar_ = number(dict, "particleLifespanVariance");
  // Without an explicit rate, emission is spread over one lifespan: 100 particles living 2 seconds
  // give 50 per second. A zero lifespan gives rate 0, so nothing is emitted.
  if (dict.get("emissionRate"))
    emissionRate_ = std::max(0.f, number(dict, "emissionRate"));
  else
    emissionRate_ = life_ > 0 ? static_cast<float>(maxParticles_) / life_ : 0;
  speed_ = number(dict, "speed");
  speedVar_ = number(dict, "speedVariance");
  angle_ = number(dict, "angle");
  angleVar_ = number(dict, "angleVariance");
  gravity_ = {number(dict, "gravityx"), number(dict, "gravityy")};
  sourceVar_ = {number(dict, "sourcePositionVariancex"), number(dict, "sourcePositionVariancey")};
  radialAccel_ = number(dict, "radialAcceleration");
  radialAccelVar_ = number(dict, "radialAccelVariance");
  tangentialAccel_ = number(dict, "tangentialAcceleration");
  tangentialAccelVar_ = number(dict, "tangentialAccelVariance");
  startSize_ = number(dict, "startParticleSize");
  startSizeVar_ = number(dict, "startParticleSizeVariance");
  // The default of -1 marks a missing end size; addParticle() then computes no size change. An
  // explicit 0 makes particles shrink to nothing.
  endSize_ = number(dict, "finishParticleSize", -1);
  endSizeVar_ = number(dict, "finishParticleSizeVariance");
  startSpin_ = number(dict, "rotationStart");
  startSpinVar_ = number(dict, "rotationStartVariance");
  endSpin_ = number(dict, "rotationEnd");
  endSpinVar_ = number(dict, "rotationEndVariance");
  static const char* const kChannels[4] = {"Red", "Green", "Blue", "Alpha"};
  for (int i = 0; i < 4; ++i) {
    std::string ch = kChannels[i];
    startColor_[i] = number(dict, ("startColor" + ch).c_str(), 1);
    startColorVar_[i] = number(dict, ("startColorVariance" + ch).c_str());
    endColor_[i] = number(dict, ("finishColor" + ch).c_str(), 1);
    endColorVar_[i] = number(dict, ("finishColorVariance" + ch).c_str());
  }
  // A list without this key leaves positionType_ as it was. The value 0 selects Free and any other
  // number Relative.
  if (const PlistValue* pt = dict.get("positionType"))
    positionType_ = pt->asInt() == 0 ? ParticlePositionType::Free : ParticlePositionType::Relative;

  texture_.reset();
  if (const PlistValue* tex = dict.get("textureFileName"); tex && !tex->asString().empty()) {
    std::string name = tex->asString();
    auto* files = FileUtils::getInstance();
    // A file beside the list wins over one found by the bare name.
    std::string beside = baseDir + name;
    texture_ = TextureCache::getInstance()->addImage(!baseDir.empty() && files->isFileExist(beside) ? beside : name);
  }

  particles_.reserve(std::min(maxParticles_, 1000u));
  // Must be set before resetSystem(), which does nothing on an invalid emitter.
  valid_ = true;
  resetSystem();
  scheduleUpdate();
  return true;
}

void ParticleSystem::stopSystem() {
  active_ = false;
  elapsed_ = duration_;
  emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
  if (!valid_) return;
  active_ = true;
  elapsed_ = 0;
  emitCounter_ = 0;
  particles_.clear();
}

// Scales the 32-bit state to the range -1 to 1: a state of 2147483648 gives 0. Zero is a fixed
// point of the shifts, so the state must start nonzero.
float ParticleSystem::random11() {
  // xorshift32: small, fast and the same on every platform.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(rng_) / 2147483647.5f - 1.f;
}

// Rolls each property as base plus variance times a random factor. The order of the draws decides
// which number each property gets, so moving a line changes the look for the same starting state.
// The caller sets startWorld afterwards.
void ParticleSystem::addParticle() {
  Particle p;
  p.timeToLive = std::max(0.f, life_ + lifeVar_ * random11());
  p.pos = {sourceVar_.x * random11(), sourceVar_.y * random11()};
  const float a = (angle_ + angleVar_ * random11()) * kPi / 180.f;
  const float speed = speed_ + speedVar_ * random11();
  p.dir = {std::cos(a) * speed, std::sin(a) * speed};
  p.radialAccel = radialAccel_ + radialAccelVar_ * random11();
  p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * random11();
  const float startSize = std::max(0.f, startSize_ + startSizeVar_ * random11());
  p.size = startSize;
  // Keeps the divisions below finite when the lifetime is 0; such a particle is removed in the
  // same update that created it.
  const float life = std::max(p.timeToLive, 1e-6f);
  if (endSize_ >= 0) {
    const float endSize = std::max(0.f, endSize_ + endSizeVar_ * random11());
    // Changes are stored per second: growing from 10 to 30 over 2 seconds gives 10.
    p.deltaSize = (endSize - startSize) / life;
  }
  const float startSpin = startSpin_ + startSpinVar_ * random11();
  const float endSpin = endSpin_ + endSpinVar_ * random11();
  p.rotation = startSpin;
  p.deltaRotation = (endSpin - startSpin) / life;
  for (int i = 0; i < 4; ++i) {
    const float s = std::clamp(startColor_[i] + startColorVar_[i] * random11(), 0.f, 1.f);
    const float e = std::clamp(endColor_[i] + endColorVar_[i] * random11(), 0.f, 1.f);
    p.color[i] = s;
    p.deltaColor[i] = (e - s) / life;
  }
  particles_.push_back(p);
}

// The negated comparison turns away a NaN step as well as zero and negative ones.
void ParticleSystem::update(float dt) {
  if (!valid_ || !(dt > 0)) return;
  if (active_ && emissionRate_ > 0) {
    const float interval = 1.f / emissionRate_;
    // The counter stands still while the emitter is full, so a long full spell does not save up a
    // burst. At 50 per second the interval is 0.02, and a step of 0.05 from zero emits two
    // particles and carries 0.01 over.
    if (particles_.size() < maxParticles_) emitCounter_ += dt;
    const Vec2 here = positionType_ == ParticlePositionType::Free ? convertToWorldSpace({0, 0}) : Vec2();
    while (particles_.size() < maxParticles_ && emitCounter_ > interval) {
      addParticle();
      particles_.back().startWorld = here;
      emitCounter_ -= interval;
    }
  }
  if (active_) {
    elapsed_ += dt;
    // Checked after emission, so a duration of 0 still gets one update in which it can emit.
    if (duration_ >= 0 && elapsed_ > duration_) stopSystem();
  }

  for (size_t i = 0; i < particles_.size();) {
    Particle& p = particles_[i];
    p.timeToLive -= dt;
    if (p.timeToLive <= 0) {
      // The last particle fills the gap and i stays put, because the moved particle has not been
      // aged yet. This avoids shifting the array but changes the drawing order.
      particles_[i] = particles_.back();
      particles_.pop_back();
      continue;
    }
    Vec2 radial;
    const float len = p.pos.length();
    // A particle exactly on the source has no outward direction, and dividing by its zero length
    // would give NaN.
    if (len > 0) radial = p.pos / len;
    // The outward direction turned a quarter left: for (1, 0) the push goes along (0, 1).
    const Vec2 tangential{-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel};
    p.dir += (radial * p.radialAccel + tangential + gravity_) * dt;
    p.pos += p.dir * dt;
    p.size = std::max(0.f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
    for (int c = 0; c < 4; ++c) p.color[c] = std::clamp(p.color[c] + p.deltaColor[c] * dt, 0.f, 1.f);
    ++i;
  }

  // Waits until emission has ended and the last particle is gone. Nothing after the removal
  // touches a member, and later additions should keep it that way.
  if (!active_ && particles_.empty() && autoRemove_ && getParent()) {
    unscheduleUpdate();
    removeFromParentAndCleanup(true);
  }
}

void ParticleSystem::draw(Renderer& renderer, const DrawContext& ctx) {
  if (particles_.empty()) return;
  const bool free = positionType_ == ParticlePositionType::Free;
  // For Free particles the inverse here and ctx.world below cancel out for the birth point, which
  // therefore stays fixed in the world while the node moves. The offset travelled since birth
  // still takes the node's rotation and scale.
  const Affine toNode = free ? ctx.world.inverse() : Affine::identity();
  std::vector<Renderer::Vertex> verts;
  verts.reserve(particles_.size() * 6);
  const float opacity = static_cast<float>(ctx.opacity) / 255.f;
  for (const Particle& p : particles_) {
    if (p.size <= 0) continue;
    const Vec2 centre = free ? toNode.apply(p.startWorld) + p.pos : p.pos;
    const float h = p.size / 2;
    const float rad = -p.rotation * kPi / 180.f;
    // Half the size is already multiplied in, so size 10 without rotation gives corners at -5 and
    // 5. The negated angle makes positive rotation clockwise with y pointing up.
    const float cs = std::cos(rad) * h, sn = std::sin(rad) * h;
    // Corners of the rotated square: bottom-left, bottom-right, top-right, top-left.
    const Vec2 local[4] = {{-cs + sn, -sn - cs}, {cs + sn, sn - cs}, {cs - sn, sn + cs}, {-cs - sn, -sn + cs}};
    const Color4B col{static_cast<uint8_t>(p.color[0] * ctx.color.r), static_cast<uint8_t>(p.color[1] * ctx.color.g),
                      static_cast<uint8_t>(p.color[2] * ctx.color.b),
                      static_cast<uint8_t>(p.color[3] * opacity * 255.f)};
    // The vertical texture coordinate runs downwards, so the bottom corners take 1 and the top
    // corners 0.
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    Renderer::Vertex v[4];
    for (int k = 0; k < 4; ++k) v[k] = {ctx.world.apply(centre + local[k]), col, uv[k]};
    for (int k : {0, 1, 2, 0, 2, 3}) verts.push_back(v[k]);
  }
  if (!verts.empty()) renderer.drawTriangles(texture_.get(), verts);
}

}  // namespace eng
