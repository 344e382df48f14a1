#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/render/EffectsQuality.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshDent.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkidMarks.h"

namespace {

using engine::Vector3;

// Sets the quality level for one test and puts the old one back.
class QualityLevel {
 public:
  explicit QualityLevel(int level) : old_(engine::Platform::qualityLevel()) {
    engine::Platform::qualityLevel() = level;
  }
  ~QualityLevel() { engine::Platform::qualityLevel() = old_; }
  QualityLevel(const QualityLevel&) = delete;
  QualityLevel& operator=(const QualityLevel&) = delete;

 private:
  int old_;
};

// A tyre sliding straight along +Z, one segment per metre, `metres` of it.
void LayTrack(engine::SkidMarks& marks, int metres) {
  for (int i = 0; i <= metres; ++i) {
    marks.AddPoint(0, {0.0F, 0.0F, static_cast<float>(i)}, Vector3::Up(), Vector3::Right(), 1.0F);
  }
}

TEST(RenderEffectsTest, SkidMarksKeepToTheirCapAndDropTheOldestFirst) {
  struct Case {
    int level;
    int expected;  // segments kept of 100 laid with a cap of 40
  };
  for (const Case c : {Case{0, 0}, Case{2, 14}, Case{5, 40}}) {
    SCOPED_TRACE(c.level);
    engine::Engine engine;
    const QualityLevel quality(c.level);
    auto& marks = engine::GameObject::Create("Marks").AddComponent<engine::SkidMarks>();
    marks.maxSegments = 40;
    marks.minLength = 0.5F;
    EXPECT_EQ(marks.capacity(), c.expected);
    LayTrack(marks, 100);
    ASSERT_EQ(marks.count(), c.expected);
    if (c.expected == 0) continue;
    // The newest run from z = 100 back: the oldest kept starts where the cap says.
    EXPECT_FLOAT_EQ(marks.Get(0).startLeft.z, static_cast<float>(100 - c.expected));
    EXPECT_FLOAT_EQ(marks.Get(c.expected - 1).endLeft.z, 100.0F);
    for (int i = 1; i < marks.count(); ++i) {
      EXPECT_FLOAT_EQ(marks.Get(i).startLeft.z, marks.Get(i - 1).endLeft.z) << "no gaps at " << i;
    }
  }
}

TEST(RenderEffectsTest, SkidMarksFadeOutAndBreakAtGapsAndStops) {
  engine::Engine engine;
  const QualityLevel quality(5);
  auto& marks = engine::GameObject::Create("Marks").AddComponent<engine::SkidMarks>();
  marks.fadeTime = 10.0F;
  marks.minLength = 0.5F;
  marks.maxGap = 3.0F;
  LayTrack(marks, 4);
  ASSERT_EQ(marks.count(), 4);
  EXPECT_FLOAT_EQ(marks.Fade(marks.Get(0)), 1.0F);
  // A jump (a reset) starts afresh instead of drawing a quad across it; so does a stop.
  marks.AddPoint(0, {0.0F, 0.0F, 50.0F}, Vector3::Up(), Vector3::Right(), 1.0F);
  EXPECT_EQ(marks.count(), 4);
  marks.EndTrack(0);
  marks.AddPoint(0, {0.0F, 0.0F, 51.0F}, Vector3::Up(), Vector3::Right(), 1.0F);
  EXPECT_EQ(marks.count(), 4);
  marks.Simulate(5.0F);
  EXPECT_NEAR(marks.Fade(marks.Get(0)), 0.5F, 1e-5F);
  marks.AddPoint(0, {0.0F, 0.0F, 52.0F}, Vector3::Up(), Vector3::Right(), 1.0F);
  ASSERT_EQ(marks.count(), 5);
  marks.Simulate(5.0F);  // the first four are 10 s old: gone, the newest stays
  ASSERT_EQ(marks.count(), 1);
  EXPECT_FLOAT_EQ(marks.Get(0).endLeft.z, 52.0F);
  // The quad lies on the road, lifted off it, as wide as the tyre.
  const engine::SkidSegment& s = marks.Get(0);
  EXPECT_FLOAT_EQ(s.startLeft.y, marks.lift);
  EXPECT_NEAR(Vector3::Distance(s.startLeft, s.startRight), marks.width, 1e-5F);
}

TEST(RenderEffectsTest, ParticlesReuseTheirPoolAfterWarmUp) {
  engine::Engine engine;
  const QualityLevel quality(5);
  auto& smoke = engine::GameObject::Create("Smoke").AddComponent<engine::ParticleSystem>();
  smoke.maxParticles = 64;
  smoke.lifetime = 1.0F;
  smoke.Emit({}, Vector3::Up(), 64.0F);  // warm-up: the pool is made here
  ASSERT_EQ(smoke.aliveCount(), 64);
  const std::size_t reserved = smoke.poolBytes();
  std::set<const engine::Particle*> slots;
  for (int i = 0; i < smoke.aliveCount(); ++i)
    slots.insert(&smoke.Get(i));

  for (int frame = 0; frame < 600; ++frame) {
    smoke.Emit({static_cast<float>(frame), 0.0F, 0.0F}, Vector3::Up(), 3.5F);
    smoke.Simulate(1.0F / 60.0F);
    ASSERT_LE(smoke.aliveCount(), smoke.capacity());
    for (int i = 0; i < smoke.aliveCount(); ++i)
      ASSERT_TRUE(slots.contains(&smoke.Get(i))) << "a particle outside the warmed-up pool";
  }
  EXPECT_EQ(smoke.poolBytes(), reserved);
  // 3.5 a frame for a 1 s life: 210 would be alive, the pool holds 64, the newest.
  EXPECT_EQ(smoke.aliveCount(), 64);
  EXPECT_NEAR(smoke.Get(63).position.x, 599.0F, 0.05F) << "the newest is the last born";
  EXPECT_LT(smoke.Get(0).age, smoke.lifetime);
}

TEST(RenderEffectsTest, ParticlesScaleWithQualityAndDieOfAge) {
  engine::Engine engine;
  auto& smoke = engine::GameObject::Create("Smoke").AddComponent<engine::ParticleSystem>();
  smoke.maxParticles = 100;
  smoke.lifetime = 0.5F;
  {
    const QualityLevel quality(0);
    smoke.Emit({}, {}, 50.0F);
    EXPECT_EQ(smoke.aliveCount(), 0) << "no effects at quality 0";
  }
  const QualityLevel quality(2);
  EXPECT_EQ(smoke.capacity(), static_cast<int>(std::lround(100 * engine::EffectsScale(2))));
  // Fractions carry over: ten emits of 1 at a share of 0.35 give 3 particles, not 0.
  for (int i = 0; i < 10; ++i)
    smoke.Emit({}, {}, 1.0F);
  EXPECT_EQ(smoke.aliveCount(), 3);
  smoke.Simulate(0.3F);
  smoke.Emit({}, {}, 10.0F);
  const int both = smoke.aliveCount();
  smoke.Simulate(0.3F);  // the first three are 0.6 s old
  EXPECT_EQ(smoke.aliveCount(), both - 3);
  EXPECT_FLOAT_EQ(smoke.SizeAt(0.0F), smoke.startSize);
  EXPECT_FLOAT_EQ(smoke.SizeAt(smoke.lifetime), smoke.endSize);
  EXPECT_FLOAT_EQ(smoke.ColorAt(smoke.lifetime).a, smoke.endColor.a);
}

// A closed box of six faces, each an n × n grid with vertices of its own, so neighbouring
// faces meet at vertices that share positions: what a hard-edged car body looks like.
engine::Mesh GridBox(int n, float half) {
  engine::Mesh mesh;
  std::vector<int> triangles;
  const std::array<Vector3, 6> normals{
      {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
  for (const Vector3 nrm : normals) {
    const Vector3 u = std::fabs(nrm.y) > 0.5F ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
    const Vector3 v = Vector3::Cross(nrm, u);
    const int base = mesh.vertexCount();
    for (int j = 0; j <= n; ++j) {
      for (int i = 0; i <= n; ++i) {
        const float a = -half + 2.0F * half * static_cast<float>(i) / static_cast<float>(n);
        const float b = -half + 2.0F * half * static_cast<float>(j) / static_cast<float>(n);
        mesh.vertices().push_back(nrm * half + u * a + v * b);
      }
    }
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        const int p = base + j * (n + 1) + i;
        triangles.insert(triangles.end(), {p, p + n + 1, p + 1, p + 1, p + n + 1, p + n + 2});
      }
    }
  }
  mesh.SetTriangles(triangles);
  mesh.RecalculateNormals();
  return mesh;
}

TEST(RenderEffectsTest, ADentedMeshStaysFiniteClosedAndBounded) {
  engine::Mesh mesh = GridBox(8, 1.0F);
  const std::vector<Vector3> pristine = mesh.vertices();
  const std::vector<int> triangles = mesh.triangles();
  const std::uint64_t edits = mesh.edits();
  constexpr float kMax = 0.15F;
  // Blows on a corner (three faces at once), an edge and a face, some far deeper than the
  // bound, crumpled and not, again and again, and one with a direction of NaN that must change
  // nothing.
  const std::vector<engine::Dent> blows{
      {{1.0F, 1.0F, 1.0F}, {-1.0F, -1.0F, -1.0F}, 0.5F, 0.8F, 1.0F, 0.5F},
      {{1.0F, 0.0F, 1.0F}, {-1.0F, 0.0F, -0.2F}, 2.0F, 0.6F, 0.6F, 1.0F},
      {{0.0F, 0.0F, 1.0F}, {0.0F, 0.0F, -1.0F}, 0.08F, 0.9F},
      {{0.0F, 0.0F, 1.0F}, {NAN, 0.0F, 0.0F}, 0.3F, 0.9F, 0.5F, NAN}};
  for (int round = 0; round < 5; ++round) {
    for (const engine::Dent& blow : blows)
      engine::DentMesh(mesh, pristine, blow, kMax);
  }
  EXPECT_GT(mesh.edits(), edits);
  EXPECT_EQ(mesh.triangles(), triangles) << "same topology";
  ASSERT_EQ(mesh.vertexCount(), static_cast<int>(pristine.size()));
  float deepest = 0.0F;
  for (std::size_t i = 0; i < pristine.size(); ++i) {
    const Vector3 p = mesh.vertices()[i];
    ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
    const float moved = Vector3::Distance(p, pristine[i]);
    EXPECT_LE(moved, kMax + 1e-5F) << i;
    deepest = std::max(deepest, moved);
    const Vector3 n = mesh.normals()[i];
    EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) << i;
  }
  EXPECT_GT(deepest, 0.1F) << "the blows left a mark";
  // Closed: vertices that shared a place before still share it, so no seam opened.
  for (std::size_t i = 0; i < pristine.size(); ++i) {
    for (std::size_t j = i + 1; j < pristine.size(); ++j) {
      if (Vector3::Distance(pristine[i], pristine[j]) > 1e-6F) continue;
      ASSERT_LT(Vector3::Distance(mesh.vertices()[i], mesh.vertices()[j]), 1e-5F)
          << "torn between " << i << " and " << j;
      ASSERT_EQ(mesh.colors()[i], mesh.colors()[j]) << "scuffed alike at " << i;
    }
  }
  // Far from every blow nothing moved.
  for (std::size_t i = 0; i < pristine.size(); ++i) {
    if (pristine[i].z < -0.5F) {
      EXPECT_EQ(mesh.vertices()[i], pristine[i]) << i;
    }
  }
  std::vector<Vector3> wrong(3);
  EXPECT_THROW(engine::DentMesh(mesh, wrong, blows[0], kMax), std::invalid_argument);
}

