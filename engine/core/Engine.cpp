#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/CheckedSeconds.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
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

// A shutdown or scene change repeats destroy passes while hooks keep making objects in the
// scenes being emptied; a hook that always does would otherwise never let it end.
constexpr int kMaxEmptyingPasses = 16;
// Costliest components kept in a frame profile.
constexpr std::size_t kTopComponentCount = 10;

// Pre-order list of an object and its descendants.
void CollectTree(GameObject& root, std::vector<GameObject*>& out) {
  GameObject::WalkTree(root, [&out](GameObject& go) {
    out.push_back(&go);
    return GameObject::TreeWalk::kContinue;
  });
}

// Removes `gone` from `list` keeping the order: one pass for many, a search each for a few
// (a single destroy in a big scene must not touch every entry).
template <class T>
void RemoveAll(std::vector<T*>& list, const std::vector<T*>& gone) {
  constexpr std::size_t kFew = 8;
  if (gone.size() <= kFew) {
    for (T* item : gone) {
      const auto it = std::find(list.begin(), list.end(), item);
      if (it != list.end()) list.erase(it);
    }
    return;
  }
  const std::unordered_set<const T*> set(gone.begin(), gone.end());
  std::erase_if(list, [&set](const T* p) { return set.contains(p); });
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
  ++findableVersion_;
}

Engine::~Engine() {
  Quit();
  phase_ = FramePhase::kDestroy;
  // Scenes still waiting to activate never ran creation steps, but their components still
  // leave the modules through the destroy steps, while the modules live.
  std::vector<Scene*> scenes{active_.get(), persistent_.get()};
  for (PendingLoad& load : pendingLoads_) {
    if (load.built) scenes.push_back(load.built.get());
  }
  EmptyScenes(scenes);
  pendingLoads_.clear();
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) {
    Guarded(*it->name, [&] { it->module->OnShutdown(); });
  }
  Guarded("Prefs", [] { Prefs::FlushIfDirty(); });
  routines_.reset();
  modules_.clear();
  MainThread::Clear();
  g_current = nullptr;
}

