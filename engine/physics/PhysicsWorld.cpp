/*
 * Keeps a Bullet dynamics world in step with engine components and carries poses and enter
 * callbacks back to them. Adding a component just lists it and marks the structure dirty; a later
 * sync decides which body owns which collider, builds or moves the Bullet objects and compares
 * transforms with the poses last seen. A fixed step syncs, applies damping and wheels, steps
 * Bullet, writes awake bodies back to their transforms, resets fallen ones and reports new
 * contacts last. Public queries sync first and then search the same broadphase. The user pointer
 * of a Bullet object leads to its WorldObject, which ties pairs, ray hits and contacts to their
 * body or collider state.
 */
#include "engine/physics/PhysicsWorld.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/internal/BulletState.h"
#include "engine/physics/internal/ContinuousCollision.h"
#include "engine/physics/internal/Shapes.h"
#include "engine/physics/internal/WheelSolver.h"

namespace engine {

using physics_detail::BodyState;
using physics_detail::ColliderState;
using physics_detail::FromBt;
using physics_detail::ToBt;
using physics_detail::WorldObject;

namespace {

// Rays are cut at this length when asked for an unbounded one.
constexpr float kLongestRay = 100000.0F;
// A manifold point this close counts as touching for enter callbacks and overlaps.
constexpr float kTouchDistance = 0.005F;
// RebuildBody gives both limits to Bullet; a body has to stay below the two of them for a while
// before it may fall asleep.
constexpr float kSleepLinear = 0.05F;   // m/s
constexpr float kSleepAngular = 0.05F;  // rad/s

// The cast holds because PlaceStatic and RebuildBody store a WorldObject in the user pointer. An
// object without one, such as an overlap probe, gives null, and callers must check for that.
const WorldObject* OwnerOf(const btCollisionObject* object) {
  return object != nullptr ? static_cast<const WorldObject*>(object->getUserPointer()) : nullptr;
}

// Masking to five bits keeps the shift defined for an out-of-range layer, but 32 would then alias
// to bit 0, so layers go through LayerOf or ValidLayer before they get here.
std::uint32_t Bit(int layer) {
  return 1U << static_cast<unsigned>(layer & 31);
}

bool ValidLayer(int layer) {
  return layer >= 0 && layer < 32;
}

// Falls back to layer 0, so a stored layer can index the 32-row matrix without another check.
int LayerOf(const GameObject& go) {
  return ValidLayer(go.layer()) ? go.layer() : 0;
}

// The collider a hit on `object` means: the compound child for bodies, else the collider itself.
ColliderState* ChildOf(const WorldObject& owner, int childIndex) {
  // A WorldObject stands for either a lone collider or a body. For a lone one the index is
  // ignored, as it may be a mesh triangle number.
  if (owner.collider != nullptr) return owner.collider;
  if (owner.body == nullptr || owner.body->children.empty()) return nullptr;
  const auto& children = owner.body->children;
  // Some hits carry no child index and come in as -1; they count for the first child. Valid
  // indices match because RebuildBody fills `children` and the compound in the same order.
  if (childIndex < 0 || childIndex >= static_cast<int>(children.size())) return children.front();
  return children[static_cast<std::size_t>(childIndex)];
}

// For a body this is a coarse test on the union of its children's layers. With children on layers
// 0 and 3, layerBits is 9, so mask 8 passes here; a hit on the layer 0 child is then refused by
// the per-child test in addSingleResult.
bool MaskAccepts(const WorldObject& owner, std::uint32_t mask) {
  if (owner.collider != nullptr) return (mask & Bit(owner.layer)) != 0U;
  return owner.body != nullptr && (mask & owner.body->layerBits) != 0U;
}

// Our drag (v /= 1 + drag·dt each step) in Bullet's damping form ((1 − d)^dt).
float BulletDamping(float drag, float dt) {
  if (drag <= 0.0F || dt <= 0.0F) return 0.0F;
  const float perStep = 1.0F / (1.0F + drag * dt);
  // Bullet raises (1 - d) to the power dt, so the per-step factor is first raised to 1/dt. With
  // drag 1 and dt 0.02 the factor is 1/1.02 = 0.9804, its 50th power is 0.3715 and d is 0.6285;
  // Bullet then gets 0.3715^0.02 = 0.9804 back.
  return Clamp(1.0F - std::pow(perStep, 1.0F / dt), 0.0F, 1.0F);
}

// Keeps static/static, trigger and ignored-layer pairs out of the broadphase.
class PairFilter final : public btOverlapFilterCallback {
 public:
  // Holds a pointer to the matrix, not a copy, so edits by IgnoreLayerCollision count for the next
  // pair tested. The matrix must outlive the filter.
  explicit PairFilter(const std::uint32_t* matrix) : matrix_(matrix) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const WorldObject* a = OwnerOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const WorldObject* b = OwnerOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (a == nullptr || b == nullptr) return false;
    if (a->trigger || b->trigger) return false;
    // Kinematic bodies also have `moving` false, so kinematic against static and kinematic against
    // kinematic make no pair either.
    if (!a->moving && !b->moving) return false;
    // Lone colliders have a null body; without the null test two objects with no body would look
    // like parts of the same one.
    if (a->body != nullptr && a->body == b->body) return false;
    // Reading one row is enough because IgnoreLayerCollision writes both halves and keeps the
    // matrix symmetric.
    return (matrix_[a->layer] & Bit(b->layer)) != 0U;
  }

 private:
  const std::uint32_t* matrix_;
};

// One ray hit: the fraction runs from 0 at the start to 1 at the end of the ray, and the normal is
// in world space.
struct RayHitRecord {
  float fraction = 1.0F;
  btVector3 normal{0, 0, 0};
  ColliderState* collider = nullptr;
};

// Works in two modes. For the closest hit it lowers m_closestHitFraction so farther objects drop
// out; for all hits it leaves the limit alone and gathers records in the order they arrive.
class RayCallback final : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(std::uint32_t mask, const BodyState* ignore, bool hitTriggers, bool all)
      : mask_(mask), ignore_(ignore), hitTriggers_(hitTriggers), all_(all) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const WorldObject* owner =
        OwnerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    if (owner == nullptr) return false;
    if (owner->body != nullptr && owner->body == ignore_) return false;
    // The null test on `ignore_` matters: a collider without a body has a null one, so a ray that
    // ignores nothing would otherwise skip it.
    if (owner->collider != nullptr && owner->collider->body == ignore_ && ignore_ != nullptr) {
      return false;
    }
    if (owner->trigger && !hitTriggers_) return false;
    return MaskAccepts(*owner, mask_);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    const WorldObject* owner = OwnerOf(r.m_collisionObject);
    // Returning the unchanged fraction tells Bullet to carry on with the same search limit, as if
    // this hit had not happened.
    if (owner == nullptr) return m_closestHitFraction;
    // Bullet's compound ray test passes the child index in m_triangleIndex. Without shape info the
    // index is -1, which ChildOf reads as the first child.
    const int index = r.m_localShapeInfo != nullptr ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderState* collider = ChildOf(*owner, index);
    // The exact layer test, on the collider that was hit; needsCollision could only judge the body
    // as a whole.
    if (collider == nullptr || (mask_ & Bit(collider->object.layer)) == 0U) {
      return m_closestHitFraction;
    }
    RayHitRecord record;
    record.fraction = r.m_hitFraction;
    // Bullet may hand over a normal in the object's own frame; the basis turns it into world
    // space, and no translation applies to a direction.
    record.normal = normalInWorld
                        ? r.m_hitNormalLocal
                        : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    record.collider = collider;
    if (all_) {
      hits.push_back(record);
      return m_closestHitFraction;
    }
    // Equality is accepted, so a hit right at the end of the ray (fraction 1, the starting limit)
    // still counts.
    if (r.m_hitFraction <= m_closestHitFraction) {
      best = record;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
    }
    return m_closestHitFraction;
  }

  RayHitRecord best;
  std::vector<RayHitRecord> hits;

 private:
  std::uint32_t mask_;
  const BodyState* ignore_;
  bool hitTriggers_;
  bool all_;
};

