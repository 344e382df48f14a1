#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {

enum class Space { kWorld, kSelf };

// Position, rotation and scale of a game object, relative to its parent. World values are
// cached and recomputed when the transform or one of its parents changes.
class Transform : public Component {
 public:
  Transform() = default;
  ~Transform() override;

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p);
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(Vector3 p, Quaternion q);
  // Product of the scales up the hierarchy (exact without rotated non-uniform parents).
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::Forward(); }
  Vector3 right() const { return rotation() * Vector3::Right(); }
  Vector3 up() const { return rotation() * Vector3::Up(); }
  void SetForward(Vector3 direction) { SetRotation(Quaternion::LookRotation(direction)); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const;
  Vector3 TransformVector(Vector3 local) const;
  Vector3 InverseTransformVector(Vector3 world) const;

  void Translate(Vector3 delta, Space relativeTo = Space::kSelf);
  void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::kSelf);
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  void LookAt(Vector3 target, Vector3 worldUp = Vector3::Up());

  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world pose is kept, otherwise the local one.
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  Transform& root();
  bool IsChildOf(const Transform& other) const;

  int childCount() const { return static_cast<int>(children_.size()); }
  // Throws std::out_of_range for an index outside 0..childCount-1.
  Transform& GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // A descendant by name or by a path of names separated by "/"; nullptr when absent.
  Transform* Find(std::string_view path) const;

  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  // Set on every change; whoever watches clears it.
  bool& hasChanged() { return hasChanged_; }

 protected:
  // Called after any change of this transform or of a parent.
  virtual void OnTransformChanged() {}

 private:
  friend class GameObject;
  friend class Engine;
  using Factory = std::unique_ptr<Transform> (*)();
  // This transform and everything below it need their world values again.
  void MarkDirty();
  void MarkOneDirty();
  void UpdateWorld() const;
  // From the parent's world values, which must be current.
  void UpdateWorldFromParent() const;
  void DetachFromParent();

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
  Transform* parent_ = nullptr;       // non-owning; the scene owns every object
  std::vector<Transform*> children_;  // non-owning, in sibling order
  bool hasChanged_ = true;
  Factory childFactory_ = nullptr;  // the transform type of children made with Create

  mutable bool worldDirty_ = true;
  mutable Vector3 worldPosition_;
  mutable Quaternion worldRotation_;
  mutable Vector3 worldScale_ = Vector3::One();
};

}  // namespace engine
