#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject& GameObject::Create(std::string name, Transform* parent) {
  return CreateWithTransform(std::make_unique<Transform>(), std::move(name), parent);
}

GameObject& GameObject::CreateWithTransform(std::unique_ptr<Transform> transform, std::string name,
                                            Transform* parent) {
  Engine& engine = Engine::Current();
  Scene& scene = parent != nullptr ? parent->gameObject().scene() : engine.CreationScene();
  std::unique_ptr<GameObject> object(new GameObject());
  GameObject& go = *object;
  go.name = std::move(name);
  go.scene_ = &scene;
  go.transform_ = transform.get();
  transform->owner_ = &go;
  // The transform has no lifecycle hooks worth calling; it is created ready.
  transform->created_ = true;
  go.components_.push_back(std::move(transform));
  scene.objects_.push_back(std::move(object));
  if (parent != nullptr) {
    go.transform_->parent_ = parent;
    parent->children_.push_back(go.transform_);
    go.activeInHierarchy_ = parent->gameObject().activeInHierarchy();
    // Tells transform subclasses (rect transforms) that they have a parent now.
    go.transform_->MarkDirty();
  } else {
    scene.roots_.push_back(&go);
  }
  return go;
}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  components_.push_back(std::move(component));
  Engine::Current().RegisterComponent(c);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  const Transform* parent = transform_->parent();
  RefreshActiveInHierarchy(parent == nullptr || parent->gameObject().activeInHierarchy());
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  Engine& engine = Engine::Current();
  // Index loops: hooks may add components or children.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component& c = *components_[i];
    if (now) {
      engine.ActivateComponent(c);
    } else {
      c.StopAllRoutines();
      engine.DeactivateComponent(c);
    }
  }
  const std::vector<Transform*> children = transform_->children();
  for (Transform* child : children)
    child->gameObject().RefreshActiveInHierarchy(now);
}

}  // namespace engine