// Collects what the broadphase finds along a ray.
class RayCandidates final : public btBroadphaseRayCallback {
 public:
  // Prepares the fields Bullet's tree walk reads: inverse direction, sign per axis and length. For
  // a ray 10 long down -z the direction is (0, 0, -1), the inverses are large, large and -1, the
  // signs 0, 0, 1 and m_lambda_max is 10.
  RayCandidates(const btVector3& from, const btVector3& to) {
    btVector3 dir = to - from;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      // A zero component gets a huge inverse instead of a division by zero, so that axis does not
      // limit the bounds test.
      m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1U : 0U;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    // A candidate has just had its bounds crossed, and no mask or shape was looked at; RayTest
    // does that afterwards. Returning true keeps the search going.
    found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  std::vector<const btCollisionObject*> found;
};

// A ray against a box, worked out exactly in the box's frame (in double). Bullet's convex ray
// tests iterate towards the surface and lose the hit on boxes far larger than the ray, such
// as ground slabs, more often the farther from their centre. A ray starting inside misses.
bool RayBox(const btBoxShape& box, const btTransform& pose, const btVector3& from,
            const btVector3& to, btScalar& fraction, btVector3& normal) {
  const btVector3 half = box.getHalfExtentsWithMargin();
  const btMatrix3x3& basis = pose.getBasis();
  const btVector3& centre = pose.getOrigin();
  double origin[3];
  double dir[3];
  for (int i = 0; i < 3; ++i) {
    // Multiplies by the transposed basis, which for a rotation is its inverse, to bring the ray
    // into the box's frame. `dir` is the full length of the ray, so the parameters below are
    // fractions of it.
    origin[i] = 0.0;
    dir[i] = 0.0;
    for (int k = 0; k < 3; ++k) {
      // basis column i is the box's axis i in world space
      const double axis = basis[k][i];
      origin[i] += axis * (static_cast<double>(from[k]) - static_cast<double>(centre[k]));
      dir[i] += axis * (static_cast<double>(to[k]) - static_cast<double>(from[k]));
    }
  }
  // `enter` is the latest entry into the three slabs and `leave` the earliest exit; the ray is
  // inside the box between them. For half size 1 and a ray from x = -3 to 3, origin is -3 and dir
  // 6, so the x slab gives 2/6 = 0.33 and 4/6 = 0.67.
  double enter = -1e300;
  double leave = 1e300;
  int enterAxis = -1;
  double enterSign = 0.0;
  for (int i = 0; i < 3; ++i) {
    const double h = half[i];
    // Parallel to this pair of faces: dividing would blow up. Outside the slab the ray can never
    // hit; inside, the axis puts no limit on it.
    if (std::fabs(dir[i]) < 1e-12) {
      if (origin[i] < -h || origin[i] > h) return false;
      continue;
    }
    const double t1 = (-h - origin[i]) / dir[i];
    const double t2 = (h - origin[i]) / dir[i];
    const double nearT = std::min(t1, t2);
    const double farT = std::max(t1, t2);
    if (nearT > enter) {
      enter = nearT;
      enterAxis = i;
      // The face that is entered looks against the ray: moving towards +x enters through the -x
      // face, hence the sign -1.
      enterSign = dir[i] > 0.0 ? -1.0 : 1.0;
    }
    leave = std::min(leave, farT);
  }
  // In order: no axis limited the ray, the slabs do not overlap along it, the entry lies behind
  // the start (inside the box or past it), or the entry lies beyond the end.
  if (enterAxis < 0 || enter > leave || enter < 0.0 || enter > 1.0) return false;
  fraction = static_cast<btScalar>(enter);
  // Column `enterAxis` of the basis is that box axis in world space, so RayTest passes this normal
  // on as a world one.
  normal = btVector3(basis[0][enterAxis], basis[1][enterAxis], basis[2][enterAxis]) *
           static_cast<btScalar>(enterSign);
  return true;
}

// Gathers the colliders a probe shape touches. Contact points arrive one at a time, so a collider
// may turn up repeatedly; the set keeps it once.
class OverlapCallback final : public btCollisionWorld::ContactResultCallback {
 public:
  OverlapCallback(const btCollisionObject* self, std::uint32_t mask) : self_(self), mask_(mask) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const WorldObject* owner =
        OwnerOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    // Triggers are not filtered out here, so overlap queries report them along with solid
    // colliders.
    return owner != nullptr && MaskAccepts(*owner, mask_);
  }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int /*part0*/,
                           int index0, const btCollisionObjectWrapper* w1, int /*part1*/,
                           int index1) override {
    // The distance is negative when the shapes sink into each other, so overlaps pass and gaps
    // above 5 mm are dropped.
    if (cp.getDistance() > kTouchDistance) return 0;
    // Bullet may hand the probe over as either object, so the other side and its index are picked
    // accordingly.
    const bool selfFirst = w0->getCollisionObject() == self_;
    const btCollisionObject* other =
        selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
    const WorldObject* owner = OwnerOf(other);
    if (owner == nullptr) return 0;
    ColliderState* collider = ChildOf(*owner, selfFirst ? index1 : index0);
    if (collider == nullptr || (mask_ & Bit(collider->object.layer)) == 0U) return 0;
    found.insert(collider);
    return 0;
  }

  std::set<ColliderState*> found;

 private:
  const btCollisionObject* self_;
  std::uint32_t mask_;
};

void SafeHook(Component& c, const Collision& collision) {
  Guarded(c.gameObject().name, [&] { c.OnCollisionEnter(collision); });
}

// Compares exactly, with no tolerance. This works because the stored pose is what the transform
// itself last returned, so an untouched object compares equal.
bool SamePose(Vector3 p, Quaternion q, Vector3 lastP, Quaternion lastQ) {
  return p == lastP && q == lastQ;
}

}  // namespace

