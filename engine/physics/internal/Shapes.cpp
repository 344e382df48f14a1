/*
 * Turns a collider's fields and scale into a Bullet shape, and works out where that shape sits and
 * how much volume it takes up. ValidatedKey comes first: it restores invalid fields in the
 * collider itself, so BuildShape can read them without checking again, and the key it returns
 * tells whether a rebuild is due. Scale is baked into the shape's dimensions, while the centre
 * offset goes into the pose. When no usable shape can be made, the state's shape stays null and
 * its volume is 0.
 */
#include "engine/physics/internal/Shapes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/math/MathUtil.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

namespace engine::physics_detail {
namespace {

constexpr int kBox = kBoxShape;
constexpr int kSphere = kSphereShape;
constexpr int kCapsule = kCapsuleShape;
constexpr int kMesh = kMeshShape;
// Bullet's default margin, kept small against small shapes so they do not grow visibly.
constexpr float kMaxMargin = 0.04F;

std::string Text(Vector3 v) {
  return fmt::format("({}, {}, {})", v.x, v.y, v.z);
}

bool Positive(float v) {
  return std::isfinite(v) && v > 0.0F;
}
bool Positive(Vector3 v) {
  return Positive(v.x) && Positive(v.y) && Positive(v.z);
}

// Only logs. The caller overwrites the field afterwards, so the message can still show the
// rejected value.
void Reject(const Collider& c, std::string_view type, std::string_view what, const std::string& got,
            const std::string& kept) {
  Log::Error(
      fmt::format("{} '{}': {} (got {}); keeping {}", type, c.gameObject().name, what, got, kept));
}

// The last valid centre is written back into the collider, so one bad assignment logs one error
// and the next check passes.
void CheckCenter(ColliderState& s, Vector3& center, std::string_view type) {
  if (IsFinite(center)) {
    s.validCenter = center;
    return;
  }
  Reject(*s.collider, type, "center must be finite", Text(center), Text(s.validCenter));
  center = s.validCenter;
}

// Drops the sign, so a mirrored object still gets positive sizes.
Vector3 AbsScale(const Collider& c) {
  const Vector3 s = c.transform().lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

float MinAxis(Vector3 v) {
  return std::min({v.x, v.y, v.z});
}

// The margin is a fifth of the smallest half size until the cap takes over at 0.2 m: a half size
// of 0.05 gives 0.01, one of 0.5 gives 0.04.
void SetMargin(btCollisionShape& shape, float smallestHalfSize) {
  shape.setMargin(std::min(kMaxMargin, 0.2F * smallestHalfSize));
}

// Copies the mesh into Bullet's arrays, skipping triangles with indices out of range.
bool CopyMesh(ColliderState& s, const CollisionMesh& mesh, Vector3 scale) {
  s.meshVertices.clear();
  s.meshIndices.clear();
  for (const Vector3& v : mesh.vertices) {
    // Even a non-finite vertex is copied, because leaving it out would shift the indices of those
    // after it. Triangles that use one are dropped below.
    const Vector3 p = Vector3::Scale(v, scale);
    s.meshVertices.insert(s.meshVertices.end(), {p.x, p.y, p.z});
  }
  const int vertexCount = static_cast<int>(mesh.vertices.size());
  int skipped = 0;
  // Rounds down to whole triples: of 8 indices 6 are read, and the 2 left over are reported as a
  // partial list.
  const std::size_t whole = mesh.triangles.size() / 3 * 3;
  for (std::size_t i = 0; i < whole; i += 3) {
    const int a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
    const bool inRange =
        a >= 0 && b >= 0 && c >= 0 && a < vertexCount && b < vertexCount && c < vertexCount;
    // The range test must come first: it short-circuits the finite tests, which index the vertex
    // array.
    if (!inRange || !IsFinite(mesh.vertices[static_cast<std::size_t>(a)]) ||
        !IsFinite(mesh.vertices[static_cast<std::size_t>(b)]) ||
        !IsFinite(mesh.vertices[static_cast<std::size_t>(c)])) {
      ++skipped;
      continue;
    }
    s.meshIndices.insert(s.meshIndices.end(), {a, b, c});
  }
  const std::string& name = s.collider->gameObject().name;
  if (skipped > 0 || whole != mesh.triangles.size()) {
    Log::Error(fmt::format("MeshCollider '{}': skipped {} invalid triangles{}", name, skipped,
                           whole != mesh.triangles.size() ? " and a partial index list" : ""));
  }
  if (s.meshIndices.empty()) {
    Log::Error(fmt::format("MeshCollider '{}': the mesh has no valid triangles", name));
    return false;
  }
  return true;
}

// On a body the mesh becomes a convex hull, since Bullet's BVH triangle mesh is meant for static
// objects. Each early return leaves the shape null.
void BuildMesh(ColliderState& s, const MeshCollider& mc, bool onBody) {
  const Vector3 scale = AbsScale(mc);
  if (!mc.sharedMesh) return;
  if (onBody) {
    // Warned once per collider state, as rebuilds come through here again.
    if (!mc.convex && !s.meshWarned) {
      s.meshWarned = true;
      Log::Warning(
          fmt::format("MeshCollider '{}' is on a Rigidbody: it collides as its convex hull",
                      mc.gameObject().name));
    }
    auto hull = std::make_unique<btConvexHullShape>();
    int points = 0;
    for (const Vector3& v : mc.sharedMesh->vertices) {
      if (!IsFinite(v)) continue;
      // Passing false puts off the bounds update for each point; recalcLocalAabb then does it
      // once, and without that call the hull would keep stale bounds.
      hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
      ++points;
    }
    // Fewer than four points cannot enclose a volume.
    if (points < 4) {
      Log::Error(fmt::format("MeshCollider '{}': a convex hull needs at least 4 vertices",
                             mc.gameObject().name));
      return;
    }
    hull->recalcLocalAabb();
    s.shape = std::move(hull);
    return;
  }
  if (!CopyMesh(s, *mc.sharedMesh, scale)) return;
  // Bullet reads the triangles straight from these two vectors, so they must not be changed or
  // freed while the shape lives.
  s.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(s.meshIndices.size() / 3), s.meshIndices.data(), 3 * sizeof(int),
      static_cast<int>(s.meshVertices.size() / 3), s.meshVertices.data(), 3 * sizeof(btScalar));
  s.shape = std::make_unique<btBvhTriangleMeshShape>(s.meshInterface.get(), true);
}

}  // namespace

ShapeKey ValidatedKey(ColliderState& s) {
  Collider& c = *s.collider;
  ShapeKey key;
  key.scale = AbsScale(c);
  key.trigger = c.isTrigger;
  if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
    CheckCenter(s, box->center, "BoxCollider");
    if (Positive(box->size)) {
      s.validSize = box->size;
    } else {
      Reject(c, "BoxCollider", "size must be positive and finite", Text(box->size),
             Text(s.validSize));
      box->size = s.validSize;
    }
    key.kind = kBox;
    key.a = box->center;
    key.b = box->size;
  } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
    CheckCenter(s, sphere->center, "SphereCollider");
    if (Positive(sphere->radius)) {
      s.validRadius = sphere->radius;
    } else {
      Reject(c, "SphereCollider", "radius must be positive and finite",
             fmt::format("{}", sphere->radius), fmt::format("{}", s.validRadius));
      sphere->radius = s.validRadius;
    }
    key.kind = kSphere;
    key.a = sphere->center;
    key.b = {sphere->radius, 0.0F, 0.0F};
  } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
    CheckCenter(s, capsule->center, "CapsuleCollider");
    if (Positive(capsule->radius)) {
      s.validRadius = capsule->radius;
    } else {
      Reject(c, "CapsuleCollider", "radius must be positive and finite",
             fmt::format("{}", capsule->radius), fmt::format("{}", s.validRadius));
      capsule->radius = s.validRadius;
    }
    if (std::isfinite(capsule->height) && capsule->height >= 0.0F) {
      s.validHeight = capsule->height;
    } else {
      Reject(c, "CapsuleCollider", "height must be finite and not negative",
             fmt::format("{}", capsule->height), fmt::format("{}", s.validHeight));
      capsule->height = s.validHeight;
    }
    key.kind = kCapsule;
    key.a = capsule->center;
    key.b = {capsule->radius, capsule->height, static_cast<float>(capsule->direction)};
  } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
    key.kind = kMesh;
    // Meshes are compared by address, so vertices edited in place leave the key unchanged.
    key.mesh = mesh->sharedMesh.get();
    key.convex = mesh->convex;
  }
  return key;
}