void Engine::Quit() {
  if (quit_) return;
  quit_ = true;
  // References, not the list: a hook may destroy or create components. Those it creates are
  // not told; the quit was before their time.
  std::vector<Ref<Component>> live;
  live.reserve(AllComponents().size());
  // Live: created, and neither it nor its object marked for destruction.
  const auto isLive = [](const Component& c) {
    return c.created_ && !c.destroying_ && !c.gameObject().IsDestroying();
  };
  for (Component* c : AllComponents()) {
    if (c != nullptr && isLive(*c)) live.emplace_back(c);
  }
  for (const Ref<Component>& ref : live) {
    Component* c = ref.Get();
    if (c == nullptr || !isLive(*c)) continue;
    CallHook(*c, [c] { c->OnApplicationQuit(); });
  }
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

// ---- hooks ----------------------------------------------------------------------------------

template <class F>
[[gnu::always_inline]] inline void Engine::CallHook(Component& c, F&& hook) {
  const auto ownerName = [&c] { return c.name() + "/" + TypeName(typeid(c)); };
  if (!componentTiming_) {
    Guarded(ownerName, std::forward<F>(hook));
    return;
  }
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const Ref<Component> alive(c);
  Guarded(ownerName, std::forward<F>(hook));
  // A hook cannot free its own component (frees wait for the destroy phase), but be sure.
  if (alive) {
    RecordHookCost(c, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
}

void Engine::RecordHookCost(const Component& c, double milliseconds) {
  const auto [it, inserted] = timing_.index.try_emplace(&c, timing_.costs.size());
  if (inserted) timing_.costs.push_back({c.name() + "/" + TypeName(typeid(c)), 0.0});
  timing_.costs[it->second].milliseconds += milliseconds;
}

void Engine::ForgetHookCost(const Component& c) {
  // The cost stays in the frame's list under its name; a new component at the same address
  // must not add to it.
  if (!timing_.index.empty()) timing_.index.erase(&c);
}

void Engine::CollectTopComponents(FrameProfile& profile) {
  std::vector<ComponentCost> costs = std::move(timing_.costs);
  timing_ = {};
  const std::size_t keep = std::min(kTopComponentCount, costs.size());
  std::partial_sort(costs.begin(), costs.begin() + static_cast<std::ptrdiff_t>(keep), costs.end(),
                    [](const ComponentCost& a, const ComponentCost& b) {
                      return a.milliseconds > b.milliseconds;
                    });
  costs.resize(keep);
  profile.topComponents = std::move(costs);
}

template <class F>
void Engine::ForEachModule(F&& fn) {
  // Index loop: a module's hook may create another module.
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    Guarded(*modules_[i].name, [&] { fn(*modules_[i].module); });
  }
}

// ---- frame loop -----------------------------------------------------------------------------

static_assert(kFramePhaseCount == static_cast<std::size_t>(FramePhase::kIdle));

void Engine::Step(double realSeconds) {
  using ProfileClock = std::chrono::steady_clock;
  const auto frameStart = ProfileClock::now();
  auto phaseStart = frameStart;
  FrameProfile profile;
  // Hooks run between frames (set-up code) are not this frame's.
  timing_ = {};
  hookCalls_ = {};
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
  ForEachModule([](EngineModule& m) { m.OnFrameStart(); });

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
  RunEveryStarted(ComponentList::kUpdate, &Component::Update);
  invokes_->RunDue(t.time);
  routines_->ResumeUpdateWaits(t.frameCount, t.time, t.unscaledTime);
  ForEachModule([](EngineModule& m) { m.OnUpdate(); });
  MergeAdded();

  enter(FramePhase::kLateUpdate);
  RunEveryStarted(ComponentList::kLateUpdate, &Component::LateUpdate);
  ForEachModule([](EngineModule& m) { m.OnLateUpdate(); });

  enter(FramePhase::kRender);
  ForEachModule([](EngineModule& m) { m.OnRender(); });
  routines_->ResumeEndOfFrameWaits(t.frameCount);
  MergeAdded();

  enter(FramePhase::kDestroy);
  RunDestroys();
  RunSceneLoads();
  RunDestroys();
  ForEachModule([](EngineModule& m) { m.OnFrameEnd(); });
  Guarded("Prefs", [] { Prefs::FlushIfDirty(); });
  enter(FramePhase::kIdle);
  if (componentTiming_) CollectTopComponents(profile);
  profile.hookCalls = hookCalls_;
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
    RunEveryStarted(ComponentList::kFixedUpdate, &Component::FixedUpdate);
    const auto fixed = static_cast<float>(step);
    ForEachModule([fixed](EngineModule& m) { m.OnFixedStep(fixed); });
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
    std::vector<Ref<Component>> batch;
    batch.swap(startQueue_);
    for (const Ref<Component>& ref : batch) {
      Component* c = ref.Get();
      if (c == nullptr) continue;  // destroyed while queued
      c->startQueued_ = false;
      if (c->started_ || !c->enabledCalled_ || c->destroying_) continue;
      c->started_ = true;
      CallHook(*c, [c] { c->Start(); });
    }
    MergeAdded();
  }
}

void Engine::RunEveryStarted(ComponentList::Id list, void (Component::*hook)()) {
  ComponentList& walked = lists_[list];
  std::vector<Component*>& items = walked.items;
  ++walking_;
  // A nested walk (a hook stepping the engine) leaves the list's layout to the outer one.
  const bool compact = walking_ == 1;
  const std::size_t n = items.size();
  std::size_t kept = 0;
  std::size_t calls = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = items[i];
    if (c == nullptr) {
      if (compact) --walked.holes;
      continue;
    }
    // Drops the entries of destroyed components as it goes; the slot left behind is cleared so
    // the component is never in the list twice.
    if (compact && kept != i) {
      items[kept] = c;
      items[i] = nullptr;
      c->listIndex_[list] = kept;
    }
    ++kept;
    if (c->started_ && c->enabledCalled_ && !c->destroying_) {
      ++calls;
      CallHook(*c, [c, hook] { (c->*hook)(); });
    }
  }
  if (phase_ != FramePhase::kIdle) hookCalls_.at(static_cast<std::size_t>(phase_)) += calls;
  // Nothing joins a list while it is walked (additions wait in addedThisPhase_), so what is
  // past `kept` is the cleared slots.
  if (compact) {
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept),
                items.begin() + static_cast<std::ptrdiff_t>(n));
  }
  --walking_;
  MergeAdded();
}

