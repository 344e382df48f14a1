#include "engine/core/Objects.h"

#include <stdexcept>

#include "engine/core/Scene.h"

namespace engine {

void Destroy(GameObject& object, float delaySeconds) {
  Engine& e = Engine::Current();
  if (delaySeconds > 0.0F) {
    e.ScheduleDestroy(object, delaySeconds);
  } else {
    e.MarkForDestroy(object);
  }
}

void Destroy(Component& component, float delaySeconds) {
  Engine& e = Engine::Current();
  if (delaySeconds > 0.0F) {
    e.ScheduleDestroy(component, delaySeconds);
  } else {
    e.MarkForDestroy(component);
  }
}

void DontDestroyOnLoad(GameObject& object) {
  Engine::Current().MoveToPersistent(object);
}

GameObject& Instantiate(const Prefab& prefab, Transform* parent) {
  if (!prefab)
    throw std::invalid_argument("Instantiate: the prefab '" + prefab.name + "' is empty");
  Engine& e = Engine::Current();
  e.BeginBuild();
  try {
    GameObject& root = prefab.build(parent);
    e.EndBuild();
    return root;
  } catch (...) {
    e.EndBuild();
    throw;
  }
}

GameObject& Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation,
                        Transform* parent) {
  if (!prefab)
    throw std::invalid_argument("Instantiate: the prefab '" + prefab.name + "' is empty");
  Engine& e = Engine::Current();
  e.BeginBuild();
  try {
    GameObject& root = prefab.build(parent);
    root.transform().SetPositionAndRotation(position, rotation);
    e.EndBuild();
    return root;
  } catch (...) {
    e.EndBuild();
    throw;
  }
}

namespace {

GameObject* FindIn(const std::vector<GameObject*>& roots, std::string_view name) {
  for (GameObject* root : roots) {
    if (!root->activeInHierarchy() || root->IsDestroying()) continue;
    if (root->name == name) return root;
    std::vector<GameObject*> children;
    for (Transform* t : root->transform().children())
      children.push_back(&t->gameObject());
    if (GameObject* found = FindIn(children, name)) return found;
  }
  return nullptr;
}

}  // namespace

GameObject* FindGameObject(std::string_view name) {
  Engine& e = Engine::Current();
  if (GameObject* found = FindIn(e.activeScene().GetRootGameObjects(), name)) return found;
  return FindIn(e.persistentScene().GetRootGameObjects(), name);
}

}  // namespace engine