void BuildShape(ColliderState& s, bool onBody) {
  // The order matters: the shape points to the mesh interface, which points into the vectors, so
  // the user goes before what it uses.
  s.shape.reset();
  s.meshInterface.reset();
  s.meshIndices.clear();
  s.meshVertices.clear();
  Collider& c = *s.collider;
  const Vector3 scale = AbsScale(c);
  if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    const Vector3 half = Vector3::Scale(box->size, scale) * 0.5F;
    // Valid fields can still give an unusable product: a scale of 0 on one axis makes that half
    // size 0, and the collider is left without a shape.
    if (!Positive(half)) return;
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    SetMargin(*shape, MinAxis(half));
    s.shape = std::move(shape);
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    const float r = sphere->radius * std::max({scale.x, scale.y, scale.z});
    if (!Positive(r)) return;
    s.shape = std::make_unique<btSphereShape>(r);
  } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
    const int axis = static_cast<int>(capsule->direction);
    const float axisScale = axis == 0 ? scale.x : (axis == 1 ? scale.y : scale.z);
    // A capsule's cross-section stays round, so it takes the larger of the two scales across its
    // axis: one along Y scaled (2, 1, 3) has its radius tripled.
    const float across = axis == 0   ? std::max(scale.y, scale.z)
                         : axis == 1 ? std::max(scale.x, scale.z)
                                     : std::max(scale.x, scale.y);
    const float r = capsule->radius * across;
    // Bullet's capsule height leaves out the caps. At scale 1, radius 0.5 and height 2 leave a
    // straight part of 1; height 0.8 would give -0.2, which is clamped to 0 and makes a sphere.
    const float straight = std::max(0.0F, capsule->height * axisScale - 2.0F * r);
    if (!Positive(r)) return;
    if (axis == 0) {
      s.shape = std::make_unique<btCapsuleShapeX>(r, straight);
    } else if (axis == 2) {
      s.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
    } else {
      s.shape = std::make_unique<btCapsuleShape>(r, straight);
    }
  } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
    BuildMesh(s, *mesh, onBody);
  }
}