// ---- state ------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
  // Declaration order matters: the world is given pointers to the four members above it and is
  // destroyed before them, and `filter` needs `matrix` to exist.
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  // One row per layer and one bit per other layer; a set bit means the two collide. Both halves
  // are kept equal.
  std::uint32_t matrix[32] = {};
  PairFilter filter{matrix};

  // Held by pointer so a state keeps its address when the vector grows; components, user pointers
  // and other states keep plain pointers to it.
  std::vector<std::unique_ptr<BodyState>> bodies;                    // registration order
  std::vector<std::unique_ptr<ColliderState>> colliders;             // registration order
  std::vector<WheelCollider*> wheels;                                // registration order
  // Lets Remove find a wheel without scanning the list. DropRemoved renumbers the slots after it
  // closes the gaps.
  std::unordered_map<const WheelCollider*, std::size_t> wheelSlots;  // index in `wheels`
  // Removals leave a body without its Rigidbody, or a null wheel, until DropRemoved.
  bool bodiesRemoved = false;
  bool wheelsRemoved = false;
  // Set when components come or go, and cleared by ResolveStructure; until then the owners of
  // colliders and wheels may be out of date.
  bool structureDirty = false;
  // Bodies and colliders share this counter and a number is not used again, so a pair of ids names
  // two objects without doubt and sorting by id gives registration order.
  std::uint64_t nextId = 1;
  // Object pairs touching after the last step (ids, smaller first).
  std::set<std::pair<std::uint64_t, std::uint64_t>> contactPairs;
  // The last finite gravity given to Bullet; FullSync puts it back when the public value is not
  // finite.
  Vector3 appliedGravity{0.0F, -9.81F, 0.0F};
  std::int64_t lastSyncFrame = -1;
  std::int64_t lastSyncStep = -1;
  // Placed static colliders, laid out for the per-step check: what it reads sits in one array
  // (the key copied in), so a city of still colliders costs a pass over pointers.
  struct StaticCheck {
    ColliderState* state = nullptr;
    Transform* transform = nullptr;
    const GameObject* gameObject = nullptr;
    const Collider* collider = nullptr;
    physics_detail::ShapeKey key;
    int layer = 0;
    bool placed = false;  // has its Bullet object; one without is looked at every step
  };
  // Entries point straight at components. Adding or removing a collider marks the structure dirty,
  // so FullSync takes its full pass and lists them afresh before CheckStatics could read a stale
  // entry.
  std::vector<StaticCheck> statics;
  bool staticsStale = true;

  void ListStatics() {
    statics.clear();
    for (const auto& c : colliders) {
      if (c->removed || c->body != nullptr) continue;
      // The last value is false when there is no Bullet object or its shape is out of date, which
      // makes CheckStatics call SyncCollider for that entry.
      statics.push_back({c.get(), c->transform, c->gameObject, c->collider, c->key, c->object.layer,
                         c->staticObject != nullptr && !c->shapeDirty});
    }
    staticsStale = false;
  }

  // Syncs the static colliders changed since the last step; true when one changed so much
  // (joined a body, lost its shape) that the list must be made again.
  void CheckStatics() {
    constexpr std::size_t kAhead = 32;  // entries whose objects are fetched ahead of the check
    const std::size_t n = statics.size();
    for (std::size_t i = 0; i < n; ++i) {
      if (i + kAhead < n) {
        const StaticCheck& next = statics[i + kAhead];
        // A prefetch is just a hint to the processor and changes no result; it brings in the three
        // objects that the test below will read 32 entries later.
        __builtin_prefetch(next.transform);
        __builtin_prefetch(next.collider);
        __builtin_prefetch(next.gameObject);
      }
      StaticCheck& e = statics[i];
      if (e.placed && !e.transform->hasChanged() && e.gameObject->layer() == e.layer &&
          physics_detail::SameShapeFields(*e.collider, e.key)) {
        continue;
      }
      ColliderState& c = *e.state;
      SyncCollider(c);
      // A collider that has just joined a body keeps its changed flag; for a static one the move
      // has now been taken in.
      if (c.body == nullptr) e.transform->hasChanged() = false;
      // Copied again because SyncCollider may have changed them; with old values the entry would
      // look changed at each step.
      e.key = c.key;
      e.layer = c.object.layer;
      e.placed = c.staticObject != nullptr && !c.shapeDirty;
      // Marks the list and does not edit it, since this loop is still walking it. FullSync lists
      // again once the syncing is done.
      if (c.body != nullptr || structureDirty) staticsStale = true;
    }
  }

  Impl() {
    // A box meeting one large mesh triangle gets a single contact point per step from plain
    // GJK, so it tips about that corner and sinks; perturbed queries give the whole face at
    // once (only pairs with fewer than three points pay for it).
    config.setConvexConvexMultipointIterations(3, 3);
    // Every layer collides with every other until IgnoreLayerCollision clears bits.
    std::fill(std::begin(matrix), std::end(matrix), ~0U);
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Only awake objects get their bounds updated: static colliders sleep.
    world.setForceUpdateAllAabbs(false);
    world.setGravity(ToBt(appliedGravity));
  }
  ~Impl() { Clear(); }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Takes the Bullet objects out of the world before their owners are freed, and nulls the
  // pointers components hold to their states, so a component removed after this finds no state and
  // returns early.
  void Clear() {
    for (auto& b : bodies) {
      if (b->inWorld) world.removeRigidBody(b->body.get());
      if (b->rigidbody != nullptr) b->rigidbody->state_ = nullptr;
    }
    for (auto& c : colliders) {
      if (c->staticObject) EraseStatic(*c->staticObject);
      // A removed collider has already lost its component pointer, so there is nothing to reset.
      if (!c->removed) c->collider->state_ = nullptr;
    }
    for (WheelCollider* w : wheels) {
      if (w != nullptr) w->body_ = nullptr;
    }
    statics.clear();
    bodies.clear();
    colliders.clear();
    wheels.clear();
    wheelSlots.clear();
    bodiesRemoved = false;
    wheelsRemoved = false;
    contactPairs.clear();
  }

  // Drops what removals left behind in one pass, before anything walks the lists again. Taking
  // each out of the middle of its list at once cost a whole room of 1,000 remote cars leaving
  // the square of its count (about 0.45 s in the dev build).
  void DropRemoved() {
    if (bodiesRemoved) {
      // PhysicsWorld::Remove nulls `rigidbody` to mark a state for this sweep.
      std::erase_if(bodies, [](const auto& b) { return b->rigidbody == nullptr; });
      bodiesRemoved = false;
    }
    if (wheelsRemoved) {
      std::erase(wheels, nullptr);
      // Closing gaps shifts the later wheels: from {A, null, C} the list becomes {A, C}, and C's
      // slot goes from 2 to 1.
      for (std::size_t i = 0; i < wheels.size(); ++i)
        wheelSlots[wheels[i]] = i;
      wheelsRemoved = false;
    }
  }

  // Bullet's ray test, with boxes (ground slabs, walls) tested exactly.
  void RayTest(const btVector3& from, const btVector3& to, RayCallback& cb) {
    // Works in two stages: the broadphase gives objects whose bounds the ray crosses, then each
    // one that passes the callback's filter gets a shape test.
    RayCandidates candidates(from, to);
    broadphase.rayTest(from, to, candidates);
    btTransform fromPose;
    fromPose.setIdentity();
    fromPose.setOrigin(from);
    btTransform toPose;
    toPose.setIdentity();
    toPose.setOrigin(to);
    for (const btCollisionObject* object : candidates.found) {
      if (!cb.needsCollision(const_cast<btCollisionObject*>(object)->getBroadphaseHandle()))
        continue;
      const btCollisionShape* shape = object->getCollisionShape();
      // Meets just lone box colliders. A body's shape is a compound, so its boxes take the general
      // path below.
      if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        btScalar fraction = 1;
        btVector3 normal(0, 0, 0);
        // RayBox knows nothing of earlier hits, so one farther than the current limit is dropped
        // here. When all hits are wanted the limit stays at 1 and none is lost.
        if (!RayBox(*static_cast<const btBoxShape*>(shape), object->getWorldTransform(), from, to,
                    fraction, normal) ||
            fraction > cb.m_closestHitFraction) {
          continue;
        }
        btCollisionWorld::LocalRayResult result(object, nullptr, normal, fraction);
        cb.addSingleResult(result, true);
        continue;
      }
      btCollisionWorld::rayTestSingle(fromPose, toPose, const_cast<btCollisionObject*>(object),
                                      shape, object->getWorldTransform(), cb);
    }
  }

  BodyState* Find(const Rigidbody& rb) {
    for (auto& b : bodies) {
      if (b->rigidbody == &rb) return b.get();
    }
    return nullptr;
  }

  // The nearest registered body at or above the object, or null.
  BodyState* BodyAbove(const GameObject& go) {
    for (const Transform* t = &go.transform(); t != nullptr; t = t->parent()) {
      for (const auto& comp : t->gameObject().components()) {
        auto* rb = dynamic_cast<Rigidbody*>(comp.get());
        // A Rigidbody that is not registered has a null state and is passed over; the climb then
        // goes on to the parents.
        if (rb != nullptr && rb->state_ != nullptr) return rb->state_;
      }
    }
    return nullptr;
  }

  // Forgetting a pair makes the next touch count as new. A static collider whose shape is rebuilt
  // keeps its id but loses its pairs here, so enter callbacks fire again for it.
  void RemovePairs(std::uint64_t id) {
    std::erase_if(contactPairs, [id](const auto& p) { return p.first == id || p.second == id; });
  }

  // Static colliders live in the broadphase only, not in the world's object list: Bullet
  // walks that list several times a step (island bookkeeping, kinematic state, bounds), so a
  // city of still colliders would cost their number each step. Nothing needs them there:
  // pairs, contacts, queries and sweeps all come through the broadphase.
  void InsertStatic(btCollisionObject& object) {
    btVector3 lo;
    btVector3 hi;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), lo, hi);
    // The same slack Bullet gives the bounds of the objects it keeps.
    const btVector3 slack(gContactBreakingThreshold, gContactBreakingThreshold,
                          gContactBreakingThreshold);
    // The group and mask are the usual static ones, but with an overlap filter set Bullet asks
    // PairFilter about pairs and not these bits.
    object.setBroadphaseHandle(broadphase.createProxy(
        lo - slack, hi + slack, object.getCollisionShape()->getShapeType(), &object,
        btBroadphaseProxy::StaticFilter,
        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter, &dispatcher));
  }

  void EraseStatic(btCollisionObject& object) {
    btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (proxy == nullptr) return;
    // Frees the contact data cached for this object's pairs before the proxy they refer to goes
    // away.
    broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
    broadphase.destroyProxy(proxy, &dispatcher);
    object.setBroadphaseHandle(nullptr);
  }

  // Does nothing without an object, so callers need not ask first. The shape is not freed here.
  void RemoveStaticObject(ColliderState& c) {
    if (!c.staticObject) return;
    EraseStatic(*c.staticObject);
    c.staticObject.reset();
    RemovePairs(c.object.id);
  }

  // Leaves the compound alone; marking the body dirty makes the next SyncBody rebuild it without
  // this collider.
  void DetachFromBody(ColliderState& c) {
    if (c.body == nullptr) return;
    std::erase(c.body->colliders, &c);
    c.body->shapeDirty = true;
    c.body = nullptr;
    c.childIndex = -1;
  }

  void AttachTo(ColliderState& c, BodyState* body) {
    // A trigger never joins a body, even when it sits below one. It keeps a Bullet object of its
    // own, which PlaceStatic moves along with its transform.
    const bool staticStyle = body == nullptr || c.collider->isTrigger;
    BodyState* target = staticStyle ? nullptr : body;
    // Nothing to do when the owner stays the same. Without a body the collider also needs to have
    // its object, or to be marked for building already.
    if (c.body == target && (target != nullptr || c.staticObject || c.shapeDirty)) return;
    DetachFromBody(c);
    RemoveStaticObject(c);
    c.shapeDirty = true;
    if (target != nullptr) {
      // Keep registration order inside the body so the compound is built the same way each run.
      auto& list = target->colliders;
      // Inserts before the first higher id: with 3 and 7 in the list, a collider with id 5 goes
      // between them.
      const auto at = std::find_if(list.begin(), list.end(), [&c](const ColliderState* o) {
        return o->object.id > c.object.id;
      });
      list.insert(at, &c);
      target->shapeDirty = true;
      c.body = target;
    }
  }

  // Works out ownership afresh. Removed entries go first because the loops below follow pointers
  // that removal has nulled.
  void ResolveStructure() {
    DropRemoved();
    structureDirty = false;
    std::erase_if(colliders, [](const auto& c) { return c->removed; });
    for (auto& c : colliders)
      AttachTo(*c, BodyAbove(c->collider->gameObject()));
    for (auto& b : bodies)
      b->wheels.clear();
    for (WheelCollider* w : wheels) {
      // The wheel lists were just emptied and are filled in registration order, so a wheel that
      // moved to another body is not left on the old one.
      BodyState* body = BodyAbove(w->gameObject());
      w->body_ = body != nullptr ? body->rigidbody : nullptr;
      if (body != nullptr) body->wheels.push_back(w);
    }
  }

  // ---- static-style colliders -----------------------------------------------------------------

  void PlaceStatic(ColliderState& c, bool rebuild) {
    Vector3 p;
    Quaternion q;
    physics_detail::ShapePose(*c.collider, p, q);
    // Returns before anything is changed, so the old object stays as it was and a pending rebuild
    // stays pending for the next sync.
    if (!IsFinite(p) || !IsFinite(Vector3{q.x, q.y, q.z}) || !std::isfinite(q.w)) {
      Log::Error(fmt::format("Collider '{}': its transform is not finite; left where it was",
                             c.collider->gameObject().name));
      return;
    }
    if (rebuild) {
      // The old object must go before BuildShape, as it still points at the shape about to be
      // replaced.
      RemoveStaticObject(c);
      physics_detail::BuildShape(c, false);
      c.shapeDirty = false;
      // No shape could be made, so the collider has no object and cannot be hit until a later sync
      // builds one.
      if (!c.shape) return;
      c.staticObject = std::make_unique<btCollisionObject>();
      c.staticObject->setCollisionShape(c.shape.get());
      // The pose has to be set before InsertStatic, which works out the broadphase bounds from it.
      c.staticObject->setWorldTransform(ToBt(p, q));
      int flags = btCollisionObject::CF_STATIC_OBJECT;
      if (c.collider->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      c.staticObject->setCollisionFlags(flags);
      // Has to come before InsertStatic: creating the proxy may look for pairs at once, and
      // PairFilter refuses objects without a user pointer.
      c.staticObject->setUserPointer(&c.object);
      // Asleep: nothing wakes it, and a move updates its bounds explicitly.
      c.staticObject->setActivationState(ISLAND_SLEEPING);
      InsertStatic(*c.staticObject);
    } else if (c.staticObject && !SamePose(p, q, c.lastPosition, c.lastRotation)) {
      c.staticObject->setWorldTransform(ToBt(p, q));
      // The object is not in the world's own list, so without this call its bounds would stay at
      // the old place and queries there would miss it.
      world.updateSingleAabb(c.staticObject.get());
    }
    c.lastPosition = p;
    c.lastRotation = q;
  }

  void SyncCollider(ColliderState& c) {
    const physics_detail::ShapeKey key = physics_detail::ValidatedKey(c);
    const int layer = LayerOf(c.collider->gameObject());
    Transform* parent = c.collider->transform().parent();
    // A new parent or a changed trigger flag can mean a different owner, so the collider is taken
    // out of its present home and given one again.
    if (key.trigger != c.key.trigger || parent != c.parentSnapshot) {
      // Copies the trigger flag alone; the remaining key fields must stay old so that the
      // comparison further down can still see them change.
      c.key.trigger = key.trigger;
      c.parentSnapshot = parent;
      c.object.trigger = key.trigger;
      DetachFromBody(c);
      RemoveStaticObject(c);
      c.shapeDirty = true;
      AttachTo(c, BodyAbove(c.collider->gameObject()));
    }
    // Compared before the stored layer is overwritten on the next line.
    const bool layerChanged = layer != c.object.layer;
    c.object.layer = layer;
    c.object.trigger = c.collider->isTrigger;
    if (!(key == c.key)) {
      c.key = key;
      c.shapeDirty = true;
      if (c.body != nullptr) c.body->shapeDirty = true;
    }
    // A collider on a body has no Bullet object of its own. Its changes just mark the body, and
    // SyncBody rebuilds the compound later in the same sync.
    if (c.body != nullptr) {
      if (layerChanged) c.body->shapeDirty = true;
      return;
    }
    if (layerChanged && c.staticObject) {
      world.getPairCache()->cleanProxyFromPairs(c.staticObject->getBroadphaseHandle(), &dispatcher);
    }
    // Builds the object when the shape is dirty, and otherwise does no more than move it if its
    // pose changed.
    PlaceStatic(c, c.shapeDirty);
  }

  // ---- bodies ---------------------------------------------------------------------------------

  // Applies valid field values; invalid ones are put back with an error line. Returns true
  // when the change needs the body rebuilt.
  bool ApplySettings(BodyState& b) {
    Rigidbody& rb = *b.rigidbody;
    const std::string& name = rb.gameObject().name;
    bool rebuild = false;
    if (!(std::isfinite(rb.mass) && rb.mass > 0.0F)) {
      Log::Error(
          fmt::format("Rigidbody '{}': mass must be positive and finite (got {}); "
                      "keeping {}",
                      name, rb.mass, b.mass));
      // Writing the last good value back to the component also stops the same error from being
      // logged at each sync.
      rb.mass = b.mass;
    } else if (rb.mass != b.mass) {
      b.mass = rb.mass;
      rebuild = true;
    }
    // Returns true just for a valid value that differs from the applied one; an invalid one is put
    // back and counts as no change.
    const auto checkDrag = [&name](float& field, float& applied, const char* what) {
      if (std::isfinite(field) && field >= 0.0F) {
        const bool changed = field != applied;
        applied = field;
        return changed;
      }
      Log::Error(
          fmt::format("Rigidbody '{}': {} must be finite and not negative (got {}); "
                      "keeping {}",
                      name, what, field, applied));
      field = applied;
      return false;
    };
    // The two results are kept apart so both fields are checked: a single `||` over the calls
    // would skip the second when the first had changed.
    const bool dragChanged = checkDrag(rb.drag, b.drag, "drag");
    const bool angularChanged = checkDrag(rb.angularDrag, b.angularDrag, "angularDrag");
    // Zero never equals a valid step, so UpdateDamping works out both values again.
    if (dragChanged || angularChanged) b.dampingStep = 0.0F;
    if (rb.useGravity != b.useGravity || rb.isKinematic != b.isKinematic ||
        rb.constraints != b.constraints) {
      b.useGravity = rb.useGravity;
      b.isKinematic = rb.isKinematic;
      b.constraints = rb.constraints;
      rebuild = true;
    }
    const int layer = LayerOf(rb.gameObject());
    // The rebuild takes the body out of the world and adds it again, so its pairs are made anew
    // under the new layer.
    if (layer != b.object.layer) {
      b.object.layer = layer;
      rebuild = true;
    }
    return rebuild;
  }

  // Rebuilds the compound from the colliders and the mass properties, then (re-)adds the body.
  void RebuildBody(BodyState& b) {
    Rigidbody& rb = *b.rigidbody;
    // Mass, flags and shape are changed with the body out of the world, and addRigidBody then
    // takes it in with the new values.
    if (b.inWorld) {
      world.removeRigidBody(b.body.get());
      b.inWorld = false;
    }
    const Transform& t = rb.transform();
    const Vector3 bodyPos = t.position();
    const Quaternion bodyRot = t.rotation();

    b.children.clear();
    b.layerBits = 0;
    float totalVolume = 0.0F;
    Vector3 weighted;
    for (ColliderState* c : b.colliders) {
      if (c->shapeDirty || !c->shape) {
        physics_detail::BuildShape(*c, true);
        c->shapeDirty = false;
      }
      // Stays -1 for a collider whose shape could not be built. Otherwise it is both the place in
      // `children` and the index of the compound child.
      c->childIndex = -1;
      if (!c->shape) continue;
      physics_detail::RelativeShapePose(*c->collider, t, c->relativePosition, c->relativeRotation);
      c->volume = physics_detail::ShapeVolume(*c);
      c->childIndex = static_cast<int>(b.children.size());
      b.children.push_back(c);
      b.layerBits |= Bit(c->object.layer);
      totalVolume += c->volume;
      weighted += c->relativePosition * c->volume;
    }
    // The centre weighted by volume: volume 1 at x = 0 and volume 3 at x = 4 give (0 + 12) / 4 =
    // 3. With no volume at all it is the body's origin.
    const Vector3 autoCenter = totalVolume > 0.0F ? weighted / totalVolume : Vector3::Zero();
    b.centerOfMass = rb.hasCustomCenterOfMass_ ? rb.customCenterOfMass_ : autoCenter;

    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (ColliderState* c : b.children) {
      // Bullet takes the origin of a body's shape as its centre of mass, so the children are
      // shifted back by it; PlaceBody adds the same offset to the pose.
      const btTransform local(ToBt(c->relativeRotation),
                              ToBt(c->relativePosition - b.centerOfMass));
      compound->addChildShape(local, c->shape.get());
      // Mass is shared by volume: 1000 over volumes 1 and 3 gives 250 and 750. If no child has
      // volume, each gets an equal part.
      const float share = totalVolume > 0.0F ? b.mass * c->volume / totalVolume
                                             : b.mass / static_cast<float>(b.children.size());
      btVector3 diag(0, 0, 0);
      c->shape->calculateLocalInertia(share, diag);
      const btMatrix3x3& r = local.getBasis();
      // Turns the child's diagonal inertia from its own axes to the body's: R D R^T, with `scaled`
      // giving R D.
      const btMatrix3x3 own = r.scaled(diag) * r.transpose();
      const btVector3 d = local.getOrigin();
      // The parallel axis term |d|^2 I - d d^T per unit of mass. For d = (0, 2, 0) and a share of
      // 3 it adds 12 about x, 0 about y and 12 about z.
      const btMatrix3x3 offset(d.dot(d) - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),
                               -d.y() * d.x(), d.dot(d) - d.y() * d.y(), -d.y() * d.z(),
                               -d.z() * d.x(), -d.z() * d.y(), d.dot(d) - d.z() * d.z());
      inertia = inertia + own + offset * share;
    }
    // Bullet takes inertia as three values along the body's axes, so just the diagonal goes on and
    // the off-diagonal terms are dropped.
    btVector3 principal(inertia[0][0], inertia[1][1], inertia[2][2]);
    if (b.children.empty() || principal.fuzzyZero()) {
      // A solid cube of side 1 has inertia m/6, so mass 12 gives 2 per axis. Zero inertia would
      // leave Bullet with a body that cannot turn.
      const float unitCube = b.mass / 6.0F;
      principal = btVector3(unitCube, unitCube, unitCube);
    }
    // Without children no layer was gathered, so the body's own stands in for the mask test.
    if (b.children.empty()) b.layerBits = Bit(b.object.layer);

    const bool kinematic = b.isKinematic;
    const btScalar mass = kinematic ? 0.0F : b.mass;
    const btVector3 localInertia = kinematic ? btVector3(0, 0, 0) : principal;
    // The first build uses velocities set before the Bullet body existed, or saved by Remove.
    // Later rebuilds keep the same btRigidBody and so its velocity.
    if (!b.body) {
      btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), localInertia);
      b.body = std::make_unique<btRigidBody>(info);
      b.body->setLinearVelocity(ToBt(rb.pendingVelocity_));
      b.body->setAngularVelocity(ToBt(rb.pendingAngularVelocity_));
    } else {
      b.body->setCollisionShape(compound.get());
      b.body->setMassProps(mass, localInertia);
    }
    // The old compound is freed here, after the body has been pointed at the new one.
    b.compound = std::move(compound);
    // Giving Bullet a mass of 0 marks the body static, so that flag is cleared again before the
    // kinematic one is set.
    int flags = b.body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    b.body->setActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.body->setDeactivationTime(0);
    b.body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    // A factor of 0 blocks motion along or about an axis and 1 leaves it free: freezing just the y
    // position gives (1, 0, 1).
    const auto axis = [&b](RigidbodyConstraints flag) {
      return HasFlag(b.constraints, flag) ? 0.0F : 1.0F;
    };
    b.body->setLinearFactor(btVector3(axis(RigidbodyConstraints::kFreezePositionX),
                                      axis(RigidbodyConstraints::kFreezePositionY),
                                      axis(RigidbodyConstraints::kFreezePositionZ)));
    b.body->setAngularFactor(btVector3(axis(RigidbodyConstraints::kFreezeRotationX),
                                       axis(RigidbodyConstraints::kFreezeRotationY),
                                       axis(RigidbodyConstraints::kFreezeRotationZ)));
    b.body->setUserPointer(&b.object);
    // Read by PairFilter as soon as the body is added below, so it has to be right before that.
    b.object.moving = !kinematic;
    PlaceBody(b, bodyPos, bodyRot);
    // Set before addRigidBody, which otherwise gives the body the world's gravity. The flag also
    // keeps later setGravity calls on the world away from it.
    b.body->setFlags(b.useGravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(b.body.get());
    // Clears gravity left from an earlier build in which `useGravity` was on.
    if (!b.useGravity) b.body->setGravity(btVector3(0, 0, 0));
    b.body->updateInertiaTensor();
    b.inWorld = true;
    b.shapeDirty = false;
    b.dampingStep = 0.0F;
  }

  // Turns the object's pose into Bullet's, which sits at the centre of mass. With centre (0, 1,
  // 0), position (5, 0, 0) and no rotation, Bullet gets (5, 1, 0). Velocity is left alone.
  void PlaceBody(BodyState& b, Vector3 position, Quaternion rotation) {
    const btTransform pose = ToBt(position + rotation * b.centerOfMass, rotation);
    b.body->setWorldTransform(pose);
    // Sets the interpolation pose too, so Bullet does not see the jump as motion from the old
    // place.
    b.body->setInterpolationWorldTransform(pose);
    b.lastPosition = position;
    b.lastRotation = rotation;
  }

  // Decides between three outcomes: a full rebuild, a new pose taken from game code, or nothing.
  // Colliders must be synced first, since their dirty flags are read here.
  void SyncBody(BodyState& b) {
    const bool settingsRebuild = ApplySettings(b);
    for (ColliderState* c : b.colliders) {
      if (c->shapeDirty) {
        b.shapeDirty = true;
        continue;
      }
      if (!c->shape) continue;
      const Transform& own = *c->transform;
      const Transform& bodyTransform = b.rigidbody->transform();
      if (own.parent() == &bodyTransform) {
        // A collider right below its body (the usual car shell) keeps its place while its
        // local pose and the body's scale do: no need to walk the hierarchy for it.
        const Vector3 bodyScale = bodyTransform.lossyScale();
        if (c->seenLocal && own.localPosition() == c->seenPosition &&
            own.localRotation() == c->seenRotation && own.localScale() == c->seenScale &&
            bodyScale == c->seenBodyScale) {
          continue;
        }
        c->seenLocal = true;
        c->seenPosition = own.localPosition();
        c->seenRotation = own.localRotation();
        c->seenScale = own.localScale();
        c->seenBodyScale = bodyScale;
      }
      Vector3 rel;
      Quaternion relRot;
      physics_detail::RelativeShapePose(*c->collider, bodyTransform, rel, relRot);
      // A child that moved against its body changes the compound, the centre of mass and the
      // inertia, so a new pose alone is not enough.
      if (!(rel == c->relativePosition) || !(relRot == c->relativeRotation)) b.shapeDirty = true;
    }
    // The rebuild reads the transform itself and places the body there, so the pose check below is
    // not needed after it.
    if (settingsRebuild || b.shapeDirty || !b.inWorld) {
      RebuildBody(b);
      return;
    }
    const Transform& t = b.rigidbody->transform();
    const Vector3 p = t.position();
    const Quaternion q = t.rotation();
    // Equal means nobody moved the object since the last write-back, and Bullet's pose stands.
    if (SamePose(p, q, b.lastPosition, b.lastRotation)) return;
    // Adding the four parts tests them at once: if one is NaN or infinite, the sum is not finite.
    if (!IsFinite(p) || !std::isfinite(q.x + q.y + q.z + q.w)) {
      Log::Error(fmt::format("Rigidbody '{}': its transform is not finite; put back",
                             b.rigidbody->gameObject().name));
      WriteBack(b);
      return;
    }
    if (b.isKinematic) {
      // Bullet works out the kinematic velocity from the move over the step.
      b.body->setWorldTransform(ToBt(p + q * b.centerOfMass, q));
      b.lastPosition = p;
      b.lastRotation = q;
      return;
    }
    // Game code moved a dynamic body: it jumps there with its velocity kept, and is woken because
    // Bullet does not move a sleeping one.
    PlaceBody(b, p, q);
    b.body->activate(true);
  }

  // The reverse of PlaceBody: the rotated centre of mass is taken off Bullet's position to get the
  // object's.
  void WriteBack(BodyState& b) {
    const btTransform& pose = b.body->getWorldTransform();
    const Quaternion q = FromBt(pose.getRotation());
    const Vector3 p = FromBt(pose.getOrigin()) - q * b.centerOfMass;
    Transform& t = b.rigidbody->transform();
    t.SetPositionAndRotation(p, q);
    // Reads the pose back instead of keeping p and q, since going through a parent's space may
    // round them. SyncBody compares exactly and would take the difference for a move by game code.
    b.lastPosition = t.position();
    b.lastRotation = t.rotation();
  }

  // Bodies whose `simulated` is off sit this step out: frozen in Bullet for the step only,
  // with the velocity and sleep state they had before it.
  void HoldBodies() {
    for (auto& b : bodies) {
      // Worked out anew each step. A kinematic body is not held, as its transform drives it.
      b->held = b->inWorld && !b->isKinematic && !b->rigidbody->simulated;
      if (!b->held) continue;
      btRigidBody& body = *b->body;
      b->heldActivation = body.getActivationState();
      b->heldDeactivationTime = body.getDeactivationTime();
      b->preStepVelocity = body.getLinearVelocity();
      b->preStepAngularVelocity = body.getAngularVelocity();
      // Forced, because the plain setter refuses to leave some states. The body stays in the
      // world, so others can still meet it.
      body.forceActivationState(DISABLE_SIMULATION);
    }
  }

  void ReleaseBodies() {
    for (auto& b : bodies) {
      // `held` is not cleared here: ResetFallen still reads it later in the step, and HoldBodies
      // sets it again next time.
      if (!b->held) continue;
      btRigidBody& body = *b->body;
      body.forceActivationState(b->heldActivation);
      body.setDeactivationTime(b->heldDeactivationTime);
      body.setLinearVelocity(b->preStepVelocity);
      body.setAngularVelocity(b->preStepAngularVelocity);
      // The interpolation state is set to match, so nothing from the frozen step is taken as
      // motion later.
      body.setInterpolationWorldTransform(body.getWorldTransform());
      body.setInterpolationLinearVelocity(b->preStepVelocity);
      body.setInterpolationAngularVelocity(b->preStepAngularVelocity);
      // Forces added while the body was held are dropped instead of acting when it is let go.
      body.clearForces();
    }
  }

  void UpdateDamping(float dt) {
    for (auto& b : bodies) {
      // Skips the two powers while neither the step length nor the drag has changed.
      if (!b->inWorld || b->dampingStep == dt) continue;
      b->body->setDamping(BulletDamping(b->drag, dt), BulletDamping(b->angularDrag, dt));
      b->dampingStep = dt;
    }
  }

  void ResetFallen() {
    for (auto& b : bodies) {
      if (!b->inWorld || b->isKinematic || b->held) continue;
      const float y = b->body->getWorldTransform().getOrigin().y();
      // A NaN height fails the first test and an infinite one the second, so a body with a broken
      // height is reset as well.
      if (y >= kFallOutHeight && std::isfinite(y)) continue;
      Log::Warning(fmt::format(
          "Rigidbody '{}' fell out of the world (y = {:.1f}); reset to its start position",
          b->rigidbody->gameObject().name, y));
      PlaceBody(*b, b->startPosition, b->startRotation);
      // Without this the body would start again with the speed of its fall.
      b->body->setLinearVelocity(btVector3(0, 0, 0));
      b->body->setAngularVelocity(btVector3(0, 0, 0));
      b->body->clearForces();
      b->rigidbody->transform().SetPositionAndRotation(b->startPosition, b->startRotation);
      b->lastPosition = b->rigidbody->transform().position();
      b->lastRotation = b->rigidbody->transform().rotation();
    }
  }

  // ---- contacts -------------------------------------------------------------------------------

  struct PairContacts {
    // `a` is the object with the smaller id. The points belong to Bullet's manifolds, so they are
    // good just until the dispatcher changes them.
    const btCollisionObject* a = nullptr;
    const btCollisionObject* b = nullptr;
    std::vector<const btManifoldPoint*> points;
    std::vector<bool> swapped;  // the point's body 0 is `b`
    float closest = kInfinity;
  };

  // The speed of a point on a body: v + w x r. Spin (0, 0, 2) and an arm of (1, 0, 0) give (0, 2,
  // 0). Velocities from before the step are used because the solver has already changed the
  // current ones; objects without a body count as still.
  btVector3 PreStepPointVelocity(const WorldObject& owner, const btVector3& point) const {
    if (owner.body == nullptr || !owner.body->inWorld) return {0, 0, 0};
    const BodyState& b = *owner.body;
    const btVector3 rel = point - b.body->getCenterOfMassPosition();
    return b.preStepVelocity + b.preStepAngularVelocity.cross(rel);
  }

  // Tells one side's view of a contact: `forA` picks who is self, and normals, colliders and
  // velocity follow from that. Called twice per new pair.
  Collision Describe(const PairContacts& pair, bool forA) const {
    const btCollisionObject* self = forA ? pair.a : pair.b;
    const btCollisionObject* other = forA ? pair.b : pair.a;
    const WorldObject& selfOwner = *OwnerOf(self);
    const WorldObject& otherOwner = *OwnerOf(other);
    Collision out;
    btVector3 impulse(0, 0, 0);
    for (std::size_t i = 0; i < pair.points.size(); ++i) {
      const btManifoldPoint& p = *pair.points[i];
      // Body 0 of the manifold is `self` when the point is not swapped relative to `forA`.
      const bool selfIsBody0 = forA != pair.swapped[i];
      // Bullet's normal points from body 1 towards body 0. Turning it round when self is body 1
      // makes it point at self on both sides.
      const btVector3 normal = selfIsBody0 ? p.m_normalWorldOnB : -p.m_normalWorldOnB;
      ContactPoint cp;
      cp.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5F);
      cp.normal = FromBt(normal);
      cp.separation = p.getDistance();
      ColliderState* mine = ChildOf(selfOwner, selfIsBody0 ? p.m_index0 : p.m_index1);
      ColliderState* theirs = ChildOf(otherOwner, selfIsBody0 ? p.m_index1 : p.m_index0);
      cp.thisCollider = mine != nullptr ? mine->collider : nullptr;
      cp.otherCollider = theirs != nullptr ? theirs->collider : nullptr;
      out.contacts.push_back(cp);
      // Sums the impulses along the normals; the friction impulses are not part of it.
      impulse += normal * p.getAppliedImpulse();
    }
    out.impulse = FromBt(impulse);
    out.collider = out.contacts.empty() ? nullptr : out.contacts.front().otherCollider;
    if (out.collider == nullptr) {
      // Index -1 asks for the first child of a body, so a collider can still be named when no
      // contact gave one.
      ColliderState* any = ChildOf(otherOwner, -1);
      out.collider = any != nullptr ? any->collider : nullptr;
    }
    out.rigidbody = otherOwner.body != nullptr ? otherOwner.body->rigidbody : nullptr;
    if (out.rigidbody != nullptr) {
      out.gameObject = &out.rigidbody->gameObject();
    } else if (out.collider != nullptr) {
      out.gameObject = &out.collider->gameObject();
    }
    out.transform = out.gameObject != nullptr ? &out.gameObject->transform() : nullptr;
    if (!pair.points.empty()) {
      const btVector3 at = ToBt(out.contacts.front().point);
      // The other's speed seen from self at the first contact point. Falling at (0, -5, 0) onto
      // still ground gives (0, 5, 0) for the faller.
      out.relativeVelocity =
          FromBt(PreStepPointVelocity(otherOwner, at) - PreStepPointVelocity(selfOwner, at));
    }
    return out;
  }

  // The game objects told about a contact on this side: the body's, and the collider's if
  // it sits on a child.
  static std::vector<GameObject*> Receivers(const WorldObject& owner, const Collision& seen) {
    std::vector<GameObject*> out;
    if (owner.body != nullptr) out.push_back(&owner.body->rigidbody->gameObject());
    if (!seen.contacts.empty() && seen.contacts.front().thisCollider != nullptr) {
      GameObject* own = &seen.contacts.front().thisCollider->gameObject();
      // A collider on the body's own object would otherwise make that object hear of the same
      // contact twice.
      if (std::find(out.begin(), out.end(), own) == out.end()) out.push_back(own);
    }
    if (out.empty() && owner.collider != nullptr)
      out.push_back(&owner.collider->collider->gameObject());
    return out;
  }

  static void Notify(const std::vector<GameObject*>& receivers, const Collision& collision) {
    for (GameObject* go : receivers) {
      // Walks a copy, since a callback may add or remove components and so change the list being
      // read.
      std::vector<Component*> list;
      for (const auto& c : go->components())
        list.push_back(c.get());
      for (Component* c : list)
        SafeHook(*c, collision);
    }
  }

  // Groups Bullet's manifolds into object pairs, compares them with the pairs of the last step and
  // reports the new ones to both sides.
  void DispatchContacts() {
    std::map<std::pair<std::uint64_t, std::uint64_t>, PairContacts> current;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      // A manifold exists while the bounds of two objects overlap, so it may hold no points yet.
      if (m->getNumContacts() == 0) continue;
      const WorldObject* o0 = OwnerOf(m->getBody0());
      const WorldObject* o1 = OwnerOf(m->getBody1());
      if (o0 == nullptr || o1 == nullptr || o0->trigger || o1->trigger) continue;
      // Ordering by id gives a pair one key whichever way Bullet lists it: ids 7 and 3 become (3,
      // 7) with `swapped` true for those points.
      const bool swap = o0->id > o1->id;
      const auto key = swap ? std::make_pair(o1->id, o0->id) : std::make_pair(o0->id, o1->id);
      // Two objects may have more than one manifold; their points are gathered under one key, so
      // the pair is reported once.
      PairContacts& pc = current[key];
      pc.a = swap ? m->getBody1() : m->getBody0();
      pc.b = swap ? m->getBody0() : m->getBody1();
      for (int k = 0; k < m->getNumContacts(); ++k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        pc.points.push_back(&p);
        pc.swapped.push_back(swap);
        pc.closest = std::min(pc.closest, p.getDistance());
      }
    }
    std::vector<const PairContacts*> entered;
    std::set<std::pair<std::uint64_t, std::uint64_t>> present;
    for (const auto& [key, pc] : current) {
      // A known pair stays known while it has any contact point, even with a gap above 5 mm. A
      // body that jitters on the ground therefore does not enter again and again.
      const bool known = contactPairs.contains(key);
      if (!known && pc.closest > kTouchDistance) continue;  // near, not yet touching
      present.insert(key);
      if (!known) entered.push_back(&pc);
    }
    // Replaced before any callback runs. Pairs without points are gone from it, so touching again
    // later counts as a new enter.
    contactPairs = std::move(present);
    // Describe everything first: the callbacks may change the world.
    std::vector<std::pair<std::vector<GameObject*>, Collision>> calls;
    for (const PairContacts* pc : entered) {
      Collision forA = Describe(*pc, true);
      Collision forB = Describe(*pc, false);
      // std::move is just a cast here; the Collision is moved inside emplace_back, after Receivers
      // has read it.
      calls.emplace_back(Receivers(*OwnerOf(pc->a), forA), std::move(forA));
      calls.emplace_back(Receivers(*OwnerOf(pc->b), forB), std::move(forB));
    }
    for (const auto& [receivers, collision] : calls)
      Notify(receivers, collision);
  }
};

