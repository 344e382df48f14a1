/*
 * Implements the engine's object operations as thin free functions over Engine::Current(). Both
 * Instantiate overloads share one builder that poses the root while the build scope is open, and
 * both Destroy overloads share one choice between marking now and scheduling. Lookup by name tries
 * the active scene before the persistent one.
 */
#include "engine/core/Objects.h"

#include <stdexcept>

#include "engine/core/Scene.h"

namespace engine {

namespace {

template <class T>
void DestroyAfter(T& target, float delaySeconds) {
  Engine& e = Engine::Current();
  // Zero and negative delays both mark the target right away; 0.5 schedules it.
  if (delaySeconds > 0.0F) {
    e.ScheduleDestroy(target, delaySeconds);
  } else {
    e.MarkForDestroy(target);
  }
}

// Builds the prefab inside a build, posing the root before the creation steps run.
GameObject& Build(const Prefab& prefab, Transform* parent, const Vector3* position,
                  const Quaternion* rotation) {
  if (!prefab)
    throw std::invalid_argument("Instantiate: the prefab '" + prefab.name + "' is empty");
  // Stays open until the function returns, so the pose below is set inside the build. Opening it
  // after prefab.build would leave the creation of the objects outside.
  const BuildScope scope;
  GameObject& root = prefab.build(parent);
  // The overload without a pose passes nulls, and the root keeps the one its prefab gave it.
  if (position != nullptr && rotation != nullptr) {
    root.transform().SetPositionAndRotation(*position, *rotation);
  }
  return root;
}

}  // namespace

void Destroy(GameObject& object, float delaySeconds) {
  DestroyAfter(object, delaySeconds);
}

void Destroy(Component& component, float delaySeconds) {
  DestroyAfter(component, delaySeconds);
}

void DontDestroyOnLoad(GameObject& object) {
  Engine::Current().MoveToPersistent(object);
}

GameObject& Instantiate(const Prefab& prefab, Transform* parent) {
  return Build(prefab, parent, nullptr, nullptr);
}

GameObject& Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation,
                        Transform* parent) {
  // The addresses of these by-value parameters are enough, as Build reads them before it returns.
  return Build(prefab, parent, &position, &rotation);
}

namespace {

// Depth first: a search may visit every object of a city, and a hierarchy may be deeper
// than the stack.
GameObject* FindIn(GameObject& object, std::string_view name) {
  GameObject* found = nullptr;
  GameObject::WalkTree(object, [&found, name](GameObject& go) {
    // Tested before the name, so an inactive or dying object that matches does not end the search.
    // Its whole subtree is passed over too.
    if (!go.activeInHierarchy() || go.IsDestroying()) return GameObject::TreeWalk::kSkipChildren;
    if (go.name != name) return GameObject::TreeWalk::kContinue;
    found = &go;
    return GameObject::TreeWalk::kStop;
  });
  return found;
}

GameObject* FindIn(const std::vector<GameObject*>& roots, std::string_view name) {
  for (GameObject* root : roots) {
    if (GameObject* found = FindIn(*root, name)) return found;
  }
  return nullptr;
}

}  // namespace

GameObject* FindGameObject(std::string_view name) {
  Engine& e = Engine::Current();
  // When both scenes hold the name, the active scene's object wins.
  if (GameObject* found = FindIn(e.activeScene().GetRootGameObjects(), name)) return found;
  return FindIn(e.persistentScene().GetRootGameObjects(), name);
}

}  // namespace engine
