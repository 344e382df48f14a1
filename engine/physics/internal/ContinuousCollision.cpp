#include "engine/physics/internal/ContinuousCollision.h"

#include <algorithm>

namespace engine::physics_detail {
namespace {

// A body is swept once it moves this share of its thinnest piece's half size in a step:
// less than that the solver separates it the right way.
constexpr btScalar kGateShare = 0.25F;
// How far past the first touch a swept body is left, m: the next step then starts with a
// shallow overlap, which the narrowphase always reports (boxes a hair apart it may not).
constexpr btScalar kSkin = 0.01F;

class Candidates final : public btBroadphaseAabbCallback {
 public:
  bool process(const btBroadphaseProxy* proxy) override {
    found.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  std::vector<const btCollisionObject*> found;
};

btScalar ThinnestHalf(const btCompoundShape& compound) {
  btScalar least = BT_LARGE_FLOAT;
  for (int i = 0; i < compound.getNumChildShapes(); ++i) {
    btVector3 lo;
    btVector3 hi;
    compound.getChildShape(i)->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5F;
    least = std::min({least, half.x(), half.y(), half.z()});
  }
  return least;
}

// The earliest share of `motion` at which a convex piece of `a` (posed at `pre`) meets
// `other` posed at `otherPose`; 1 when it does not, or only grazes or leaves it.
btScalar FirstTouch(const btCompoundShape& compound, const btTransform& pre,
                    const btVector3& motion, const btCollisionObject& other,
                    const btTransform& otherPose) {
  btScalar first = 1;
  for (int i = 0; i < compound.getNumChildShapes(); ++i) {
    const btCollisionShape* child = compound.getChildShape(i);
    if (!child->isConvex()) continue;
    const btTransform from = pre * compound.getChildTransform(i);
    btTransform to = from;
    to.setOrigin(from.getOrigin() + motion);
    btCollisionWorld::ClosestConvexResultCallback result(from.getOrigin(), to.getOrigin());
    btCollisionWorld::objectQuerySingle(static_cast<const btConvexShape*>(child), from, to,
                                        const_cast<btCollisionObject*>(&other),
                                        other.getCollisionShape(), otherPose, result, 0);
    if (!result.hasHit()) continue;
    const btScalar f = result.m_closestHitFraction;
    // At 0 the two already touch: a resting or pushing contact the solver handles.
    if (f <= 0 || f >= first) continue;
    if (result.m_hitNormalWorld.dot(motion) >= 0) continue;
    first = f;
  }
  return first;
}

}  // namespace

void ContinuousCollision::BeforeStep(const std::vector<std::unique_ptr<BodyState>>& bodies) {
  for (const auto& b : bodies) {
    b->sweeps = b->inWorld && !b->held && !b->isKinematic && b->compound &&
                b->compound->getNumChildShapes() > 0 && b->body->isActive();
    b->sweepFraction = 1;
    if (b->sweeps) b->preStepPose = b->body->getWorldTransform();
  }
}

void ContinuousCollision::AfterStep(const std::vector<std::unique_ptr<BodyState>>& bodies,
                                    btBroadphaseInterface& broadphase,
                                    btOverlapFilterCallback& filter) {
  bool any = false;
  for (const auto& a : bodies) {
    if (!a->sweeps) continue;
    const btTransform& pre = a->preStepPose;
    const btTransform& post = a->body->getWorldTransform();
    const btVector3 move = post.getOrigin() - pre.getOrigin();
    const btScalar gate = kGateShare * ThinnestHalf(*a->compound);
    // Slower than half the gate it cannot close the gate's distance on anything slower still.
    if (move.length2() < 0.25F * gate * gate) continue;
    btVector3 lo;
    btVector3 hi;
    btVector3 lo1;
    btVector3 hi1;
    a->compound->getAabb(pre, lo, hi);
    a->compound->getAabb(post, lo1, hi1);
    lo.setMin(lo1);
    hi.setMax(hi1);
    Candidates near;
    broadphase.aabbTest(lo, hi, near);
    for (const btCollisionObject* other : near.found) {
      if (other == a->body.get() || !other->hasContactResponse()) continue;
      if (!filter.needBroadphaseCollision(
              a->body->getBroadphaseHandle(),
              const_cast<btCollisionObject*>(other)->getBroadphaseHandle())) {
        continue;
      }
      const auto* owner = static_cast<const WorldObject*>(other->getUserPointer());
      BodyState* body = owner != nullptr ? owner->body : nullptr;
      const bool moving = body != nullptr && body->sweeps;
      const btVector3 otherMove =
          moving ? other->getWorldTransform().getOrigin() - body->preStepPose.getOrigin()
                 : btVector3(0, 0, 0);
      const btVector3 relative = move - otherMove;
      if (relative.length2() < gate * gate) continue;
      const btScalar first = FirstTouch(*a->compound, pre, relative, *other,
                                        moving ? body->preStepPose : other->getWorldTransform());
      if (first >= 1) continue;
      const btScalar kept = std::min<btScalar>(1, first + kSkin / relative.length());
      a->sweepFraction = std::min(a->sweepFraction, kept);
      if (moving) body->sweepFraction = std::min(body->sweepFraction, kept);
      any = true;
    }
  }
  if (!any) return;
  for (const auto& b : bodies) {
    if (!b->sweeps || b->sweepFraction >= 1) continue;
    const btTransform& pre = b->preStepPose;
    const btTransform post = b->body->getWorldTransform();
    const btScalar f = b->sweepFraction;
    const btTransform pose(pre.getRotation().slerp(post.getRotation(), f),
                           pre.getOrigin().lerp(post.getOrigin(), f));
    b->body->setWorldTransform(pose);
    b->body->setInterpolationWorldTransform(pose);
  }
}

}  // namespace engine::physics_detail