void Engine::MergeAdded() {
  if (walking_ > 0 || addedThisPhase_.empty()) return;
  for (Component* c : addedThisPhase_) {
    if (c == nullptr) continue;
    c->inAddedList_ = false;
    Enlist(*c);
  }
  addedThisPhase_.clear();
}

void Engine::Enlist(Component& c) {
  for (std::uint8_t id = 0; id < ComponentList::kCount; ++id) {
    const auto list = static_cast<ComponentList::Id>(id);
    if (!c.InList(list)) continue;
    std::vector<Component*>& items = lists_[list].items;
    c.listIndex_[list] = items.size();
    items.push_back(&c);
  }
}

void Engine::Unlist(const Component& c) {
  if (c.inAddedList_) {
    const std::size_t at = c.listIndex_[ComponentList::kAll];
    if (at < addedThisPhase_.size() && addedThisPhase_[at] == &c) addedThisPhase_[at] = nullptr;
    return;
  }
  for (std::uint8_t id = 0; id < ComponentList::kCount; ++id) {
    const auto list = static_cast<ComponentList::Id>(id);
    if (!c.InList(list)) continue;
    ComponentList& from = lists_[list];
    const std::size_t at = c.listIndex_[list];
    if (at < from.items.size() && from.items[at] == &c) {
      from.items[at] = nullptr;
      ++from.holes;
    }
  }
}

void Engine::CompactLists() {
  if (walking_ > 0) return;
  for (std::uint8_t id = 0; id < ComponentList::kCount; ++id) {
    const auto list = static_cast<ComponentList::Id>(id);
    ComponentList& l = lists_[list];
    // Once a quarter of the list is holes: each destroy pays for a few moves, and a list no
    // frame walks (every component's, a hook list while fixed steps are off) stays bounded.
    if (l.holes == 0 || l.holes * 4 < l.items.size()) continue;
    std::size_t kept = 0;
    for (Component* c : l.items) {
      if (c == nullptr) continue;
      c->listIndex_[list] = kept;
      l.items[kept++] = c;
    }
    l.items.resize(kept);
    l.holes = 0;
  }
}

// ---- lifecycle ------------------------------------------------------------------------------

Scene& Engine::CreationScene() const {
  return buildTarget_ != nullptr ? *buildTarget_ : *active_;
}

void Engine::RegisterComponent(Component& c) {
  ++findableVersion_;
  if (walking_ > 0) {
    c.inAddedList_ = true;
    c.listIndex_[ComponentList::kAll] = addedThisPhase_.size();
    addedThisPhase_.push_back(&c);
  } else {
    Enlist(c);
  }
  if (building()) {
    c.awaitingBuild_ = true;
    buildQueue_.emplace_back(&c);
  } else {
    ActivateComponent(c);
  }
}

void Engine::ActivateComponent(Component& c) {
  ++findableVersion_;
  if (c.destroying_ || c.awaitingBuild_ || !c.gameObject().activeInHierarchy()) return;
  // One added to an object in its destroy steps is never created, so it needs none of them.
  if (c.owner_->destroyStage_ != 0) return;
  if (!c.created_) {
    c.created_ = true;
    CallHook(c, [&c] { c.OnCreate(); });
  }
  if (c.destroying_ || !c.enabled_ || c.enabledCalled_ || !c.gameObject().activeInHierarchy()) {
    return;
  }
  c.enabledCalled_ = true;
  CallHook(c, [&c] { c.OnEnable(); });
  QueueStart(c);
}

void Engine::DeactivateComponent(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  CallHook(c, [&c] { c.OnDisable(); });
}

void Engine::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  c.startQueued_ = true;
  startQueue_.emplace_back(&c);
}

void Engine::BeginBuild() {
  ++buildDepth_;
}

void Engine::EndBuild() {
  if (buildDepth_ == 0) return;
  if (--buildDepth_ > 0) return;
  std::vector<Ref<Component>> queue;
  queue.swap(buildQueue_);
  for (const Ref<Component>& ref : queue) {
    Component* c = ref.Get();
    if (c == nullptr) continue;
    c->awaitingBuild_ = false;
    ActivateComponent(*c);
  }
}

