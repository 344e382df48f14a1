#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/InvokeScheduler.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Prefs.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {
namespace {

Engine* g_current = nullptr;

// Every hook, delayed call and callback runs through here: a throw is logged and the frame
// goes on.
template <class F>
void SafeCall(F&& fn) {
  try {
    fn();
  } catch (const std::exception& ex) {
    Engine::ReportException(ex);
  } catch (...) {
    Log::Error("Unknown exception in a component hook");
  }
}

// Pre-order list of an object and its descendants.
void CollectTree(GameObject& root, std::vector<GameObject*>& out) {
  out.push_back(&root);
  for (Transform* child : root.transform().children())
    CollectTree(child->gameObject(), out);
}

}  // namespace

Engine::Engine(EngineOptions options)
    : options_(options),
      active_(std::make_unique<Scene>("Untitled", -1)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)),
      invokes_(std::make_unique<InvokeScheduler>()),
      routines_(std::make_unique<RoutineScheduler>()) {
  if (g_current != nullptr) throw std::logic_error("Only one engine may run at a time");
  g_current = this;
  Time::Reset();
  MainThread::BindToCurrentThread();
  active_->loaded_ = true;
  persistent_->loaded_ = true;
}

Engine::~Engine() {
  phase_ = FramePhase::kDestroy;
  UnloadScene(*active_);
  UnloadScene(*persistent_);
  RunDestroys();
  // A scene still waiting to activate never ran creation steps; free it while modules live.
  pendingLoads_.clear();
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) {
    SafeCall([&] { it->module->OnShutdown(); });
  }
  SafeCall([] { Prefs::FlushIfDirty(); });
  routines_.reset();
  modules_.clear();
  MainThread::Clear();
  g_current = nullptr;
}

Engine& Engine::Current() {
  if (g_current == nullptr) throw std::logic_error("No engine is running");
  return *g_current;
}

bool Engine::HasCurrent() {
  return g_current != nullptr;
}

void Engine::ReportException(const std::exception& error) {
  Log::Exception(error);
}

bool Engine::IsFindable(const Component& c, bool includeInactive) {
  if (c.destroying_ || c.owner_ == nullptr) return false;
  const GameObject& go = c.gameObject();
  if (!go.scene().isLoaded() || go.IsDestroying()) return false;
  return includeInactive || go.activeInHierarchy();
}

// ---- frame loop -----------------------------------------------------------------------------

static_assert(kFramePhaseCount == static_cast<std::size_t>(FramePhase::kIdle));

void Engine::Step(double realSeconds) {
  using ProfileClock = std::chrono::steady_clock;
  const auto frameStart = ProfileClock::now();
  auto phaseStart = frameStart;
  FrameProfile profile;
  // Closes the running phase's timing and opens `next`.
  const auto enter = [&](FramePhase next) {
    const auto now = ProfileClock::now();
    profile.phaseMilliseconds.at(static_cast<std::size_t>(phase_)) +=
        std::chrono::duration<double, std::milli>(now - phaseStart).count();
    phaseStart = now;
    phase_ = next;
  };
  phase_ = FramePhase::kMainThreadQueue;
  MainThread::Drain();
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    SafeCall([&] { modules_[i].module->OnFrameStart(); });
  }

  enter(FramePhase::kTime);
  Time::State& t = Time::state();
  t.unscaledDeltaTime =
      static_cast<float>(std::clamp(realSeconds, 0.0, static_cast<double>(t.maximumDeltaTime)));
  t.deltaTime = t.unscaledDeltaTime * std::max(0.0F, t.timeScale);
  t.time += t.deltaTime;
  t.unscaledTime += t.unscaledDeltaTime;
  ++t.frameCount;

  enter(FramePhase::kFixedSteps);
  RunFixedSteps();

  enter(FramePhase::kStart);
  RunStarts();

  enter(FramePhase::kUpdate);
  RunEveryStarted(&Component::Update);
  invokes_->RunDue(t.time);
  routines_->ResumeUpdateWaits(t.frameCount, t.time, t.unscaledTime);
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    SafeCall([&] { modules_[i].module->OnUpdate(); });
  }
  MergeAdded();

  enter(FramePhase::kLateUpdate);
  RunEveryStarted(&Component::LateUpdate);
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    SafeCall([&] { modules_[i].module->OnLateUpdate(); });
  }

  enter(FramePhase::kRender);
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    SafeCall([&] { modules_[i].module->OnRender(); });
  }
  routines_->ResumeEndOfFrameWaits(t.frameCount);
  MergeAdded();

  enter(FramePhase::kDestroy);
  RunDestroys();
  RunSceneLoads();
  RunDestroys();
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    SafeCall([&] { modules_[i].module->OnFrameEnd(); });
  }
  SafeCall([] { Prefs::FlushIfDirty(); });
  enter(FramePhase::kIdle);
  profile.totalMilliseconds =
      std::chrono::duration<double, std::milli>(ProfileClock::now() - frameStart).count();
  profile_ = std::move(profile);
}