// ---- module -----------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Current() {
  return Engine::Current().Module<PhysicsWorld>();
}

void PhysicsWorld::OnShutdown() {
  impl_->Clear();
}

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  // Checked because the layers index `matrix` directly below.
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
    Log::Error(
        fmt::format("IgnoreLayerCollision: layers must be 0..31 (got {}, {})", layerA, layerB));
    return;
  }
  // Called for both orders, which keeps the matrix symmetric; PairFilter relies on that by reading
  // one row.
  const auto set = [this, ignore](int a, int b) {
    if (ignore) {
      impl_->matrix[a] &= ~Bit(b);
    } else {
      impl_->matrix[a] |= Bit(b);
    }
  };
  set(layerA, layerB);
  set(layerB, layerA);
  // Pairs already in the broadphase were let in under the old matrix.
  btOverlappingPairCache* cache = impl_->world.getPairCache();
  btCollisionObjectArray& objects = impl_->world.getCollisionObjectArray();
  for (int i = 0; i < objects.size(); ++i) {
    if (objects[i]->getBroadphaseHandle() != nullptr) {
      cache->cleanProxyFromPairs(objects[i]->getBroadphaseHandle(), &impl_->dispatcher);
    }
  }
  // Static colliders are not in the world's object list, so they need a loop of their own.
  for (const auto& c : impl_->colliders) {
    if (c->staticObject && c->staticObject->getBroadphaseHandle() != nullptr) {
      cache->cleanProxyFromPairs(c->staticObject->getBroadphaseHandle(), &impl_->dispatcher);
    }
  }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
  if (!ValidLayer(layerA) || !ValidLayer(layerB)) return false;
  return (impl_->matrix[layerA] & Bit(layerB)) == 0U;
}

