#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A set of game objects built by one scene builder. The engine owns scenes; a scene owns its
// objects and destroys them when it is unloaded.
class Scene {
 public:
  Scene(std::string name, int buildIndex);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  // Position in the build list, -1 for scenes outside it (the persistent scene).
  int buildIndex() const { return buildIndex_; }
  // Loaded and activated; objects of a scene still loading are not found by queries.
  bool isLoaded() const { return loaded_; }
  const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }
  int objectCount() const { return static_cast<int>(objects_.size()); }

 private:
  friend class Engine;
  friend class GameObject;
  friend class Transform;

  std::string name_;
  int buildIndex_ = -1;
  bool loaded_ = false;
  std::vector<std::unique_ptr<GameObject>> objects_;  // every object, children included
  std::vector<GameObject*> roots_;                    // root objects in sibling order
};

}  // namespace engine
