#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/ComponentList.h"
#include "engine/core/EngineModule.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeName.h"

namespace engine {

class Component;
class GameObject;
class Scene;
class Transform;
class InvokeScheduler;
class RoutineScheduler;

// Phases of one frame, in order (see docs/architecture.md).
enum class FramePhase {
  kMainThreadQueue,
  kTime,
  kFixedSteps,
  kStart,
  kUpdate,
  kLateUpdate,
  kRender,
  kDestroy,
  kIdle,  // between frames (scene builds in tests, set-up code)
};

struct EngineOptions {
  double frameSeconds = 1.0 / 60.0;  // the simulated clock's step for Step()
  int maxFixedStepsPerFrame = 8;     // a long frame drops fixed steps beyond this
};

// The runtime: scenes, the component lifecycle, the frame loop and its modules.
// One engine is current at a time; statics such as Time and SceneManager read it.
class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  // One frame of `realSeconds` of wall time.
  void Step(double realSeconds);
  // One frame of the simulated clock.
  void Step() { Step(options_.frameSeconds); }
  void StepFrames(int frames);
  // Frames of the simulated clock until `seconds` of real time have passed.
  void StepSeconds(double seconds);

  // Loads a scene of the build list now (between frames), as the first scene of a run.
  void LoadFirstScene(std::string_view name);

  // The game clock and the fixed-step phase, so a recorded stretch of frames can be stepped
  // again from the very moment it began (replays).
  struct ClockState {
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    float timeScale = 1.0F;
    std::int64_t frameCount = 0;
    double fixedAccumulator = 0.0;  // seconds towards the next fixed step
  };
  ClockState CaptureClock() const;
  void RestoreClock(const ClockState& clock);
  // Fires with a scene's name just before its builder runs (also for asynchronous loads).
  Event<const std::string&>& sceneBuilding() { return sceneBuilding_; }

  // The application quits: every live component's OnApplicationQuit runs once, in creation
  // order, before any teardown. Runs at most once per engine; the destructor calls it when
  // the application did not. Call between frames.
  void Quit();
  bool quitting() const { return quit_; }

  // Gets a module, creating it on first use.
  template <class T>
  T& Module() {
    if (T* existing = FindModule<T>()) return *existing;
    auto created = std::make_unique<T>();
    T& ref = *created;
    modules_.push_back({std::type_index(typeid(T)), std::move(created), &TypeName(typeid(T))});
    return ref;
  }
  template <class T>
  T* FindModule() const {
    for (const auto& m : modules_) {
      if (m.type == std::type_index(typeid(T))) return static_cast<T*>(m.module.get());
    }
    return nullptr;
  }

  FramePhase phase() const { return phase_; }
  // Wall-clock cost of the last completed frame, by phase.
  const FrameProfile& lastFrameProfile() const { return profile_; }
  // Times every component hook and keeps the costliest in lastFrameProfile().topComponents.
  void SetComponentTiming(bool on) { componentTiming_ = on; }
  bool componentTiming() const { return componentTiming_; }
  const EngineOptions& options() const { return options_; }
  Scene& activeScene() const { return *active_; }
  Scene& persistentScene() const { return *persistent_; }

  // Every component in creation order (components still loading included). Destroyed
  // components may leave null entries: skip them.
  const std::vector<Component*>& AllComponents() const { return lists_[ComponentList::kAll].items; }
  static bool IsFindable(const Component& c, bool includeInactive);
  // Changes whenever a component may have become findable (added, activated, its scene
  // loaded or its object moved between scenes), so a search that found nothing can be
  // trusted until it changes. Counted for the whole process, so a later engine never
  // repeats an earlier one's value.
  static std::uint64_t findableVersion() { return findableVersion_; }

  InvokeScheduler& invokes() { return *invokes_; }
  RoutineScheduler& routines() { return *routines_; }

  // Logs an exception's text as an exception line (modules catching their own errors).
  static void ReportException(const std::exception& error);

  // Internals of the object model (GameObject, Component, Objects.h call these).
  Scene& CreationScene() const;
  void RegisterComponent(Component& c);
  // OnCreate (once) and OnEnable, as far as the component's state allows.
  void ActivateComponent(Component& c);
  void DeactivateComponent(Component& c);
  void MarkForDestroy(GameObject& object);
  void MarkForDestroy(Component& component);
  void ScheduleDestroy(Object& target, float delaySeconds);
  void MoveToPersistent(GameObject& root);
  void BeginBuild();
  void EndBuild();
  void MoveObjectTree(GameObject& root, Scene& to);
  // Before `object` moves under `newParent`: a part of a tree in its destroy steps that moves
  // to a living place survives. False (logged) when the part's OnDestroy already ran.
  bool RescueFromDyingTree(GameObject& object, const Transform* newParent);
  // An object was made or re-parented: the destroy steps look at the trees again.
  void NoteHierarchyChange() { ++hierarchyVersion_; }
  bool building() const { return buildDepth_ > 0; }