void Engine::MarkForDestroy(GameObject& object) {
  if (object.markedForDestroy_) return;
  object.markedForDestroy_ = true;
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
      Time::timeAsDouble() + CheckedSeconds(delaySeconds, "Destroy delay"));
}

void Engine::RunDestroys() {
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> batch;
    batch.swap(destroyQueue_);
    std::vector<GameObject*> trees;  // roots whose subtrees go at the end of this batch
    std::uint64_t batchVersion = hierarchyVersion_;
    for (const Ref<Object>& ref : batch) {
      Object* o = ref.Get();
      if (o == nullptr) continue;  // already freed
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        // Dying with a parent of this batch (or queued twice).
        if (go->destroyStage_ != 0) continue;
        RunDestroySteps(*go);
        trees.push_back(go);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponentNow(*c);
      }
    }
    // Later hooks of the batch may have added objects to a tree whose steps were done.
    for (int pass = 0; pass < kMaxEmptyingPasses && hierarchyVersion_ != batchVersion; ++pass) {
      batchVersion = hierarchyVersion_;
      bool ran = false;
      for (GameObject* root : trees)
        ran = RunDestroySteps(*root) || ran;
      if (!ran) break;
    }
    FreeTrees(trees);
    routines_->Sweep();
  }
  CompactLists();
}

bool Engine::RunDestroySteps(GameObject& root) {
  const Transform& top = root.transform();
  // An object a hook moved out of the tree is no longer part of it: it survives. Only a hook
  // can move one, so the walk up (as long as the tree is deep) is taken only after a change.
  std::uint64_t collected = hierarchyVersion_;
  const auto inTree = [&top, &collected, this](const GameObject* go) {
    return hierarchyVersion_ == collected || go->transform().IsChildOf(top);
  };
  std::vector<GameObject*> tree = std::move(treeScratch_);
  bool ranAny = false;
  for (;;) {
    const std::uint64_t version = hierarchyVersion_;
    tree.clear();
    CollectTree(root, tree);
    collected = version;
    bool ran = false;
    for (GameObject* go : tree) {
      if (go->destroyStage_ != 0 || !inTree(go)) continue;
      go->destroyStage_ = 1;
      go->destroying_ = true;
      for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Component& c = *go->components_[i];
        if (c.everRoutines_) routines_->StopOwned(c);
        DeactivateComponent(c);
      }
      ran = true;
    }
    for (GameObject* go : tree) {
      if (go->destroyStage_ != 1 || !inTree(go)) continue;
      go->destroyStage_ = 2;
      for (std::size_t i = 0; i < go->components_.size(); ++i) {
        Component& c = *go->components_[i];
        c.destroying_ = true;
        if (c.created_) CallHook(c, [&c] { c.OnDestroy(); });
      }
      ran = true;
    }
    ranAny = ranAny || ran;
    // Walk again only when a hook made or moved objects meanwhile.
    if (!ran || hierarchyVersion_ == version) break;
  }
  treeScratch_ = std::move(tree);
  return ranAny;
}

bool Engine::RescueFromDyingTree(GameObject& object, const Transform* newParent) {
  bool dying = false;
  for (const Transform* t = &object.transform(); t != nullptr && !dying; t = t->parent()) {
    dying = t->gameObject().destroyStage_ != 0;
  }
  if (!dying) return true;
  if (newParent != nullptr) {
    for (const Transform* t = newParent; t != nullptr; t = t->parent()) {
      if (t->gameObject().IsDestroying()) return true;  // moves into death: nothing to save
    }
  }
  std::vector<GameObject*> part;
  CollectTree(object, part);
  for (const GameObject* go : part) {
    if (go->destroyStage_ == 2) {
      Log::Error("SetParent: '" + object.name +
                 "' cannot leave its parent: its destroy steps have already run");
      return false;
    }
  }
  for (GameObject* go : part) {
    go->destroyStage_ = 0;
    go->destroying_ = go->markedForDestroy_;
    // Seen as inactive until the move's refresh, which enables what the tree disabled.
    go->activeInHierarchy_ = false;
    // Destroyed itself: it still goes, as a tree of its own (its queue entry may have been
    // passed over while it was dying with the tree).
    if (go->markedForDestroy_) destroyQueue_.emplace_back(go);
  }
  return true;
}