TEST(RenderEffectsTest, AKnockScuffsThePaintAndTheLightShowsTheDent) {
  engine::Mesh mesh = GridBox(8, 1.0F);
  const std::vector<Vector3> pristine = mesh.vertices();
  const std::vector<Vector3> flatNormals = mesh.normals();
  ASSERT_TRUE(mesh.colors().empty());
  const Vector3 face{0.0F, 0.0F, 1.0F};  // a vertex at the centre of the +Z face
  const engine::Dent blow{face, {0.0F, 0.0F, -1.0F}, 0.1F, 0.6F, 0.5F, 0.6F};
  engine::DentMesh(mesh, pristine, blow, 0.15F);
  ASSERT_EQ(mesh.colors().size(), pristine.size()) << "colours made for the scuff";
  const auto shade = [&](std::size_t i) { return mesh.colors()[i].g; };
  std::size_t centre = pristine.size();
  for (std::size_t i = 0; i < pristine.size(); ++i) {
    const float d = Vector3::Distance(pristine[i], face);
    if (d < 1e-6F) centre = i;
    if (d >= blow.radius) {
      EXPECT_EQ(mesh.colors()[i], engine::Color::White()) << "far paint untouched at " << i;
    } else {
      EXPECT_LE(shade(i), 1.0F) << i;
    }
  }
  ASSERT_LT(centre, pristine.size());
  EXPECT_NEAR(shade(centre), 1.0F - blow.scuff, 1e-5F) << "darkest where it struck";
  EXPECT_EQ(mesh.colors()[centre].a, 1.0F) << "the scuff keeps the paint opaque";
  // The bowl's sides tilt, so the light falls on them differently.
  float tilted = 0.0F;
  for (std::size_t i = 0; i < pristine.size(); ++i) {
    tilted = std::max(tilted, Vector3::Angle(mesh.normals()[i], flatNormals[i]));
  }
  EXPECT_GT(tilted, 5.0F) << "degrees";

  // The same knock again and again leaves the same scuff, and the hardest never blackens it.
  const std::vector<engine::Color> once = mesh.colors();
  for (int i = 0; i < 10; ++i)
    engine::DentMesh(mesh, pristine, blow, 0.15F);
  EXPECT_EQ(mesh.colors(), once);
  engine::Dent hardest = blow;
  hardest.scuff = 5.0F;
  engine::DentMesh(mesh, pristine, hardest, 0.15F);
  EXPECT_GT(shade(centre), 0.1F);
  EXPECT_LT(shade(centre), 1.0F - blow.scuff);
}

}  // namespace
