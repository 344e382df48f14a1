/*
 * Stores each transform's local pose as the source of truth and derives its world pose lazily. A
 * local change marks the whole subtree dirty, and the next world read recomputes only the dirty
 * ancestors and the transform itself, even from const methods, since the cache is mutable. World
 * setters convert their argument through the parent into local values, then mark dirty in the same
 * way. Re-parenting and sibling order edit the parent's child list or, for objects without a
 * parent, the scene's root list, so an object sits in one or the other.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"

namespace engine {
namespace {

// A zero divisor gives 0 on that axis instead of infinity or NaN, so a parent flattened to zero
// scale still yields finite local values; the original coordinate on that axis is lost.
Vector3 SafeDivide(Vector3 v, Vector3 by) {
  return {by.x != 0.0F ? v.x / by.x : 0.0F, by.y != 0.0F ? v.y / by.y : 0.0F,
          by.z != 0.0F ? v.z / by.z : 0.0F};
}

}  // namespace

Transform::~Transform() = default;

void Transform::MarkOneDirty() {
  worldDirty_ = true;
  hasChanged_ = true;
  OnTransformChanged();
}

// Does not stop at transforms that are already dirty, because each one must still get its
// hasChanged flag and its OnTransformChanged call. Parents go first so that a child's hook reading
// its world pose cannot compute it from a parent still holding outdated values.
void Transform::MarkDirty() {
  MarkOneDirty();
  if (children_.empty()) return;
  // Parents before children, in sibling order, with a stack of our own: hierarchies can be
  // deeper than the thread's stack.
  std::vector<Transform*> pending(children_.rbegin(), children_.rend());
  while (!pending.empty()) {
    Transform* t = pending.back();
    pending.pop_back();
    t->MarkOneDirty();
    // Pushed in reverse, so the first child is on top of the stack and its subtree is finished
    // before the next sibling.
    pending.insert(pending.end(), t->children_.rbegin(), t->children_.rend());
  }
}

// Relies on the rule that everything below a dirty transform is dirty too: a clean parent
// therefore means the whole chain above is current.
void Transform::UpdateWorld() const {
  if (!worldDirty_) return;
  if (parent_ == nullptr || !parent_->worldDirty_) {
    UpdateWorldFromParent();
    return;
  }
  // The dirty ancestors, nearest first, then computed from the top down (no recursion: the
  // chain may be deeper than the stack).
  std::vector<const Transform*> chain;
  for (const Transform* t = this; t != nullptr && t->worldDirty_; t = t->parent_)
    chain.push_back(t);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    (*it)->UpdateWorldFromParent();
}

void Transform::UpdateWorldFromParent() const {
  if (parent_ != nullptr) {
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
    // The local offset is scaled, then rotated, then moved by the parent. With an unrotated parent
    // at x = 10 and scale 2, a local x of 3 lands at 10 + 2 * 3 = 16.
    worldPosition_ = parent_->worldPosition_ +
                     parent_->worldRotation_ * Vector3::Scale(parent_->worldScale_, localPosition_);
  } else {
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
    worldPosition_ = localPosition_;
  }
  worldDirty_ = false;
}

void Transform::SetLocalPosition(Vector3 p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(Quaternion q) {
  localRotation_ = Quaternion::Normalize(q);
  MarkDirty();
}

void Transform::SetLocalScale(Vector3 s) {
  localScale_ = s;
  MarkDirty();
}

Vector3 Transform::position() const {
  UpdateWorld();
  return worldPosition_;
}

void Transform::SetPosition(Vector3 p) {
  // Undoes the parent's pose: for an unrotated parent at x = 10 with scale 2, world x = 14 becomes
  // local (14 - 10) / 2 = 2.
  localPosition_ = parent_ != nullptr ? parent_->InverseTransformPoint(p) : p;
  MarkDirty();
}

Quaternion Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

void Transform::SetRotation(Quaternion q) {
  const Quaternion n = Quaternion::Normalize(q);
  // World rotation is parent * local, so the parent's inverse goes on the left. The product is
  // normalized again to keep rounding errors from building up.
  localRotation_ = parent_ != nullptr ? Quaternion::Inverse(parent_->rotation()) * n : n;
  localRotation_ = Quaternion::Normalize(localRotation_);
  MarkDirty();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetRotation(q);
  SetPosition(p);
}

Vector3 Transform::lossyScale() const {
  UpdateWorld();
  return worldScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  UpdateWorld();
  return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  UpdateWorld();
  return SafeDivide(Quaternion::Inverse(worldRotation_) * (world - worldPosition_), worldScale_);
}

Vector3 Transform::InverseTransformDirection(Vector3 world) const {
  return Quaternion::Inverse(rotation()) * world;
}

Vector3 Transform::TransformVector(Vector3 local) const {
  UpdateWorld();
  return worldRotation_ * Vector3::Scale(worldScale_, local);
}

Vector3 Transform::InverseTransformVector(Vector3 world) const {
  UpdateWorld();
  return SafeDivide(Quaternion::Inverse(worldRotation_) * world, worldScale_);
}

void Transform::Translate(Vector3 delta, Space relativeTo) {
  // TransformDirection only rotates, so a self-relative delta keeps its length whatever the scale.
  SetPosition(position() + (relativeTo == Space::kSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
  const Quaternion q = Quaternion::Euler(eulerDegrees);
  if (relativeTo == Space::kSelf) {
    // Multiplying on the right turns about the transform's own axes; the world branch multiplies
    // on the left to turn about the world axes.
    SetLocalRotation(localRotation_ * q);
  } else {
    SetRotation(q * rotation());
  }
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  const Quaternion q = Quaternion::AngleAxis(degrees, axis);
  const Vector3 p = point + q * (position() - point);
  SetRotation(q * rotation());
  SetPosition(p);
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
  const Vector3 dir = target - position();
  // A target closer than about 1e-6 units gives no usable direction, so the rotation stays as it
  // is.
  if (dir.sqrMagnitude() < 1e-12F) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_ != nullptr)
    t = t->parent_;
  return *t;
}

// Counts a transform as its own child, which is how SetParent also rejects parenting to itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

// Leaves the object in neither a child list nor the root list; the caller must put it in one of
// them.
void Transform::DetachFromParent() {
  if (parent_ != nullptr) {
    std::erase(parent_->children_, this);
    parent_ = nullptr;
  } else {
    std::erase(gameObject().scene_->roots_, &gameObject());
  }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent != nullptr && newParent->IsChildOf(*this)) {
    Log::Error("SetParent: '" + gameObject().name + "' cannot become a child of its own child");
    return;
  }
  GameObject& go = gameObject();
  // Moving out of a tree that is being destroyed saves the moved part (the usual "detach the
  // camera before the car goes"), unless its OnDestroy has already run.
  if (!Engine::Current().RescueFromDyingTree(go, newParent)) return;
  Engine::Current().NoteHierarchyChange();
  // The world pose has to be read before detaching, while the old parent still contributes to it.
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();
  DetachFromParent();
  if (newParent != nullptr) {
    Scene& target = newParent->gameObject().scene();
    if (&target != go.scene_) {
      go.scene_->roots_.push_back(&go);  // MoveObjectTree moves roots
      Engine::Current().MoveObjectTree(go, target);
      // The object arrives as a root of the target scene but is about to become a child, so its
      // root entry is removed.
      std::erase(target.roots_, &go);
    }
    parent_ = newParent;
    newParent->children_.push_back(this);
  } else {
    go.scene_->roots_.push_back(&go);
  }
  if (worldPositionStays) {
    SetRotation(worldRot);
    SetPosition(worldPos);
    // World scale 2 under a parent of scale 4 becomes local 0.5. This writes the field directly,
    // so the MarkDirty below is what invalidates the cached world scale.
    localScale_ = parent_ != nullptr ? SafeDivide(worldScale, parent_->lossyScale()) : worldScale;
  }
  MarkDirty();
  go.RefreshActiveInHierarchy(go.ParentActive());
  // Frees the frames of routines that have been stopped, for instance by the change of active
  // state; nothing is freed while a routine is on the stack.
  Engine::Current().routines().Sweep();
}

Transform& Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    throw std::out_of_range("GetChild: index " + std::to_string(index) + " outside 0.." +
                            std::to_string(childCount() - 1) + " of '" + gameObject().name + "'");
  }
  return *children_[static_cast<std::size_t>(index)];
}

// Each path part is matched against direct children only, and the first match in sibling order is
// taken without backtracking to a later sibling of the same name. An empty path returns this
// transform, and a trailing "/" is ignored.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const Transform* child : current->children_) {
      if (child->gameObject().name == part) {
        next = child;
        break;
      }
    }
    if (next == nullptr) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(current);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

int Transform::GetSiblingIndex() const {
  const GameObject& go = gameObject();
  if (parent_ != nullptr) {
    const auto& list = parent_->children_;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
  }
  const auto& roots = go.scene_->roots_;
  return static_cast<int>(std::find(roots.begin(), roots.end(), &go) - roots.begin());
}

namespace {

template <class T>
void MoveTo(std::vector<T*>& list, T* item, int index) {
  // The index counts positions after removal: moving a to 1 in [a, b, c] gives [b, a, c]. Clamping
  // keeps the insertion point within the shortened list.
  std::erase(list, item);
  const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + clamped, item);
}

}  // namespace

void Transform::SetSiblingIndex(int index) {
  GameObject& go = gameObject();
  if (parent_ != nullptr) {
    MoveTo(parent_->children_, this, index);
  } else {
    MoveTo(go.scene_->roots_, &go, index);
  }
  // World values do not depend on sibling order, so only the hook is called and nothing is marked
  // dirty.
  OnTransformChanged();
}

void Transform::SetAsLastSibling() {
  // Both values lie past the last slot once the item is removed, and MoveTo clamps them to the
  // end.
  SetSiblingIndex(parent_ != nullptr ? parent_->childCount() : 1 << 30);
}

}  // namespace engine