// An invalid layer gives a mask with all bits set, not an error.
std::uint32_t PhysicsWorld::CollisionMask(int layer) const {
  return ValidLayer(layer) ? impl_->matrix[layer] : ~0U;
}

std::size_t PhysicsWorld::bodyCount() const {
  // Removed bodies wait in the list until a sweep, so it is done first and the count matches the
  // indices bodyAt takes.
  impl_->DropRemoved();
  return impl_->bodies.size();
}

Rigidbody& PhysicsWorld::bodyAt(std::size_t index) const {
  impl_->DropRemoved();
  // `at` throws for an index past the end. The sweep above makes sure `rigidbody` is not null.
  return *impl_->bodies.at(index)->rigidbody;
}

// Registers the state only; the Bullet body is made by the first SyncBody. Adding twice does
// nothing.
void PhysicsWorld::Add(Rigidbody& body) {
  if (body.state_ != nullptr) return;
  auto state = std::make_unique<BodyState>();
  state->rigidbody = &body;
  state->object.id = impl_->nextId++;
  state->object.body = state.get();
  state->object.layer = LayerOf(body.gameObject());
  // The fallback of 1 serves as the last good mass, which ApplySettings puts back when the
  // component's own is invalid.
  state->mass = std::isfinite(body.mass) && body.mass > 0.0F ? body.mass : 1.0F;
  // The pose at this moment is where ResetFallen returns the body to.
  state->startPosition = body.transform().position();
  state->startRotation = body.transform().rotation();
  body.state_ = state.get();
  impl_->bodies.push_back(std::move(state));
  impl_->structureDirty = true;
}