void Engine::NotifyDestroyed(Object& object) {
  ForEachModule([&object](EngineModule& m) { m.OnObjectDestroyed(object); });
}

void Engine::FreeTrees(const std::vector<GameObject*>& roots) {
  if (roots.empty()) return;
  // Leave the parents' child lists and the scenes' root lists, one pass per list. Detaching
  // first also splits off a root that was a child of another root of the batch.
  std::unordered_map<Transform*, std::vector<Transform*>> byParent;
  std::unordered_map<Scene*, std::vector<GameObject*>> byScene;
  for (GameObject* root : roots) {
    Transform& t = root->transform();
    if (t.parent_ != nullptr) {
      byParent[t.parent_].push_back(&t);
      t.parent_ = nullptr;
    } else {
      byScene[root->scene_].push_back(root);
    }
  }
  for (auto& [parent, gone] : byParent)
    RemoveAll(parent->children_, gone);
  for (auto& [scene, gone] : byScene)
    RemoveAll(scene->roots_, gone);

  std::vector<GameObject*> all;
  for (GameObject* root : roots)
    CollectTree(*root, all);
  for (GameObject* go : all) {
    for (const auto& c : go->components_) {
      if (c->everInvoked_) invokes_->Cancel(*c);
      if (c->everRoutines_) routines_->StopOwned(*c);
      NotifyDestroyed(*c);
      ForgetHookCost(*c);
      Unlist(*c);
    }
    NotifyDestroyed(*go);
  }
  // Routine frames go while their owners live: their locals' destructors may use them.
  routines_->Sweep();
  // Swap-and-pop out of the scenes' object lists; the components go with their objects.
  for (GameObject* go : all) {
    auto& objects = go->scene_->objects_;
    const std::size_t at = go->sceneIndex_;
    std::unique_ptr<GameObject> owned = std::move(objects[at]);
    if (at + 1 != objects.size()) {
      objects[at] = std::move(objects.back());
      objects[at]->sceneIndex_ = at;
    }
    objects.pop_back();
    owned.reset();
  }
}

void Engine::DestroyComponentNow(Component& component) {
  GameObject& owner = component.gameObject();
  if (owner.destroyStage_ != 0) return;  // goes with its object
  DeactivateComponent(component);
  if (component.created_) CallHook(component, [&component] { component.OnDestroy(); });
  invokes_->Cancel(component);
  routines_->StopAll(component);
  NotifyDestroyed(component);
  ForgetHookCost(component);
  Unlist(component);
  auto& list = owner.components_;
  std::erase_if(
      list, [&component](const std::unique_ptr<Component>& p) { return p.get() == &component; });
}

void Engine::MoveObjectTree(GameObject& root, Scene& to) {
  Scene& from = root.scene();
  if (&from == &to) return;
  ++findableVersion_;
  std::vector<GameObject*> tree;
  CollectTree(root, tree);
  for (GameObject* go : tree) {
    const std::size_t at = go->sceneIndex_;
    std::unique_ptr<GameObject> owned = std::move(from.objects_[at]);
    if (at + 1 != from.objects_.size()) {
      from.objects_[at] = std::move(from.objects_.back());
      from.objects_[at]->sceneIndex_ = at;
    }
    from.objects_.pop_back();
    go->scene_ = &to;
    go->sceneIndex_ = to.objects_.size();
    to.objects_.push_back(std::move(owned));
  }
  std::erase(from.roots_, &root);
  if (root.transform().parent() == nullptr) to.roots_.push_back(&root);
}

