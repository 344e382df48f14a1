#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

// A named object in a scene: a transform plus an ordered list of components.
// Owned by its scene; create with GameObject::Create and remove with engine::Destroy.
class GameObject final : public Object {
 public:
  // Creates an object in the scene being built (or the active scene), under `parent` if given.
  // The child's transform is of the parent's kind: a child of a UI object gets a rect transform.
  static GameObject& Create(std::string name = "GameObject", Transform* parent = nullptr);
  // Same, with a transform of another type (RectTransform for UI objects); children made
  // later with Create under this object get that type too.
  template <class TTransform>
  static GameObject& CreateWith(std::string name, Transform* parent = nullptr) {
    static_assert(std::is_base_of_v<Transform, TTransform>);
    auto transform = std::make_unique<TTransform>();
    transform->childFactory_ = []() -> std::unique_ptr<Transform> {
      return std::make_unique<TTransform>();
    };
    return CreateWithTransform(std::move(transform), std::move(name), parent);
  }
  static GameObject& CreateWithTransform(std::unique_ptr<Transform> transform, std::string name,
                                         Transform* parent);

  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";

  int& layer() { return layer_; }  // 0..31
  int layer() const { return layer_; }
  bool CompareTag(std::string_view t) const { return tag == t; }

  Transform& transform() const { return *transform_; }
  Scene& scene() const { return *scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  // Adds a component. Outside a scene build its creation step runs at once; inside a build
  // (scene load, Instantiate) it runs when the build is complete.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    // Known here only, where the class is: which per-frame walks the component is in.
    static constexpr std::uint8_t kLists = Component::ListsOf<T>();
    static_cast<Component&>(ref).lists_ = kLists;
    Attach(std::move(component));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->destroying_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (c->destroying_) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // Depth first from this object; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    WalkTree(*this, [&found, includeInactive](const GameObject& go) {
      if (!includeInactive && !go.activeInHierarchy_) return TreeWalk::kSkipChildren;
      found = go.GetComponent<T>();
      return found != nullptr ? TreeWalk::kStop : TreeWalk::kContinue;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
      if (T* found = t->gameObject().GetComponent<T>()) return found;
    }
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  enum class TreeWalk { kContinue, kSkipChildren, kStop };
  // Visits `root` and everything below it, parents before children, in sibling order, with a
  // stack of its own (hierarchies can be deeper than the thread's stack). `visit` takes the
  // object and returns a TreeWalk. Children are read after their parent's visit.
  template <class Node, class F>
  static void WalkTree(Node& root, F&& visit) {
    std::vector<Node*> pending{&root};
    while (!pending.empty()) {
      Node* go = pending.back();
      pending.pop_back();
      const TreeWalk next = visit(*go);
      if (next == TreeWalk::kStop) return;
      if (next == TreeWalk::kSkipChildren) continue;
      const std::vector<Transform*>& children = go->transform_->children();
      for (auto it = children.rbegin(); it != children.rend(); ++it)
        pending.push_back(&(*it)->gameObject());
    }
  }
  // Marked for destruction at the end of this frame.
  bool IsDestroying() const { return destroying_; }

 private:
  friend class Engine;
  friend class Scene;
  friend class Transform;
  GameObject() = default;

  void Attach(std::unique_ptr<Component> component);
  // What the parent (or, for a root, the scene: activated or not) lets this object be; a
  // dying parent lets nothing be active.
  bool ParentActive() const;
  void RefreshActiveInHierarchy(bool parentActive);
  // Sets this object's own state and runs its components' hooks; true when its children
  // should follow.
  bool ApplyActiveInHierarchy(bool parentActive);
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    WalkTree(*this, [&out, includeInactive](const GameObject& go) {
      if (!includeInactive && !go.activeInHierarchy_) return TreeWalk::kSkipChildren;
      for (T* c : go.GetComponents<T>())
        out.push_back(c);
      return TreeWalk::kContinue;
    });
  }

  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;         // marked, or dying with a destroyed parent
  bool markedForDestroy_ = false;   // Destroy was called on this object itself
  std::uint8_t destroyStage_ = 0;   // dying tree: 1 OnDisable done, 2 OnDestroy done
  std::size_t sceneIndex_ = 0;      // position in the scene's object list
  Scene* scene_ = nullptr;          // owner
  Transform* transform_ = nullptr;  // components_[0]
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject().GetComponent<T>();
}

}  // namespace engine