void Engine::StepFrames(int frames) {
  for (int i = 0; i < frames; ++i)
    Step();
}

void Engine::StepSeconds(double seconds) {
  const auto frames = static_cast<int>(std::ceil(seconds / options_.frameSeconds - 1e-9));
  StepFrames(frames);
}

void Engine::RunFixedSteps() {
  Time::State& t = Time::state();
  const double step = t.fixedDeltaTime;
  if (step <= 0.0) return;
  fixedAccumulator_ += t.deltaTime;
  int steps = 0;
  // The small slack keeps 0.02-second frames from losing a step to rounding.
  while (fixedAccumulator_ + 1e-7 >= step && steps < options_.maxFixedStepsPerFrame) {
    t.inFixedStep = true;
    t.fixedTime += step;
    RunEveryStarted(&Component::FixedUpdate);
    for (std::size_t i = 0; i < modules_.size(); ++i) {
      SafeCall([&] { modules_[i].module->OnFixedStep(static_cast<float>(step)); });
    }
    t.inFixedStep = false;
    fixedAccumulator_ -= step;
    ++steps;
  }
  if (fixedAccumulator_ >= step) fixedAccumulator_ = std::fmod(fixedAccumulator_, step);
  fixedAccumulator_ = std::max(0.0, fixedAccumulator_);
  t.fixedInterpolation = static_cast<float>(fixedAccumulator_ / step);
}

void Engine::RunStarts() {
  // Starts may enable or create more components; those start in this same phase.
  for (int round = 0; round < 16 && !startQueue_.empty(); ++round) {
    std::vector<Component*> batch;
    batch.swap(startQueue_);
    for (Component* c : batch) {
      c->startQueued_ = false;
      if (c->started_ || !c->enabledCalled_ || c->destroying_) continue;
      c->started_ = true;
      SafeCall([c] { c->Start(); });
    }
    MergeAdded();
  }
}

void Engine::RunEveryStarted(void (Component::*hook)()) {
  ++walking_;
  const std::size_t n = components_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->started_ && c->enabledCalled_ && !c->destroying_) SafeCall([c, hook] { (c->*hook)(); });
  }
  --walking_;
  MergeAdded();
}

void Engine::MergeAdded() {
  if (walking_ > 0 || addedThisPhase_.empty()) return;
  components_.insert(components_.end(), addedThisPhase_.begin(), addedThisPhase_.end());
  addedThisPhase_.clear();
}

// ---- lifecycle ------------------------------------------------------------------------------

Scene& Engine::CreationScene() const {
  return buildTarget_ != nullptr ? *buildTarget_ : *active_;
}

void Engine::RegisterComponent(Component& c) {
  (walking_ > 0 ? addedThisPhase_ : components_).push_back(&c);
  if (building()) {
    c.awaitingBuild_ = true;
    buildQueue_.push_back(&c);
  } else {
    ActivateComponent(c);
  }
}

void Engine::ActivateComponent(Component& c) {
  if (c.destroying_ || c.awaitingBuild_ || !c.gameObject().activeInHierarchy()) return;
  if (!c.created_) {
    c.created_ = true;
    SafeCall([&c] { c.OnCreate(); });
  }
  if (c.destroying_ || !c.enabled_ || c.enabledCalled_ || !c.gameObject().activeInHierarchy()) {
    return;
  }
  c.enabledCalled_ = true;
  SafeCall([&c] { c.OnEnable(); });
  QueueStart(c);
}

void Engine::DeactivateComponent(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  SafeCall([&c] { c.OnDisable(); });
}

void Engine::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.push_back(&c);
}

void Engine::BeginBuild() {
  ++buildDepth_;
}

