#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

// Object-level operations of the current engine: destroy, keep across scene loads, instantiate,
// find by type.
namespace engine {

// Destroys at the end of the frame (or after `delaySeconds` of scaled time). Children go too.
void Destroy(GameObject& object, float delaySeconds = 0.0F);
void Destroy(Component& component, float delaySeconds = 0.0F);
// Destroys the target if it is still alive; a missing reference is ignored.
template <class T>
void Destroy(const Ref<T>& ref, float delaySeconds = 0.0F) {
  if (T* target = ref.Get()) Destroy(*target, delaySeconds);
}

// Moves a root object (or the root of the given object) into the persistent scene, which
// scene loads leave alone.
void DontDestroyOnLoad(GameObject& object);

GameObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject& Instantiate(const Prefab& prefab, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);

// Objects of loaded scenes, in creation order; inactive ones only when asked.
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (Component* c : Engine::Current().AllComponents()) {
    if (c == nullptr || !Engine::IsFindable(*c, includeInactive)) continue;
    if (auto* t = dynamic_cast<T*>(c)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (Component* c : Engine::Current().AllComponents()) {
    if (c == nullptr || !Engine::IsFindable(*c, includeInactive)) continue;
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  return out;
}

// A root or nested object by name in the loaded scenes, active ones only.
GameObject* FindGameObject(std::string_view name);

}  // namespace engine