 private:
  struct ModuleEntry {
    std::type_index type;
    std::unique_ptr<EngineModule> module;
    const std::string* name = nullptr;  // for the log line of a throw
  };
  struct PendingLoad {
    int buildIndex = -1;
    std::shared_ptr<SceneLoadOperation> operation;  // null for a plain load
    std::unique_ptr<Scene> built;                   // async: built, waiting to activate
    std::vector<Ref<Component>> pendingCreates;     // creation steps of `built`
  };
  // Component hook costs of the frame, while component timing is on.
  struct HookTiming {
    std::unordered_map<const Component*, std::size_t> index;  // into costs
    std::vector<ComponentCost> costs;
  };

  void QueueStart(Component& c);
  // Runs one lifecycle hook under the exception policy (and the clock, when timing is on).
  template <class F>
  void CallHook(Component& c, F&& hook);
  void RecordHookCost(const Component& c, double milliseconds);
  void ForgetHookCost(const Component& c);
  void CollectTopComponents(FrameProfile& profile);
  // Calls `fn` on every module under the exception policy.
  template <class F>
  void ForEachModule(F&& fn);

  // Frame phases.
  void RunFixedSteps();
  void RunStarts();
  // Calls `hook` on every started, enabled component of the hook's list, in creation order.
  void RunEveryStarted(ComponentList::Id list, void (Component::*hook)());
  void RunDestroys();
  void RunSceneLoads();
  // OnDisable then OnDestroy for every object of the subtree as it is now; again for objects
  // that hooks add to it, until none is left. True when any step ran.
  bool RunDestroySteps(GameObject& root);
  // Cancels, tells the modules and frees the subtrees of `roots` (their steps have run), with
  // one pass over each list they leave.
  void FreeTrees(const std::vector<GameObject*>& roots);
  void DestroyComponentNow(Component& component);
  void UnloadScene(Scene& scene);
  // Runs the destroy steps of every object of the scenes, including objects that hooks make
  // there meanwhile, so nothing is freed unseen.
  void EmptyScenes(const std::vector<Scene*>& scenes);
  // Builds a scene's objects; their creation steps are returned, not run.
  std::unique_ptr<Scene> BuildScene(int buildIndex, std::vector<Ref<Component>>& pendingCreates);
  void ActivateScene(std::unique_ptr<Scene> scene, std::vector<Ref<Component>>& pendingCreates);
  // Sets the active-in-hierarchy flags of a subtree from the objects' own flags, no hooks.
  static void SetActiveFlags(GameObject& object, bool parentActive);
  void LoadNow(int buildIndex, SceneLoadOperation* operation);
  void MergeAdded();
  // Appends the component to every list its class belongs in.
  void Enlist(Component& c);
  // Clears the component's entries in the component lists, just before it is freed.
  void Unlist(const Component& c);
  // Drops the null entries of lists where they have piled up (not while a list is walked).
  void CompactLists();
  void NotifyDestroyed(Object& object);

  friend class SceneManager;
  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  int IndexOf(std::string_view name) const;
  int CheckedIndex(std::string_view name) const;
  int CheckedIndex(int buildIndex) const;
  void RequestLoad(int buildIndex, std::shared_ptr<SceneLoadOperation> operation);

  EngineOptions options_;
  FramePhase phase_ = FramePhase::kIdle;
  std::vector<SceneEntry> buildList_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  Scene* buildTarget_ = nullptr;  // where new objects go while a scene is being built
  std::vector<PendingLoad> pendingLoads_;
  Event<Scene&> sceneLoaded_;
  Event<const std::string&> sceneBuilding_;

  // A destroyed component leaves these lists in O(1) (see ComponentList). The queues hold
  // references for the same end.
  std::array<ComponentList, ComponentList::kCount> lists_;
  std::vector<Component*> addedThisPhase_;  // merged into lists_ after each phase
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Component>> buildQueue_;  // creation steps waiting for the build to end
  std::vector<Ref<Object>> destroyQueue_;   // objects and components marked this frame
  int buildDepth_ = 0;
  std::uint64_t hierarchyVersion_ = 0;
  inline static std::uint64_t findableVersion_ = 0;  // main thread only
  std::vector<GameObject*> treeScratch_;  // RunDestroySteps' walk, kept to save allocations
  int walking_ = 0;                       // >0 while a component list is being walked
  double fixedAccumulator_ = 0.0;
  FrameProfile profile_;
  std::array<std::size_t, kFramePhaseCount> hookCalls_{};  // this frame's, for the profile
  bool componentTiming_ = false;
  bool quit_ = false;  // Quit has run
  HookTiming timing_;

  std::unique_ptr<InvokeScheduler> invokes_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::vector<ModuleEntry> modules_;
};

// Groups object creation so creation steps run only once everything is built and wired
// (used by scene loads and Instantiate; game code may use it for multi-object set-ups).
class BuildScope {
 public:
  BuildScope();
  ~BuildScope();
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;
};

}  // namespace engine