void Engine::EndBuild() {
  if (buildDepth_ == 0) return;
  if (--buildDepth_ > 0) return;
  std::vector<Component*> queue;
  queue.swap(buildQueue_);
  for (Component* c : queue) {
    c->awaitingBuild_ = false;
    ActivateComponent(*c);
  }
}

void Engine::MarkForDestroy(GameObject& object) {
  if (object.destroying_) return;
  object.destroying_ = true;
  destroyQueue_.emplace_back(&object);
}

void Engine::MarkForDestroy(Component& component) {
  if (component.destroying_) return;
  if (dynamic_cast<Transform*>(&component) != nullptr) {
    Log::Error("A transform cannot be destroyed on its own; destroy its game object instead");
    return;
  }
  component.destroying_ = true;
  destroyQueue_.emplace_back(&component);
}

void Engine::ScheduleDestroy(Object& target, float delaySeconds) {
  const Ref<Object> ref(&target);
  invokes_->AddTimer(
      [this, ref] {
        Object* o = ref.Get();
        if (o == nullptr) return;
        if (auto* go = dynamic_cast<GameObject*>(o)) {
          MarkForDestroy(*go);
        } else if (auto* c = dynamic_cast<Component*>(o)) {
          MarkForDestroy(*c);
        }
      },
      Time::timeAsDouble() + delaySeconds);
}

void Engine::RunDestroys() {
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> batch;
    batch.swap(destroyQueue_);
    for (const Ref<Object>& ref : batch) {
      Object* o = ref.Get();
      if (o == nullptr) continue;  // went with a parent earlier in this batch
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        DestroyNow(*go);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponentNow(*c);
      }
    }
  }
}

void Engine::RemoveFromLists(const Component& c) {
  const auto same = [&c](const Component* p) { return p == &c; };
  std::erase_if(components_, same);
  std::erase_if(addedThisPhase_, same);
  std::erase_if(startQueue_, same);
  std::erase_if(buildQueue_, same);
}

void Engine::NotifyDestroyed(Object& object) {
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    SafeCall([&] { modules_[i].module->OnObjectDestroyed(object); });
  }
}

void Engine::DestroyNow(GameObject& object) {
  std::vector<GameObject*> tree;
  CollectTree(object, tree);
  for (GameObject* go : tree) {
    go->destroying_ = true;
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
      DeactivateComponent(*go->components_[i]);
    }
  }
  for (GameObject* go : tree) {
    for (std::size_t i = 0; i < go->components_.size(); ++i) {
      Component& c = *go->components_[i];
      c.destroying_ = true;
      if (c.created_) SafeCall([&c] { c.OnDestroy(); });
    }
  }
  std::unordered_set<const Component*> dying;
  for (GameObject* go : tree) {
    for (const auto& c : go->components_) {
      invokes_->Cancel(*c);
      routines_->StopAll(*c);
      NotifyDestroyed(*c);
      dying.insert(c.get());
    }
    NotifyDestroyed(*go);
  }
  const auto isDying = [&dying](const Component* p) { return dying.contains(p); };
  std::erase_if(components_, isDying);
  std::erase_if(addedThisPhase_, isDying);
  std::erase_if(startQueue_, isDying);
  std::erase_if(buildQueue_, isDying);

  Transform& root = object.transform();
  root.DetachFromParent();
  Scene& scene = object.scene();
  const std::unordered_set<const GameObject*> gone(tree.begin(), tree.end());
  // Children are freed with their root; nothing outside the tree points into it any more.
  std::erase_if(scene.objects_,
                [&gone](const std::unique_ptr<GameObject>& p) { return gone.contains(p.get()); });
}

void Engine::DestroyComponentNow(Component& component) {
  DeactivateComponent(component);
  if (component.created_) SafeCall([&component] { component.OnDestroy(); });
  invokes_->Cancel(component);
  routines_->StopAll(component);
  NotifyDestroyed(component);
  RemoveFromLists(component);
  auto& list = component.gameObject().components_;
  std::erase_if(
      list, [&component](const std::unique_ptr<Component>& p) { return p.get() == &component; });
}