void PhysicsWorld::Remove(Rigidbody& body) {
  BodyState* state = body.state_;
  if (state == nullptr) return;
  if (state->inWorld) {
    // Keeps the motion on the component, so a body added again starts with the velocity it had.
    body.pendingVelocity_ = FromBt(state->body->getLinearVelocity());
    body.pendingAngularVelocity_ = FromBt(state->body->getAngularVelocity());
    impl_->world.removeRigidBody(state->body.get());
    state->inWorld = false;
  }
  for (ColliderState* c : state->colliders) {
    // The colliders are left without an owner; the next ResolveStructure gives them to a body
    // further up or makes them static.
    c->body = nullptr;
    c->childIndex = -1;
    c->shapeDirty = true;
  }
  for (WheelCollider* w : state->wheels)
    w->body_ = nullptr;
  impl_->RemovePairs(state->object.id);
  body.state_ = nullptr;
  state->rigidbody = nullptr;  // dropped from the list at the next sync
  state->colliders.clear();
  state->wheels.clear();
  impl_->bodiesRemoved = true;
  impl_->structureDirty = true;
}

void PhysicsWorld::Add(Collider& collider) {
  if (collider.state_ != nullptr) return;
  auto state = std::make_unique<ColliderState>();
  state->collider = &collider;
  state->transform = &collider.transform();
  state->gameObject = &collider.gameObject();
  state->object.id = impl_->nextId++;
  state->object.collider = state.get();
  state->object.layer = LayerOf(collider.gameObject());
  state->object.trigger = collider.isTrigger;
  // The trigger flag and parent are filled in now so the first SyncCollider sees no change in them
  // and does not undo what ResolveStructure has just attached.
  state->key.trigger = collider.isTrigger;
  state->parentSnapshot = collider.transform().parent();
  collider.state_ = state.get();
  impl_->colliders.push_back(std::move(state));
  impl_->structureDirty = true;
}

