/*
 * Builds small scenes from the slab, crate and static box helpers, advances them in steps and
 * checks the physics world from outside. Two views are compared: the state of bodies and
 * transforms after stepping, and what ray, line and overlap queries report. Collision callbacks
 * are observed through a counting component attached to the objects involved. A test usually steps
 * between changing a scene and checking it, but some query at once and so also require that new or
 * reactivated colliders are visible without a step. Expected values come from plain mechanics and
 * the metre-sized default box, with tolerances for settling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Mesh.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::BoxCollider;
using engine::GameObject;
using engine::Physics;
using engine::Quaternion;
using engine::RaycastHit;
using engine::Rigidbody;
using engine::Vector3;

// NaN compares unequal to everything, so a check such as mass == 10 fails if a NaN was stored
// instead of being refused.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Counts the collision callbacks its object receives and keeps the last one.
class HitCounter : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& c) override {
    ++count;
    last = c;
  }
  int count = 0;
  // Overwritten by each new contact, so details of an earlier one must be read before the next
  // landing.
  engine::Collision last;
};

// Shared scene builders. An object made without a Rigidbody stays static, and the layer arguments
// let a test choose which objects queries and contacts can see.
class PhysicsWorldTest : public testing_support::EngineTest {
 protected:
  // A static slab whose top face is at y = 0.
  BoxCollider& Ground(int layer = 0) {
    GameObject& go = GameObject::Create("Ground");
    go.layer() = layer;
    // The slab is 1 m thick, so a centre at -0.5 puts its top at y = 0 and its underside at y =
    // -1.
    go.transform().SetPosition({0.0F, -0.5F, 0.0F});
    BoxCollider& box = go.AddComponent<BoxCollider>();
    box.size = {100.0F, 1.0F, 100.0F};
    return box;
  }
  // The box keeps its default 1 m edges, so a crate placed at y = 0.5 starts just touching the
  // ground. It falls unless the caller turns gravity off or makes it kinematic.
  Rigidbody& Crate(Vector3 at, int layer = 0, float mass = 10.0F) {
    GameObject& go = GameObject::Create("Crate");
    go.layer() = layer;
    go.transform().SetPosition(at);
    go.AddComponent<BoxCollider>();
    Rigidbody& rb = go.AddComponent<Rigidbody>();
    rb.mass = mass;
    return rb;
  }
  // The name matters here: several tests identify the object a ray hit by it.
  BoxCollider& StaticBox(const std::string& name, Vector3 at, int layer) {
    GameObject& go = GameObject::Create(name);
    go.layer() = layer;
    go.transform().SetPosition(at);
    return go.AddComponent<BoxCollider>();
  }
};

TEST_F(PhysicsWorldTest, BoxFallsOntoGroundAndRests) {
  Ground();
  Rigidbody& crate = Crate({0.0F, 5.0F, 0.0F});
  crate.transform().SetRotation(Quaternion::Euler(0.0F, 30.0F, 0.0F));
  // The 4.5 m drop takes about 0.96 s, which leaves some three seconds for the crate to settle.
  StepSeconds(4.0);
  // A 1 m cube resting on y = 0 has its centre half a metre up, and its transform follows.
  EXPECT_NEAR(crate.transform().position().y, 0.5F, 0.03F);
  EXPECT_NEAR(crate.position().y, 0.5F, 0.03F);
  EXPECT_LT(crate.velocity().magnitude(), 0.05F);
  EXPECT_NEAR(crate.transform().eulerAngles().y, 30.0F, 1.0F);
  // Turning about Y leaves the vertical extent alone, so the bottom of the bounds is at 0.5 - 0.5
  // = 0. The sideways extent does grow with the turn and is not checked.
  const engine::Bounds b = crate.bounds();
  EXPECT_NEAR(b.min().y, 0.0F, 0.05F);
}

TEST_F(PhysicsWorldTest, StepsExactlyOnceEachFixedStep) {
  auto& world = engine::PhysicsWorld::Current();
  // There is no ground, and a second of falling covers only about 5 m, so nothing interrupts the
  // build-up of speed.
  Rigidbody& crate = Crate({0.0F, 100.0F, 0.0F});
  const auto before = world.stepCount();
  StepSeconds(1.0);
  EXPECT_EQ(world.stepCount() - before, 50);
  // Free fall for 50 steps of 0.02 s under -9.81 m/s².
  EXPECT_NEAR(crate.velocity().y, -9.81F, 0.01F);
}

TEST_F(PhysicsWorldTest, TransformsAndBodiesStayInStep) {
  Ground();
  Rigidbody& crate = Crate({0.0F, 0.5F, 0.0F});
  // Stepping first makes the later move act on a body already being simulated, not on its starting
  // pose.
  Step(5);
  // Game code teleports the crate: the body goes with it and keeps simulating from there.
  crate.transform().SetPosition({10.0F, 3.0F, 0.0F});
  // Only x is compared after this step, because gravity is already changing y.
  Step(1);
  EXPECT_NEAR(crate.position().x, 10.0F, 1e-3F);
  StepSeconds(2.0);
  EXPECT_NEAR(crate.transform().position().x, 10.0F, 0.02F);
  EXPECT_NEAR(crate.transform().position().y, 0.5F, 0.03F);

  // A kinematic body follows its transform and pushes a dynamic one out of the way.
  Rigidbody& pusher = Crate({-3.0F, 0.5F, 0.0F});
  pusher.isKinematic = true;
  Rigidbody& pushed = Crate({0.0F, 0.5F, 5.0F});
  Step(2);
  // The first pass also brings the pusher over from z = 0 to z = 5, still 2 m clear of the other
  // crate. It then advances 5 cm a step, touches at i = 40 (centre at x = -1) and ends at -3 +
  // 0.05 * 59 = -0.05. Its front face is then at 0.45, which forces the pushed centre to about
  // 0.95.
  for (int i = 0; i < 60; ++i) {
    pusher.transform().SetPosition({-3.0F + 0.05F * static_cast<float>(i), 0.5F, 5.0F});
    Step(1);
  }
  EXPECT_NEAR(pusher.position().x, -0.05F, 1e-3F);
  EXPECT_GT(pushed.transform().position().x, 0.5F);
}

TEST_F(PhysicsWorldTest, ForceModes) {
  // Without gravity, the applied force is the only thing that changes a crate's speed.
  engine::Physics::gravity() = Vector3::Zero();
  struct Case {
    engine::ForceMode mode;
    float expectedSpeed;  // after one step of 0.02 s with 10 units on a 2 kg body
  };
  // Mass divides the force and the impulse, and the step time scales the force and the
  // acceleration. The four speeds are therefore 0.1, 0.2, 5 and 10 m/s.
  const Case cases[] = {
      {engine::ForceMode::kForce, 10.0F / 2.0F * 0.02F},
      {engine::ForceMode::kAcceleration, 10.0F * 0.02F},
      {engine::ForceMode::kImpulse, 10.0F / 2.0F},
      {engine::ForceMode::kVelocityChange, 10.0F},
  };
  float x = 0.0F;
  for (const Case& c : cases) {
    Rigidbody& rb = Crate({x, 0.0F, 0.0F}, 0, 2.0F);
    // Crates from earlier cases stay in the world and keep drifting, so each new one starts 10 m
    // further along.
    x += 10.0F;
    rb.AddForce({10.0F, 0.0F, 0.0F}, c.mode);
    // Calling the world directly runs one step of a known length, so the force acts for exactly
    // 0.02 s.
    engine::PhysicsWorld::Current().OnFixedStep(0.02F);
    EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4F) << static_cast<int>(c.mode);
  }
  // Off-centre force spins the body; through the centre it does not.
  Rigidbody& spun = Crate({0.0F, 20.0F, 0.0F}, 0, 2.0F);
  // The torque is the lever arm crossed with the impulse: (1, 0, 0) x (0, 0, 10) = (0, -10, 0).
  spun.AddForceAtPosition({0.0F, 0.0F, 10.0F}, spun.worldCenterOfMass() + Vector3{1.0F, 0, 0},
                          engine::ForceMode::kImpulse);
  engine::PhysicsWorld::Current().OnFixedStep(0.02F);
  EXPECT_LT(spun.angularVelocity().y, -1.0F);  // +Z push at +X turns it about -Y
  // Pushing off centre costs no linear speed: 10 / 2 kg still gives 5 m/s.
  EXPECT_NEAR(spun.velocity().z, 5.0F, 1e-3F);
}

TEST_F(PhysicsWorldTest, CentreOfMassShiftsWithColliderAndCanBeSet) {
  GameObject& go = GameObject::Create("Body");
  BoxCollider& box = go.AddComponent<BoxCollider>();
  box.center = {0.0F, 1.0F, 0.0F};
  Rigidbody& rb = go.AddComponent<Rigidbody>();
  // Read before any step, so the collider's offset has to count as soon as the body exists.
  EXPECT_NEAR(rb.centerOfMass().y, 1.0F, 1e-4F);
  rb.SetCenterOfMass({0.0F, -0.25F, 0.5F});
  Step(1);
  // The body is falling, so the centre is compared with the current transform. Nothing has turned
  // it, so the local offset can be added directly in world space.
  EXPECT_NEAR(rb.worldCenterOfMass().y, go.transform().position().y - 0.25F, 1e-4F);
  EXPECT_NEAR(rb.worldCenterOfMass().z, go.transform().position().z + 0.5F, 1e-4F);
  // Moving the centre leaves the collider where it was.
  EXPECT_NEAR(box.bounds().center.y, go.transform().position().y + 1.0F, 1e-3F);
}

TEST_F(PhysicsWorldTest, RaycastAndLinecastRespectLayerMasks) {
  // The three boxes stand in line along +Z, and each near face is half a metre before its centre.
  // No step runs in this test, so queries must find colliders that were only just created.
  StaticBox("Near", {0.0F, 0.0F, 5.0F}, 8);
  StaticBox("Far", {0.0F, 0.0F, 10.0F}, 9);
  Rigidbody& body = Crate({0.0F, 0.0F, 15.0F}, 10);
  body.useGravity = false;
  struct Case {
    int mask;
    const char* expected;  // nullptr: no hit
    float distance;
  };
  // The mask with two bits set covers both Far and the crate, and the nearer one must win. Layer 3
  // holds nothing, so that ray must pass through all three boxes.
  const Case cases[] = {
      {Physics::kAllLayers, "Near", 4.5F},
      {1 << 9, "Far", 9.5F},
      {(1 << 9) | (1 << 10), "Far", 9.5F},
      {1 << 10, "Crate", 14.5F},
      {1 << 3, nullptr, 0.0F},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    const bool found = Physics::Raycast(Vector3::Zero(), Vector3::Forward(), hit, 100.0F, c.mask);
    ASSERT_EQ(found, c.expected != nullptr) << c.mask;
    // Leaving here on a miss also protects the last check, since building a std::string from a
    // null pointer is undefined.
    if (!found) continue;
    EXPECT_EQ(hit.collider->gameObject().name, c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3F);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3F);
    EXPECT_NEAR(hit.normal.z, -1.0F, 1e-3F);
    // Only the crate has a Rigidbody; a hit on a static box must report none.
    EXPECT_EQ(hit.rigidbody != nullptr, std::string(c.expected) == "Crate");
  }
  RaycastHit hit;
  // The range of 4 m ends half a metre short of the first face at 4.5.
  EXPECT_FALSE(Physics::Raycast(Vector3::Zero(), Vector3::Forward(), hit, 4.0F));
  // Cast backwards from z = 20, the line goes through the crate, which the mask hides, and meets
  // the rear face of Far at 10.5.
  EXPECT_TRUE(Physics::Linecast({0.0F, 0.0F, 20.0F}, Vector3::Zero(), hit, 1 << 9));
  EXPECT_EQ(hit.collider->gameObject().name, "Far");
  EXPECT_NEAR(hit.point.z, 10.5F, 1e-3F);
  // Near ends at z = 5.5 and Far starts at 9.5, so this segment lies wholly in the gap.
  EXPECT_FALSE(Physics::Linecast({0.0F, 0.0F, 6.0F}, {0.0F, 0.0F, 9.0F}));
  const auto all = Physics::RaycastAll(Vector3::Zero(), Vector3::Forward(), 100.0F);
  ASSERT_EQ(all.size(), 3U);
  EXPECT_EQ(all[0].collider->gameObject().name, "Near");
  EXPECT_EQ(all[2].collider->gameObject().name, "Crate");
}

TEST_F(PhysicsWorldTest, OverlapBoxRespectsLayerMaskAndRotation) {
  BoxCollider& a = StaticBox("A", {0.0F, 0.0F, 0.0F}, 8);
  BoxCollider& b = StaticBox("B", {3.0F, 0.0F, 0.0F}, 9);
  Rigidbody& body = Crate({0.0F, 0.0F, 3.0F}, 10);
  body.useGravity = false;
  using List = std::vector<engine::Collider*>;
  // Half extents reaching every box, then masks picking some.
  const Vector3 big{5.0F, 1.0F, 5.0F};
  // Comparing vectors also checks order: the results are expected in the order the boxes were
  // created.
  EXPECT_EQ(Physics::OverlapBox(Vector3::Zero(), big),
            (List{&a, &b, body.GetComponent<BoxCollider>()}));
  EXPECT_EQ(Physics::OverlapBox(Vector3::Zero(), big, Quaternion::Identity(), 1 << 9), List{&b});
  EXPECT_EQ(Physics::OverlapBox(Vector3::Zero(), big, Quaternion::Identity(), 1 << 4), List{});
  // A thin probe between A and B touches neither; turned 90° it reaches both.
  const Vector3 thin{0.2F, 0.2F, 1.4F};
  // The probe spans x from 1.3 to 1.7, between A's face at 0.5 and B's at 2.5. Turned, its 1.4 m
  // half length lies along x and spans 0.1 to 2.9.
  EXPECT_EQ(Physics::OverlapBox({1.5F, 0.0F, 0.0F}, thin), List{});
  EXPECT_EQ(Physics::OverlapBox({1.5F, 0.0F, 0.0F}, thin, Quaternion::Euler(0.0F, 90.0F, 0.0F)),
            (List{&a, &b}));
  // B and the crate are each 2.5 m from this centre at their nearest faces, so a radius of 1
  // misses both and 2.6 reaches both. A's nearest edge is about 3.5 m away.
  EXPECT_EQ(Physics::OverlapSphere({3.0F, 0.0F, 3.0F}, 1.0F), List{});
  EXPECT_EQ(Physics::OverlapSphere({3.0F, 0.0F, 3.0F}, 2.6F),
            (List{&b, body.GetComponent<BoxCollider>()}));
}

TEST_F(PhysicsWorldTest, IgnoredLayerPairsPassThrough) {
  Ground(9);
  Rigidbody& kept = Crate({0.0F, 2.0F, 0.0F}, 8);
  Rigidbody& ghost = Crate({5.0F, 2.0F, 0.0F}, 7);
  Physics::IgnoreLayerCollision(7, 9);
  // Set as (7, 9) and read as (9, 7): the order of the pair must not matter.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 7));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
  StepSeconds(2.0);
  EXPECT_NEAR(kept.position().y, 0.5F, 0.03F);
  EXPECT_LT(ghost.position().y, -5.0F);
}

TEST_F(PhysicsWorldTest, CollisionEnterFiresOncePerNewContact) {
  BoxCollider& ground = Ground();
  HitCounter& groundHits = ground.gameObject().AddComponent<HitCounter>();
  Rigidbody& crate = Crate({0.0F, 3.0F, 0.0F});
  HitCounter& crateHits = crate.gameObject().AddComponent<HitCounter>();
  StepSeconds(3.0);  // lands, settles, rests
  EXPECT_EQ(crateHits.count, 1);
  EXPECT_EQ(groundHits.count, 1);
  // This is a reference into the counter, so these checks have to come before the second landing
  // replaces its contents.
  const engine::Collision& seen = crateHits.last;
  EXPECT_EQ(seen.collider, &ground);
  EXPECT_EQ(seen.rigidbody, nullptr);
  EXPECT_EQ(seen.gameObject, &ground.gameObject());
  ASSERT_FALSE(seen.contacts.empty());
  EXPECT_GT(seen.contacts[0].normal.y, 0.99F);  // from the ground towards the crate
  EXPECT_EQ(seen.contacts[0].thisCollider, crate.GetComponent<BoxCollider>());
  EXPECT_GT(seen.impulse.y, 0.0F);
  // Landing speed after a 2.5 m fall is about 7 m/s; the ground rises towards the crate.
  EXPECT_NEAR(seen.relativeVelocity.y, 7.0F, 0.5F);
  EXPECT_EQ(groundHits.last.rigidbody, &crate);
  // Each side sees the contact from its own point of view, so the ground's normal points the
  // opposite way to the crate's.
  EXPECT_LT(groundHits.last.contacts[0].normal.y, -0.99F);

  // Lifted clear and dropped again: a second, new contact.
  crate.transform().SetPosition({0.0F, 2.0F, 0.0F});
  StepSeconds(2.0);
  EXPECT_EQ(crateHits.count, 2);
  EXPECT_EQ(groundHits.count, 2);
}

TEST_F(PhysicsWorldTest, TriggersAreQueriedButNeverPushOrReport) {
  BoxCollider& ground = Ground();
  ground.isTrigger = true;
  Rigidbody& crate = Crate({0.0F, 2.0F, 0.0F});
  HitCounter& hits = crate.gameObject().AddComponent<HitCounter>();
  RaycastHit hit;
  // The ray goes down at z = 5, well clear of the crate, so only the trigger can be hit.
  EXPECT_TRUE(Physics::Raycast({0.0F, 5.0F, 5.0F}, Vector3::Down(), hit));
  EXPECT_EQ(hit.collider, &ground);
  StepSeconds(1.0);
  // After a second the crate is near y = -2.9, already below the slab, so making the slab solid
  // again cannot catch it.
  EXPECT_LT(crate.position().y, -1.0F);
  EXPECT_EQ(hits.count, 0);
  // Turned back into a solid collider, it stops the next crate.
  ground.isTrigger = false;
  Rigidbody& second = Crate({5.0F, 2.0F, 0.0F});
  StepSeconds(1.5);
  EXPECT_NEAR(second.position().y, 0.5F, 0.03F);
}

TEST_F(PhysicsWorldTest, DestroyedAndDisabledObjectsLeaveTheWorld) {
  Ground();
  Rigidbody& crate = Crate({0.0F, 0.5F, 0.0F});
  BoxCollider& wall = StaticBox("Wall", {0.0F, 0.5F, 5.0F}, 0);
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({0.0F, 0.5F, -5.0F}, Vector3::Forward(), hit));
  EXPECT_EQ(hit.rigidbody, &crate);
  // The crate stands in front of the wall on this ray, so removing it must uncover the wall, and
  // removing the wall must leave nothing.
  crate.gameObject().SetActive(false);
  Step(1);
  EXPECT_TRUE(Physics::Raycast({0.0F, 0.5F, -5.0F}, Vector3::Forward(), hit));
  EXPECT_EQ(hit.collider, &wall);
  engine::Destroy(wall.gameObject());
  Step(1);
  EXPECT_FALSE(Physics::Raycast({0.0F, 0.5F, -5.0F}, Vector3::Forward(), hit));
  crate.gameObject().SetActive(true);
  // No step separates reactivation from this query, so the crate must be back at once.
  EXPECT_TRUE(Physics::Raycast({0.0F, 0.5F, -5.0F}, Vector3::Forward(), hit));
  EXPECT_EQ(hit.rigidbody, &crate);
}

TEST_F(PhysicsWorldTest, ChildColliderRemovedFromAMovingBody) {
  Ground();
  Rigidbody& body = Crate({0.0F, 0.5F, 0.0F});
  GameObject& wing = GameObject::Create("Wing", &body.transform());
  wing.transform().SetLocalPosition({2.0F, 0.0F, 0.0F});
  BoxCollider& wingBox = wing.AddComponent<BoxCollider>();
  StepSeconds(1.0);
  // The wing has no Rigidbody of its own, so its collider belongs to the parent's body and hits on
  // it report that body.
  EXPECT_EQ(wingBox.attachedRigidbody(), &body);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({2.0F, 5.0F, 0.0F}, Vector3::Down(), hit));
  EXPECT_EQ(hit.collider, &wingBox);
  EXPECT_EQ(hit.rigidbody, &body);
  engine::Destroy(wing);
  StepSeconds(1.0);
  ASSERT_TRUE(Physics::Raycast({2.0F, 5.0F, 0.0F}, Vector3::Down(), hit));
  EXPECT_EQ(hit.collider->gameObject().name, "Ground");
  EXPECT_NEAR(body.position().y, 0.5F, 0.03F);
  // The wing sat 2 m to one side; once it is gone, the centre of mass must be back in the middle
  // of the crate.
  EXPECT_NEAR(body.centerOfMass().x, 0.0F, 1e-4F);
}

TEST_F(PhysicsWorldTest, ColliderOnRemovedBodyBecomesStatic) {
  Rigidbody& crate = Crate({0.0F, 10.0F, 0.0F});
  BoxCollider& box = *crate.gameObject().GetComponent<BoxCollider>();
  Step(1);
  // This destroys the Rigidbody component, not its GameObject, so the box fetched earlier stays
  // usable while crate must not be touched again.
  engine::Destroy(crate);
  StepSeconds(1.0);
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  const float y = box.transform().position().y;
  StepSeconds(1.0);
  // Exact equality is intended: a static collider must not drift at all.
  EXPECT_EQ(box.transform().position().y, y);
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast({0.0F, 0.0F, 0.0F}, Vector3::Up(), hit));
  EXPECT_EQ(hit.collider, &box);
}

TEST_F(PhysicsWorldTest, ShapesOfEveryKindCollide) {
  Ground();
  GameObject& s = GameObject::Create("Sphere");
  s.transform().SetPosition({-3.0F, 2.0F, 0.0F});
  s.AddComponent<engine::SphereCollider>().radius = 0.25F;
  Rigidbody& sphere = s.AddComponent<Rigidbody>();
  GameObject& c = GameObject::Create("Capsule");
  c.transform().SetPosition({3.0F, 2.0F, 0.0F});
  auto& capsule = c.AddComponent<engine::CapsuleCollider>();
  // Lying along X, the capsule rests at its radius, 0.3. Upright, its centre would be at half its
  // height, 1.0.
  capsule.direction = engine::CapsuleCollider::Direction::kX;
  capsule.radius = 0.3F;
  capsule.height = 2.0F;
  Rigidbody& capsuleBody = c.AddComponent<Rigidbody>();
  // A floor high up made from a render mesh of two triangles.
  engine::Mesh quad;
  quad.vertices() = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
  // Both triangles are wound so that their right-handed normals point along +Y, the side the crate
  // lands on.
  quad.SetTriangles({0, 2, 1, 0, 3, 2});
  GameObject& floor = GameObject::Create("MeshFloor");
  floor.transform().SetPosition({0.0F, 5.0F, 10.0F});
  floor.AddComponent<engine::MeshCollider>().sharedMesh = engine::CollisionMesh::FromMesh(quad);
  Rigidbody& onMesh = Crate({0.0F, 7.0F, 10.0F});
  StepSeconds(3.0);
  EXPECT_NEAR(sphere.position().y, 0.25F, 0.03F);
  EXPECT_NEAR(capsuleBody.position().y, 0.3F, 0.03F);
  // The crate rests half a metre above the floor at y = 5. If the mesh failed to collide, it would
  // drop to the ground and settle near 0.5.
  EXPECT_NEAR(onMesh.position().y, 5.5F, 0.05F);
}

TEST_F(PhysicsWorldTest, InvalidValuesAreLoggedAndRejected) {
  Ground();
  Rigidbody& crate = Crate({0.0F, 0.5F, 0.0F}, 0, 10.0F);
  GameObject& ball = GameObject::Create("Ball");
  ball.transform().SetPosition({5.0F, 0.5F, 0.0F});
  auto& sphere = ball.AddComponent<engine::SphereCollider>();
  Step(2);
  // Each case applies a bad value, then checks that the old one survived and that an error naming
  // the member was logged.
  struct Case {
    const char* what;
    std::function<void()> apply;
    std::function<bool()> kept;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"zero mass", [&] { crate.mass = 0.0F; }, [&] { return crate.mass == 10.0F; }, "mass"},
      {"negative mass", [&] { crate.mass = -3.0F; }, [&] { return crate.mass == 10.0F; }, "mass"},
      {"NaN mass", [&] { crate.mass = kNaN; }, [&] { return crate.mass == 10.0F; }, "mass"},
      {"negative drag", [&] { crate.drag = -1.0F; }, [&] { return crate.drag == 0.0F; }, "drag"},
      {"zero radius", [&] { sphere.radius = 0.0F; }, [&] { return sphere.radius == 0.5F; },
       "radius"},
      {"NaN radius", [&] { sphere.radius = kNaN; }, [&] { return sphere.radius == 0.5F; },
       "radius"},
      {"NaN velocity",
       [&] {
         crate.SetVelocity({kNaN, 0, 0});
       },
       [&] { return IsFinite(crate.velocity()); }, "SetVelocity"},
      {"NaN force",
       [&] {
         crate.AddForce({0, kNaN, 0});
       },
       [&] { return IsFinite(crate.velocity()); }, "AddForce"},
  };
  for (const Case& c : cases) {
    // Clearing first ensures that a message left by the previous case cannot satisfy this one;
    // three cases in a row look for "mass".
    log().Clear();
    c.apply();
    Step(2);  // at least one fixed step
    EXPECT_TRUE(c.kept()) << c.what;
    EXPECT_TRUE(log().Contains(engine::LogLevel::kError, c.logged)) << c.what;
  }
  // The world keeps working after all of it.
  EXPECT_NEAR(crate.position().y, 0.5F, 0.03F);

  // A mesh with a triangle pointing past its vertices keeps its good triangles.
  auto mesh = std::make_shared<engine::CollisionMesh>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  // Index 7 is out of range for three vertices, so only the first triangle can be kept.
  mesh->triangles = {0, 2, 1, 0, 1, 7};
  GameObject& shelf = GameObject::Create("Shelf");
  shelf.transform().SetPosition({20.0F, 3.0F, 0.0F});
  shelf.AddComponent<engine::MeshCollider>().sharedMesh = mesh;
  Step(2);
  EXPECT_TRUE(log().Contains(engine::LogLevel::kError, "skipped 1 invalid triangles"));
  // At (0.2, 0.2) in the shelf's own x and z, the ray is inside the good triangle, which covers x
  // + z up to 1.
  EXPECT_TRUE(Physics::Raycast({20.2F, 5.0F, 0.2F}, Vector3::Down(), 10.0F));

  RaycastHit hit;
  log().Clear();
  EXPECT_FALSE(Physics::Raycast({kNaN, 0, 0}, Vector3::Down(), hit));
  EXPECT_FALSE(Physics::Raycast(Vector3::Up(), Vector3::Zero(), hit));
  EXPECT_TRUE(Physics::OverlapBox(Vector3::Zero(), {-1.0F, 1.0F, 1.0F}).empty());
  // One message for the NaN origin and one for the zero direction; both calls must also return
  // false.
  EXPECT_EQ(log().Count("Raycast"), 2);
  EXPECT_TRUE(log().Contains("OverlapBox"));
}

TEST_F(PhysicsWorldTest, BodyFallingOutOfTheWorldIsReset) {
  Ground();
  Rigidbody& crate = Crate({0.0F, 2.0F, 0.0F});
  Step(2);
  // Pushed off the edge of the map, far below the ground.
  crate.transform().SetPosition({500.0F, -995.0F, 0.0F});
  Step(2);
  EXPECT_FALSE(log().Contains("fell out of the world"));
  // Three seconds cover the rest of the fall, the reset and the 1.5 m drop from the starting
  // height. The count of one shows that the reset crate does not trigger the message again.
  StepSeconds(3.0);
  EXPECT_EQ(log().Count("fell out of the world"), 1);
  // Back where it started, then down onto the ground.
  EXPECT_NEAR(crate.transform().position().x, 0.0F, 0.01F);
  EXPECT_NEAR(crate.transform().position().y, 0.5F, 0.03F);
}

}  // namespace