void Engine::MoveObjectTree(GameObject& root, Scene& to) {
  Scene& from = root.scene();
  if (&from == &to) return;
  std::vector<GameObject*> tree;
  CollectTree(root, tree);
  const std::unordered_set<const GameObject*> moving(tree.begin(), tree.end());
  for (auto& p : from.objects_) {
    if (p && moving.contains(p.get())) {
      p->scene_ = &to;
      to.objects_.push_back(std::move(p));
    }
  }
  std::erase_if(from.objects_, [](const std::unique_ptr<GameObject>& p) { return !p; });
  std::erase(from.roots_, &root);
  if (root.transform().parent() == nullptr) to.roots_.push_back(&root);
}

void Engine::MoveToPersistent(GameObject& object) {
  GameObject& root = object.transform().root().gameObject();
  MoveObjectTree(root, *persistent_);
}

// ---- scenes ---------------------------------------------------------------------------------

int Engine::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < buildList_.size(); ++i) {
    if (buildList_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int Engine::CheckedIndex(std::string_view name) const {
  const int index = IndexOf(name);
  if (index < 0) {
    throw UnknownSceneError("Scene '" + std::string(name) + "' is not in the build list");
  }
  return index;
}

int Engine::CheckedIndex(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    throw UnknownSceneError("Scene build index " + std::to_string(buildIndex) +
                            " is outside the build list");
  }
  return buildIndex;
}

void Engine::RequestLoad(int buildIndex, std::shared_ptr<SceneLoadOperation> operation) {
  pendingLoads_.push_back({buildIndex, std::move(operation), nullptr, {}});
}

void Engine::LoadFirstScene(std::string_view name) {
  LoadNow(CheckedIndex(name), nullptr);
}

std::unique_ptr<Scene> Engine::BuildScene(int buildIndex, std::vector<Component*>& pendingCreates) {
  const SceneEntry& entry = buildList_.at(static_cast<std::size_t>(buildIndex));
  auto scene = std::make_unique<Scene>(entry.name, buildIndex);
  Scene* const previousTarget = buildTarget_;
  buildTarget_ = scene.get();
  BeginBuild();
  SafeCall([&] { entry.builder(*scene); });
  --buildDepth_;
  buildTarget_ = previousTarget;
  pendingCreates.swap(buildQueue_);
  buildQueue_.clear();
  return scene;
}

void Engine::ActivateScene(std::unique_ptr<Scene> scene, std::vector<Component*>& pendingCreates) {
  UnloadScene(*active_);
  RunDestroys();
  active_ = std::move(scene);
  active_->loaded_ = true;
  for (Component* c : pendingCreates) {
    c->awaitingBuild_ = false;
    ActivateComponent(*c);
  }
  pendingCreates.clear();
  Scene& loaded = *active_;
  sceneLoaded_.Invoke(loaded);
}

void Engine::LoadNow(int buildIndex, SceneLoadOperation* operation) {
  std::vector<Component*> pending;
  auto scene = BuildScene(buildIndex, pending);
  ActivateScene(std::move(scene), pending);
  if (operation != nullptr) {
    operation->progress_ = 1.0F;
    operation->done_ = true;
    operation->completed.Invoke(*operation);
  }
}

void Engine::UnloadScene(Scene& scene) {
  const std::vector<GameObject*> roots = scene.roots_;
  // Roots already marked this frame are queued already.
  for (GameObject* root : roots)
    MarkForDestroy(*root);
  scene.loaded_ = false;
}

void Engine::RunSceneLoads() {
  if (pendingLoads_.empty()) return;
  std::vector<PendingLoad> loads;
  loads.swap(pendingLoads_);
  for (PendingLoad& load : loads) {
    if (!load.operation) {
      LoadNow(load.buildIndex, nullptr);
      continue;
    }
    SceneLoadOperation& op = *load.operation;
    if (!load.built) {
      // First frame: build everything, hold the creation steps back.
      load.built = BuildScene(load.buildIndex, load.pendingCreates);
      op.progress_ = 0.9F;
      pendingLoads_.push_back(std::move(load));
      continue;
    }
    if (!op.allowSceneActivation_) {
      pendingLoads_.push_back(std::move(load));
      continue;
    }
    ActivateScene(std::move(load.built), load.pendingCreates);
    op.progress_ = 1.0F;
    op.done_ = true;
    op.completed.Invoke(op);
  }
}

}  // namespace engine

namespace engine {

BuildScope::BuildScope() {
  Engine::Current().BeginBuild();
}

BuildScope::~BuildScope() {
  Engine::Current().EndBuild();
}

}  // namespace engine