namespace {

// Mesh colliders have no centre field; their vertices already hold any offset.
Vector3 ShapeCenter(const Collider& c) {
  if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) return box->center;
  if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) return sphere->center;
  if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) return capsule->center;
  return Vector3::Zero();
}

}  // namespace

void ShapePose(const Collider& c, Vector3& position, Quaternion& rotation) {
  const Transform& t = c.transform();
  rotation = t.rotation();
  position = t.TransformPoint(ShapeCenter(c));
}

void RelativeShapePose(const Collider& c, const Transform& body, Vector3& position,
                       Quaternion& rotation) {
  Vector3 p = ShapeCenter(c);
  Quaternion q = Quaternion::Identity();
  const Transform* t = &c.transform();
  // Climbs from the collider to the body, taking the point through each level's scale, rotation
  // and offset. Working from local poses keeps the body's own world pose out of the result. A
  // centre of (0.5, 0, 0) under local scale 2 and local position (0, 1, 0) becomes (1, 1, 0).
  for (; t != nullptr && t != &body; t = t->parent()) {
    p = t->localRotation() * Vector3::Scale(t->localScale(), p) + t->localPosition();
    q = t->localRotation() * q;
  }
  if (t == nullptr) {
    // Not under the body after all: fall back to world poses.
    Vector3 worldP;
    Quaternion worldQ;
    ShapePose(c, worldP, worldQ);
    // World distances are already in metres, so only the body's rotation and position are undone,
    // not its scale.
    const Quaternion inverse = Quaternion::Inverse(body.rotation());
    position = inverse * (worldP - body.position());
    rotation = Quaternion::Normalize(inverse * worldQ);
    return;
  }
  // The loop stops short of the body's own scale, so it is applied here: with a body scale of 3,
  // (1, 1, 0) becomes (3, 3, 0).
  position = Vector3::Scale(body.lossyScale(), p);
  rotation = Quaternion::Normalize(q);
}

// Measures the built Bullet shape and not the collider's fields, so scale is already included.
float ShapeVolume(const ColliderState& s) {
  if (!s.shape) return 0.0F;
  const btCollisionShape& shape = *s.shape;
  if (const auto* box = dynamic_cast<const btBoxShape*>(&shape)) {
    const btVector3 h = box->getHalfExtentsWithMargin();
    return 8.0F * h.x() * h.y() * h.z();
  }
  if (const auto* sphere = dynamic_cast<const btSphereShape*>(&shape)) {
    const float r = sphere->getRadius();
    return 4.0F / 3.0F * kPi * r * r * r;
  }
  // The X and Z capsules derive from btCapsuleShape, so this cast catches all three. The sum is a
  // cylinder plus two half spheres: radius 0.5 with a straight part of 1 gives about 0.785 + 0.524
  // = 1.309.
  if (const auto* capsule = dynamic_cast<const btCapsuleShape*>(&shape)) {
    const float r = capsule->getRadius();
    return kPi * r * r * (2.0F * capsule->getHalfHeight()) + 4.0F / 3.0F * kPi * r * r * r;
  }
  // Hulls: half their box is a fair share.
  btVector3 lo;
  btVector3 hi;
  shape.getAabb(btTransform::getIdentity(), lo, hi);
  const btVector3 d = hi - lo;
  // Static triangle meshes end up here too. Bounds of 2 by 1 by 1 m count as 1 cubic metre.
  return 0.5F * d.x() * d.y() * d.z();
}

}  // namespace engine::physics_detail
