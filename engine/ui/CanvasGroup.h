#pragma once

#include "engine/core/Component.h"

namespace engine {

class GameObject;

// Fades and locks a UI subtree. Groups nest: alphas multiply, and any group up the chain that
// is not interactable or does not block raycasts applies to everything below it.
class CanvasGroup : public Component {
 public:
  float& alpha() { return alpha_; }  // 0..1
  float alpha() const { return alpha_; }
  bool& interactable() { return interactable_; }
  bool interactable() const { return interactable_; }
  // Off lets the pointer through to whatever lies behind the subtree.
  bool& blocksRaycasts() { return blocksRaycasts_; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  // Stops the chain here: groups above this one do not apply.
  bool& ignoreParentGroups() { return ignoreParentGroups_; }
  bool ignoreParentGroups() const { return ignoreParentGroups_; }

  // The product of the alphas of the groups over `object` (its own included).
  static float AlphaAt(const GameObject& object);
  static bool RaycastsAllowedAt(const GameObject& object);
  static bool InteractionAllowedAt(const GameObject& object);

 private:
  float alpha_ = 1.0F;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace engine