void Engine::MoveToPersistent(GameObject& object) {
  GameObject& root = object.transform().root().gameObject();
  MoveObjectTree(root, *persistent_);
  // An object of a scene still loading becomes active with the persistent scene.
  root.RefreshActiveInHierarchy(root.ParentActive());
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

Engine::ClockState Engine::CaptureClock() const {
  const Time::State& t = Time::state();
  return {t.time, t.unscaledTime, t.fixedTime, t.timeScale, t.frameCount, fixedAccumulator_};
}

void Engine::RestoreClock(const ClockState& clock) {
  Time::State& t = Time::state();
  t.time = clock.time;
  t.unscaledTime = clock.unscaledTime;
  t.fixedTime = clock.fixedTime;
  t.timeScale = clock.timeScale;
  t.frameCount = clock.frameCount;
  fixedAccumulator_ = clock.fixedAccumulator;
  t.fixedInterpolation =
      t.fixedDeltaTime > 0.0F ? static_cast<float>(fixedAccumulator_ / t.fixedDeltaTime) : 0.0F;
}

std::unique_ptr<Scene> Engine::BuildScene(int buildIndex,
                                          std::vector<Ref<Component>>& pendingCreates) {
  const SceneEntry& entry = buildList_.at(static_cast<std::size_t>(buildIndex));
  sceneBuilding_.Invoke(entry.name);
  auto scene = std::make_unique<Scene>(entry.name, buildIndex);
  Scene* const previousTarget = buildTarget_;
  buildTarget_ = scene.get();
  BeginBuild();
  Guarded(entry.name, [&] { entry.builder(*scene); });
  --buildDepth_;
  buildTarget_ = previousTarget;
  pendingCreates.swap(buildQueue_);
  buildQueue_.clear();
  return scene;
}

void Engine::ActivateScene(std::unique_ptr<Scene> scene,
                           std::vector<Ref<Component>>& pendingCreates) {
  // The incoming scene is the active one from here on, so objects that the old scene's
  // OnDisable/OnDestroy hooks make belong to it (inactive until it is activated below).
  std::unique_ptr<Scene> old = std::exchange(active_, std::move(scene));
  EmptyScenes({old.get()});
  old.reset();
  Scene& loaded = *active_;
  loaded.loaded_ = true;
  ++findableVersion_;
  // Every object becomes active as its own flags allow, without hooks yet, so the creation
  // steps below run in the order the components were added and each sees the whole scene.
  const std::vector<GameObject*> roots = loaded.roots_;
  for (GameObject* root : roots)
    SetActiveFlags(*root, true);
  for (const Ref<Component>& ref : pendingCreates) {
    Component* c = ref.Get();
    if (c == nullptr) continue;
    c->awaitingBuild_ = false;
    ActivateComponent(*c);
  }
  pendingCreates.clear();
  // Objects made in the scene while it waited (outside its builder) are created now.
  for (std::size_t i = 0; i < loaded.objects_.size(); ++i) {
    GameObject& go = *loaded.objects_[i];
    for (std::size_t j = 0; j < go.components_.size(); ++j)
      ActivateComponent(*go.components_[j]);
  }
  sceneLoaded_.Invoke(loaded);
}

void Engine::SetActiveFlags(GameObject& object, bool parentActive) {
  GameObject::WalkTree(object, [&object, parentActive](GameObject& go) {
    const Transform* parent = go.transform().parent();
    const bool above = &go == &object ? parentActive : parent->gameObject().activeInHierarchy_;
    go.activeInHierarchy_ = above && go.activeSelf_ && go.destroyStage_ == 0;
    return GameObject::TreeWalk::kContinue;
  });
}

void Engine::LoadNow(int buildIndex, SceneLoadOperation* operation) {
  std::vector<Ref<Component>> pending;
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

void Engine::EmptyScenes(const std::vector<Scene*>& scenes) {
  for (int pass = 0;; ++pass) {
    bool any = false;
    for (Scene* scene : scenes) {
      if (scene->objects_.empty()) continue;
      UnloadScene(*scene);
      any = true;
    }
    if (!any) return;
    if (pass == kMaxEmptyingPasses) {
      // Still freed through the engine (lists, modules), only without their hooks.
      Log::Error("Objects kept appearing while a scene was emptied; freeing them without hooks");
      for (Scene* scene : scenes) {
        for (const auto& go : scene->objects_)
          go->destroyStage_ = 2;
        const std::vector<GameObject*> roots = scene->roots_;
        FreeTrees(roots);
      }
      return;
    }
    RunDestroys();
  }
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
