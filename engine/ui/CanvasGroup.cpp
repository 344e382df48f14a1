/*
 * Works out the combined effect of the canvas groups on an object and its ancestors. The three
 * queries share one upward walk and differ only in their visitor: alpha multiplies through the
 * groups, while raycasts and interaction stop at the first group that forbids them.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

// Calls `visit` for each enabled group from `object` upwards until one ignores its parents;
// stops early when `visit` returns false.
template <class F>
void ForEachGroup(const GameObject& object, F&& visit) {
  for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
    bool stop = false;
    for (const CanvasGroup* group : t->gameObject().GetComponents<CanvasGroup>()) {
      if (!group->isActiveAndEnabled()) continue;
      if (!visit(*group)) return;
      // Only noted here, so the other groups on the same object still count before the walk ends.
      stop = stop || group->ignoreParentGroups();
    }
    if (stop) return;
  }
}

}  // namespace

float CanvasGroup::AlphaAt(const GameObject& object) {
  float alpha = 1.0F;
  ForEachGroup(object, [&alpha](const CanvasGroup& g) {
    // Nested groups at 0.5 and 0.5 give 0.25; with no groups the result stays 1.
    alpha *= g.alpha();
    return true;
  });
  return alpha;
}

bool CanvasGroup::RaycastsAllowedAt(const GameObject& object) {
  bool allowed = true;
  ForEachGroup(object, [&allowed](const CanvasGroup& g) {
    // Overwriting is enough, because the first false ends the walk and is the value returned.
    allowed = g.blocksRaycasts();
    return allowed;
  });
  return allowed;
}

bool CanvasGroup::InteractionAllowedAt(const GameObject& object) {
  bool allowed = true;
  ForEachGroup(object, [&allowed](const CanvasGroup& g) {
    allowed = g.interactable();
    return allowed;
  });
  return allowed;
}

}  // namespace engine
