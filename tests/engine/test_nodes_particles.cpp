// Particle effects read from their plist: emission, lifetime, motion, removal when finished, and
// files that are missing or broken.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "NodeTestSupport.h"
#include "eng/Log.h"
#include "eng/ParticleSystem.h"

using namespace eng;
using engtest::LoggedEngineFixture;

namespace {

// Stands in for a real renderer so that a test can read what was drawn. Only triangle draws are
// kept: the vertices and the texture path go into two parallel vectors, so index i in both belongs
// to the same call. Everything else is dropped.
class TriangleRecorder : public Renderer {
 public:
  std::vector<std::vector<Vertex>> batches;
  std::vector<std::string> textures;
  void drawTexture(const Texture&, const Rect&, const Vec2[4], Color4B) override {}
  void drawColor(const Vec2[4], Color4B) override {}
  void drawTriangles(const Texture* tex, const std::vector<Vertex>& v) override {
    batches.push_back(v);
    // A draw without a texture still adds an entry, an empty string, which keeps the two vectors
    // the same length.
    textures.push_back(tex ? tex->getPath() : "");
  }
  void pushClip(const Rect&) override {}
  void popClip() override {}
};

// A particle list with these settings; `changes` replaces or adds keys (numbers).
std::string particlePlist(const std::map<std::string, double>& changes = {}) {
  // With every variance at zero the results can be worked out by hand: a particle rises 100 units
  // a second, grows from 10 to 30 and fades from opaque to clear over one second.
  std::map<std::string, double> keys = {{"maxParticles", 50},
                                        {"emissionRate", 40},
                                        {"particleLifespan", 1},
                                        {"particleLifespanVariance", 0},
                                        {"speed", 100},
                                        {"speedVariance", 0},
                                        {"angle", 90},
                                        {"angleVariance", 0},
                                        {"gravityx", 0},
                                        {"gravityy", 0},
                                        {"startParticleSize", 10},
                                        {"finishParticleSize", 30},
                                        {"startColorRed", 1},
                                        {"startColorGreen", 0.5},
                                        {"startColorBlue", 0},
                                        {"startColorAlpha", 1},
                                        {"finishColorRed", 1},
                                        {"finishColorGreen", 0.5},
                                        {"finishColorBlue", 0},
                                        {"finishColorAlpha", 0},
                                        {"duration", -1}};
  // Indexing overwrites a default or inserts a new key, so a test names only what differs.
  for (auto& [k, v] : changes) keys[k] = v;
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
  for (auto& [k, v] : keys) xml += "  <key>" + k + "</key><real>" + std::to_string(v) + "</real>\n";
  return xml + "  <key>textureFileName</key><string>star.png</string>\n</dict></plist>";
}

class ParticleTest : public LoggedEngineFixture {
 protected:
  // The scene shares ownership with the returned pointer, so a test that waits for the effect to
  // be destroyed must drop its own copy.
  ParticleSystemPtr add(const std::string& file) {
    auto ps = ParticleSystemQuad::create(file);
    scene()->addChild(ps);
    return ps;
  }
};

TEST_F(ParticleTest, EmitsAtItsRateUpToItsMaximumForItsDuration) {
  writePng("fx/star.png", 16, 16);
  writeAsset("fx/stars.plist", particlePlist({{"duration", 0.5}}));
  auto ps = add("fx/stars.plist");
  ASSERT_TRUE(ps->isValid());
  EXPECT_EQ(ps->getTotalParticles(), 50u);
  EXPECT_FLOAT_EQ(ps->getDuration(), 0.5f);
  // The texture is looked up beside the list first.
  ASSERT_TRUE(ps->getTexture());
  EXPECT_NE(ps->getTexture()->getPath().find("fx/star.png"), std::string::npos);

  // 40 a second for 0.25 seconds is 10; the tolerance of one leaves room for how emission falls on
  // frames.
  advance(0.25);
  EXPECT_NEAR(static_cast<double>(ps->getParticleCount()), 10, 1);
  EXPECT_TRUE(ps->isActive());
  // Now at 0.75 seconds, past the 0.5 second duration. 0.5 x 40 gives 20, below the maximum of 50,
  // and no particle has yet reached its one second of life.
  advance(0.5);
  EXPECT_FALSE(ps->isActive());
  size_t atStop = ps->getParticleCount();
  EXPECT_NEAR(static_cast<double>(atStop), 20, 1);
  advance(0.2);
  EXPECT_LE(ps->getParticleCount(), atStop);  // nothing new once stopped
  // The last particles were born at about 0.5 and die at about 1.5; the clock now stands at 1.95.
  advance(1);
  EXPECT_EQ(ps->getParticleCount(), 0u);
  EXPECT_TRUE(ps->getParent());  // not asked to remove itself
}

TEST_F(ParticleTest, ParticlesMoveGrowAndFadeOverTheirLife) {
  writePng("star.png", 16, 16);
  // Three particles are out after about 0.075 seconds. At 0.5 none has died, so no slot has been
  // reused and index 0 is still the oldest, which the comparisons by index below depend on.
  writeAsset("stars.plist", particlePlist({{"maxParticles", 3}}));
  auto ps = add("stars.plist");
  ps->setPosition(100, 100);
  advance(0.5);
  ASSERT_EQ(ps->getParticleCount(), 3u);  // capped, although the rate would give 20
  for (auto& p : ps->particles()) {
    // The emitter stands at x 100, yet this is near 0: the position is an offset that leaves out
    // the node's own place.
    EXPECT_NEAR(p.pos.x, 0, 1e-3);  // angle 90: straight up
    EXPECT_GT(p.pos.y, 0);
    EXPECT_GT(p.size, 10);
    EXPECT_LT(p.color[3], 1);
  }
  // Older particles are higher, larger and fainter.
  const auto& v = ps->particles();
  EXPECT_GT(v[0].pos.y, v[2].pos.y);
  EXPECT_GT(v[0].size, v[2].size);
  EXPECT_LT(v[0].color[3], v[2].color[3]);

  TriangleRecorder rec;
  scene()->visit(rec, DrawContext{});
  ASSERT_EQ(rec.batches.size(), 1u);
  EXPECT_EQ(rec.batches[0].size(), 18u);  // two triangles a particle
  EXPECT_NE(rec.textures[0].find("star.png"), std::string::npos);
  EXPECT_EQ(rec.batches[0][0].color.r, 255);
  // 0.5 x 255 is 127.5, cut to 127. Red and green start and finish at the same value, so age does
  // not matter here; only alpha changes.
  EXPECT_EQ(rec.batches[0][0].color.g, 127);
}

TEST_F(ParticleTest, FreeParticlesStayBehindAMovingEmitterRelativeOnesFollow) {
  writePng("star.png", 16, 16);
  // Without speed a particle stays where it was born, so any shift in the drawn centre comes from
  // moving the emitter.
  writeAsset("stars.plist", particlePlist({{"speed", 0}}));
  // Each particle takes six vertices, and the midpoint of two opposite corners is its centre
  // whatever its current size.
  auto centreOf = [](const std::vector<Renderer::Vertex>& v, size_t particle) {
    const auto& a = v[particle * 6].pos;      // bottom left
    const auto& b = v[particle * 6 + 2].pos;  // top right
    return Vec2((a.x + b.x) / 2, (a.y + b.y) / 2);
  };
  for (auto type : {ParticlePositionType::Free, ParticlePositionType::Relative}) {
    auto ps = add("stars.plist");
    ps->setPositionType(type);
    ps->setPosition(100, 100);
    advance(0.05);
    // Emission stops before the move, so that no particle can be born at the new position and blur
    // the difference between the two types.
    ps->stopSystem();
    ASSERT_GE(ps->getParticleCount(), 1u);
    ps->setPosition(300, 100);
    TriangleRecorder rec;
    ps->visit(rec, DrawContext{});
    ASSERT_EQ(rec.batches.size(), 1u);
    Vec2 c = centreOf(rec.batches[0], 0);
    EXPECT_NEAR(c.x, type == ParticlePositionType::Free ? 100 : 300, 1e-2);
    EXPECT_NEAR(c.y, 100, 1e-2);
    ps->removeFromParent();
  }
}

TEST_F(ParticleTest, SameFileAndFramesGiveTheSameParticles) {
  writePng("star.png", 16, 16);
  writeAsset(
      "wild.plist",
      particlePlist(
          {{"speedVariance", 50}, {"angleVariance", 180}, {"gravityy", -300}, {"particleLifespanVariance", 0.5}}));
  auto a = add("wild.plist");
  auto b = add("wild.plist");
  // Both emitters run through the same frames. If they drew from one shared random sequence, their
  // values would differ.
  advance(0.5);
  ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
  ASSERT_GT(a->getParticleCount(), 5u);
  bool spread = false;
  for (size_t i = 0; i < a->getParticleCount(); ++i) {
    EXPECT_FLOAT_EQ(a->particles()[i].pos.x, b->particles()[i].pos.x);
    EXPECT_FLOAT_EQ(a->particles()[i].pos.y, b->particles()[i].pos.y);
    // Without this check, two emitters that ignored the variances would also match and the test
    // would pass for nothing.
    spread |= a->particles()[i].pos.x != a->particles()[0].pos.x;
  }
  EXPECT_TRUE(spread);  // the variances are used
}

TEST_F(ParticleTest, AutoRemoveTakesAFinishedEffectOffTheScene) {
  writePng("star.png", 16, 16);
  writeAsset("burst.plist", particlePlist({{"duration", 0.1}}));
  auto ps = add("burst.plist");
  ps->setAutoRemoveOnFinish(true);
  std::weak_ptr<ParticleSystem> weak = ps;
  // Leaves the scene as the owner, so the weak pointer expires once the effect is taken off.
  ps.reset();
  // Emission ended at 0.1, but its particles live until about 1.1, so the node must still be
  // there. The next step reaches 1.5.
  advance(0.5);
  ASSERT_FALSE(weak.expired());
  EXPECT_EQ(weak.lock()->getParent(), scene());
  advance(1.0);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(scene()->getChildrenCount(), 0u);
}

TEST_F(ParticleTest, MissingOrMalformedFilesGiveAnEmptyEmitter) {
  // The four written files fail in different ways: XML cut short, an array at the root, no
  // maxParticles key, and text where a number belongs. The fifth name in the loop has no file at
  // all.
  writeAsset("broken.plist", "<plist><dict><key>maxParticles</key><integer>5");
  writeAsset("array.plist", "<plist><array><integer>1</integer></array></plist>");
  writeAsset("nothing.plist", "<plist><dict><key>speed</key><real>5</real></dict></plist>");
  writeAsset("nan.plist", "<plist><dict><key>maxParticles</key><string>lots</string></dict></plist>");
  captureLog();
  for (const char* name : {"nowhere.plist", "broken.plist", "array.plist", "nothing.plist", "nan.plist"}) {
    SCOPED_TRACE(name);
    // Lines pile up over the rounds, so each file is measured against the count before it: exactly
    // one new line, which names the file.
    size_t before = logLines.size();
    auto ps = add(name);
    ASSERT_TRUE(ps);
    EXPECT_FALSE(ps->isValid());
    EXPECT_EQ(logLines.size(), before + 1);
    EXPECT_NE(logLines.back().find(name), std::string::npos);
    advance(0.2);
    EXPECT_EQ(ps->getParticleCount(), 0u);
    TriangleRecorder rec;
    ps->visit(rec, DrawContext{});
    EXPECT_TRUE(rec.batches.empty());
  }
}

}  // namespace
