#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject& GameObject::Create(std::string name, Transform* parent) {
  const Transform::Factory factory = parent != nullptr ? parent->childFactory_ : nullptr;
  std::unique_ptr<Transform> transform =
      factory != nullptr ? factory() : std::make_unique<Transform>();
  transform->childFactory_ = factory;
  return CreateWithTransform(std::move(transform), std::move(name), parent);
}

GameObject& GameObject::CreateWithTransform(std::unique_ptr<Transform> transform, std::string name,
                                            Transform* parent) {
  Engine& engine = Engine::Current();
  engine.NoteHierarchyChange();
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
  go.sceneIndex_ = scene.objects_.size();
  scene.objects_.push_back(std::move(object));
  if (parent != nullptr) {
    go.transform_->parent_ = parent;
    parent->children_.push_back(go.transform_);
    // Tells transform subclasses (rect transforms) that they have a parent now.
    go.transform_->MarkDirty();
  } else {
    scene.roots_.push_back(&go);
  }
  // Inactive under an inactive or dying parent, and in a scene not activated yet.
  go.activeInHierarchy_ = go.ParentActive();
  return go;
}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.owner_ = this;
  components_.push_back(std::move(component));
  Engine::Current().RegisterComponent(c);
}

bool GameObject::ParentActive() const {
  const Transform* parent = transform_->parent();
  if (parent == nullptr) return scene_->isLoaded();
  // A parent in its destroy steps takes no new active children.
  const GameObject& p = parent->gameObject();
  return p.activeInHierarchy_ && p.destroyStage_ == 0;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy(ParentActive());
  Engine::Current().routines().Sweep();
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  // Depth first with a stack of our own (hierarchies can be deeper than the thread's stack).
  // Each child is visited after its parent's hooks and takes the parent's state as it is
  // then, not the one this refresh began with: a hook above may have switched it back.
  struct Pending {
    GameObject* object = nullptr;
    const Transform* parent = nullptr;  // the parent it had when it was queued
  };
  std::vector<Pending> pending{{this, nullptr}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    GameObject& go = *next.object;
    bool inherited = parentActive;
    if (next.parent != nullptr) {
      if (go.transform_->parent() != next.parent) continue;  // a hook moved it elsewhere
      inherited = next.parent->gameObject().activeInHierarchy_;
    }
    if (!go.ApplyActiveInHierarchy(inherited)) continue;
    const std::vector<Transform*>& children = go.transform_->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      pending.push_back({&(*it)->gameObject(), go.transform_});
  }
}

bool GameObject::ApplyActiveInHierarchy(bool parentActive) {
  // A dying object stays inactive whatever its hooks ask for.
  const bool now = parentActive && activeSelf_ && destroyStage_ == 0;
  if (now == activeInHierarchy_) return false;
  activeInHierarchy_ = now;
  Engine& engine = Engine::Current();
  // Index loops: hooks may add components or children.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // A hook changed this object's state again; that nested refresh did the rest.
    if (activeInHierarchy_ != now) return false;
    Component& c = *components_[i];
    if (now) {
      engine.ActivateComponent(c);
    } else {
      if (c.everRoutines_) engine.routines().StopOwned(c);
      engine.DeactivateComponent(c);
    }
  }
  return true;
}

}  // namespace engine