void PhysicsWorld::Remove(Collider& collider) {
  ColliderState* state = collider.state_;
  if (state == nullptr) return;
  // Kept because DetachFromBody clears it in the state.
  BodyState* owner = state->body;
  impl_->DetachFromBody(*state);
  if (owner != nullptr && owner->inWorld) {
    // The compound still points at this collider's shape: take the body out until rebuilt.
    impl_->world.removeRigidBody(owner->body.get());
    owner->inWorld = false;
    // Dropped from the body before the compound is freed, so the body does not point at it. The
    // next SyncBody finds the body out of the world and rebuilds it.
    owner->body->setCollisionShape(nullptr);
    owner->compound.reset();
    owner->children.clear();
    owner->shapeDirty = true;
  }
  impl_->RemoveStaticObject(*state);
  impl_->RemovePairs(state->object.id);
  // Dropped from the list at the next sync, so unloading many colliders stays linear.
  state->removed = true;
  state->collider = nullptr;
  collider.state_ = nullptr;
  impl_->structureDirty = true;
}

void PhysicsWorld::Add(WheelCollider& wheel) {
  Impl& m = *impl_;
  // The slot is the index the wheel gets on the next line. emplace fails for a wheel that is
  // already listed, which makes a second Add do nothing.
  if (!m.wheelSlots.emplace(&wheel, m.wheels.size()).second) return;
  m.wheels.push_back(&wheel);
  m.structureDirty = true;
}

void PhysicsWorld::Remove(WheelCollider& wheel) {
  Impl& m = *impl_;
  if (const auto slot = m.wheelSlots.find(&wheel); slot != m.wheelSlots.end()) {
    // Leaving a gap keeps the other wheels' slots right until DropRemoved closes it.
    m.wheels[slot->second] = nullptr;  // dropped from the list at the next sync
    m.wheelSlots.erase(slot);
    m.wheelsRemoved = true;
  }
  // Only the body the wheel was given lists it.
  if (wheel.body_ != nullptr && wheel.body_->state_ != nullptr)
    std::erase(wheel.body_->state_->wheels, &wheel);
  wheel.body_ = nullptr;
  wheel.grounded_ = false;
}

// The casts need the derived part of the object to be alive still, so this has to run before its
// destructor does.
void PhysicsWorld::OnObjectDestroyed(Object& object) {
  if (auto* rb = dynamic_cast<Rigidbody*>(&object)) {
    Remove(*rb);
  } else if (auto* c = dynamic_cast<Collider*>(&object)) {
    Remove(*c);
  } else if (auto* w = dynamic_cast<WheelCollider*>(&object)) {
    Remove(*w);
  }
}

// Saves repeated work when many queries run in one frame. A body moved by game code after the
// first of them is taken in at the next frame or step, unless components or gravity change.
void PhysicsWorld::Sync() {
  Impl& m = *impl_;
  const bool sameFrame = m.lastSyncFrame == Time::frameCount() && m.lastSyncStep == stepCount_;
  if (sameFrame && !m.structureDirty && gravity_ == m.appliedGravity) return;
  FullSync(false);
}

