#pragma once

#include <functional>
#include <string>

namespace engine {

class GameObject;
class Transform;

// A template of an object tree (a "prefab"): a function that builds a fresh copy under the
// given parent and returns its root. Instantiate runs it inside a build, so the creation steps
// of its components run once the whole tree exists and is posed.
struct Prefab {
  std::string name;
  std::function<GameObject&(Transform* parent)> build;

  explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace engine