// Brings Bullet up to date in a fixed order: gravity, ownership, colliders, then bodies. `statics`
// asks for the check of still colliders that a step needs and a query skips.
void PhysicsWorld::FullSync(bool statics) {
  Impl& m = *impl_;
  m.lastSyncFrame = Time::frameCount();
  m.lastSyncStep = stepCount_;
  if (gravity_ != m.appliedGravity) {
    if (IsFinite(gravity_)) {
      m.appliedGravity = gravity_;
      m.world.setGravity(ToBt(gravity_));
    } else {
      Log::Error(fmt::format("Physics gravity must be finite (got ({}, {}, {})); keeping the last",
                             gravity_.x, gravity_.y, gravity_.z));
      // Putting the old value back keeps the error from being logged at each sync.
      gravity_ = m.appliedGravity;
    }
  }
  // Colliders came or went: every collider is looked at, so queries see new ones at once.
  const bool structural = m.structureDirty;
  if (structural) m.ResolveStructure();
  if (structural || m.staticsStale) {
    for (std::size_t i = 0; i < m.colliders.size(); ++i) {
      ColliderState& c = *m.colliders[i];
      if (c.removed) continue;
      if (c.body == nullptr && c.staticObject && !c.shapeDirty && !c.transform->hasChanged() &&
          c.gameObject->layer() == c.object.layer &&
          physics_detail::SameShapeFields(*c.collider, c.key)) {
        continue;
      }
      m.SyncCollider(c);
      if (c.body == nullptr && !c.removed) c.transform->hasChanged() = false;
    }
    m.staticsStale = true;
  } else if (statics) {
    // A placed static collider whose transform, layer and shape fields are untouched costs
    // this check and nothing more (its Bullet object sleeps and keeps its bounds).
    m.CheckStatics();
    // Copied first, because SyncCollider may take a collider out of its body's list while that
    // list would be walked.
    std::vector<ColliderState*> onBodies;
    for (auto& b : m.bodies)
      onBodies.insert(onBodies.end(), b->colliders.begin(), b->colliders.end());
    for (ColliderState* c : onBodies)
      m.SyncCollider(*c);
  } else {
    // Between steps only the colliders of bodies are looked at: they are few, and a static
    // collider moved by game code is taken in at the next step.
    std::vector<ColliderState*> onBodies;
    for (auto& b : m.bodies)
      onBodies.insert(onBodies.end(), b->colliders.begin(), b->colliders.end());
    for (ColliderState* c : onBodies)
      m.SyncCollider(*c);
  }
  if (m.structureDirty) m.ResolveStructure();
  if (m.staticsStale) m.ListStatics();
  // Comes last because SyncBody reads the dirty flags and shape keys that the collider passes have
  // just set.
  for (auto& b : m.bodies)
    m.SyncBody(*b);
}

void PhysicsWorld::OnFixedStep(float fixedDeltaTime) {
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!(fixedDeltaTime > 0.0F) || !std::isfinite(fixedDeltaTime)) return;
  Impl& m = *impl_;
  FullSync(true);
  m.UpdateDamping(fixedDeltaTime);
  // Stored before wheels and solver change them; Describe works out impact speeds from these
  // values.
  for (auto& b : m.bodies) {
    if (!b->inWorld) continue;
    b->preStepVelocity = b->body->getLinearVelocity();
    b->preStepAngularVelocity = b->body->getAngularVelocity();
  }
  // Comes before the wheels so that held bodies get no wheel forces.
  m.HoldBodies();
  for (auto& b : m.bodies) {
    if (b->inWorld && !b->held && !b->wheels.empty()) WheelSolver::Step(*this, *b, fixedDeltaTime);
  }
  physics_detail::ContinuousCollision::BeforeStep(m.bodies);
  // With 0 substeps Bullet takes one step of exactly this length, instead of splitting the time
  // into its own fixed steps.
  m.world.stepSimulation(fixedDeltaTime, 0, fixedDeltaTime);
  physics_detail::ContinuousCollision::AfterStep(m.bodies, m.broadphase, m.filter);
  m.ReleaseBodies();
  for (auto& b : m.bodies) {
    // A sleeping body has not moved, and a kinematic one follows its transform and not the other
    // way round.
    if (b->inWorld && !b->isKinematic && b->body->isActive()) m.WriteBack(*b);
  }
  m.ResetFallen();
  // Counted before the callbacks, so a query made inside one sees a new step and syncs again.
  ++stepCount_;
  m.DispatchContacts();
}

// ---- queries ----------------------------------------------------------------------------------

namespace {

// Bad values are logged, while a negative distance is just a miss. An infinite distance is
// allowed; the callers cut it to kLongestRay.
bool CheckRay(Vector3 origin, Vector3 direction, float maxDistance, const char* what) {
  if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
    Log::Error(fmt::format("{}: origin, direction and distance must not be NaN", what));
    return false;
  }
  if (direction.sqrMagnitude() == 0.0F) {
    Log::Error(fmt::format("{}: the direction is zero", what));
    return false;
  }
  return maxDistance >= 0.0F;
}

// Turns a fraction into world units: 0.25 on a ray of 40 is a distance of 10. The transform is the
// body's when there is one, else the collider's.
RaycastHit ToHit(const RayHitRecord& r, Vector3 origin, Vector3 unit, float length) {
  RaycastHit hit;
  hit.distance = r.fraction * length;
  hit.point = origin + unit * hit.distance;
  hit.normal = FromBt(r.normal).normalized();
  hit.collider = r.collider->collider;
  hit.rigidbody = r.collider->body != nullptr ? r.collider->body->rigidbody : nullptr;
  hit.transform =
      hit.rigidbody != nullptr ? &hit.rigidbody->transform() : &hit.collider->transform();
  return hit;
}

}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                           RaycastHit& hit, const Rigidbody* ignore, bool hitTriggers) {
  if (!CheckRay(origin, direction, maxDistance, "Raycast")) return false;
  Sync();
  return CastRay(origin, direction, maxDistance, layerMask, hit, ignore, hitTriggers);
}

// Neither checks its input nor syncs; Raycast does both before it gets here.
bool PhysicsWorld::CastRay(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                           RaycastHit& hit, const Rigidbody* ignore, bool hitTriggers) {
  const Vector3 unit = direction.normalized();
  const float length = std::min(maxDistance, kLongestRay);
  const Vector3 end = origin + unit * length;
  // The cast keeps the bits, so a mask of -1 takes in all 32 layers.
  RayCallback cb(static_cast<std::uint32_t>(layerMask),
                 ignore != nullptr ? ignore->state_ : nullptr, hitTriggers, false);
  impl_->RayTest(ToBt(origin), ToBt(end), cb);
  // On a miss `hit` is left as the caller passed it.
  if (cb.best.collider == nullptr) return false;
  hit = ToHit(cb.best, origin, unit, length);
  return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction,
                                                 float maxDistance, int layerMask) {
  std::vector<RaycastHit> out;
  if (!CheckRay(origin, direction, maxDistance, "RaycastAll")) return out;
  Sync();
  const Vector3 unit = direction.normalized();
  const float length = std::min(maxDistance, kLongestRay);
  // Takes triggers too and ignores no body.
  RayCallback cb(static_cast<std::uint32_t>(layerMask), nullptr, true, true);
  impl_->RayTest(ToBt(origin), ToBt(origin + unit * length), cb);
  // Bullet reports hits in the order of its tree, so they are sorted by distance, and by id where
  // distances tie.
  std::stable_sort(cb.hits.begin(), cb.hits.end(), [](const auto& a, const auto& b) {
    if (a.fraction != b.fraction) return a.fraction < b.fraction;
    return a.collider->object.id < b.collider->object.id;
  });
  for (const RayHitRecord& r : cb.hits)
    out.push_back(ToHit(r, origin, unit, length));
  return out;
}

namespace {

std::vector<Collider*> Sorted(const std::set<ColliderState*>& found) {
  std::vector<ColliderState*> list(found.begin(), found.end());
  // The set is ordered by address, which can differ between runs; ids give registration order
  // instead.
  std::sort(list.begin(), list.end(), [](const ColliderState* a, const ColliderState* b) {
    return a->object.id < b->object.id;
  });
  std::vector<Collider*> out;
  out.reserve(list.size());
  for (ColliderState* c : list)
    out.push_back(c->collider);
  return out;
}

}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents,
                                                Quaternion orientation, int layerMask) {
  if (!IsFinite(center) || !IsFinite(halfExtents) ||
      !std::isfinite(orientation.x + orientation.y + orientation.z + orientation.w)) {
    Log::Error("OverlapBox: centre, half extents and rotation must not be NaN");
    return {};
  }
  if (halfExtents.x < 0.0F || halfExtents.y < 0.0F || halfExtents.z < 0.0F) {
    Log::Error("OverlapBox: half extents must not be negative");
    return {};
  }
  Sync();
  btBoxShape box(ToBt(halfExtents));
  box.setMargin(0.0F);
  // Never added to the world and has no user pointer; it lives just for the one contactTest call
  // below.
  btCollisionObject probe;
  probe.setCollisionShape(&box);
  // Normalized, so the caller's rotation need not have length 1.
  probe.setWorldTransform(ToBt(center, Quaternion::Normalize(orientation)));
  OverlapCallback cb(&probe, static_cast<std::uint32_t>(layerMask));
  impl_->world.contactTest(&probe, cb);
  return Sorted(cb.found);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, int layerMask) {
  // A radius of 0 is allowed and tests a single point.
  if (!IsFinite(center) || !std::isfinite(radius) || radius < 0.0F) {
    Log::Error("OverlapSphere: centre and radius must be finite, radius not negative");
    return {};
  }
  Sync();
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(ToBt(center, Quaternion::Identity()));
  OverlapCallback cb(&probe, static_cast<std::uint32_t>(layerMask));
  impl_->world.contactTest(&probe, cb);
  return Sorted(cb.found);
}

}  // namespace engine
