#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/FrameProfile.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"

namespace engine {

class Component;
class GameObject;
class Scene;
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

  // Gets a module, creating it on first use.
  template <class T>
  T& Module() {
    if (T* existing = FindModule<T>()) return *existing;
    auto created = std::make_unique<T>();
    T& ref = *created;
    modules_.push_back({std::type_index(typeid(T)), std::move(created)});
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

  // Every live component in creation order (components still loading included).
  const std::vector<Component*>& AllComponents() const { return components_; }
  static bool IsFindable(const Component& c, bool includeInactive);

  InvokeScheduler& invokes() { return *invokes_; }
  RoutineScheduler& routines() { return *routines_; }

  // Called when a hook throws: logs the text and carries on.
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
  bool building() const { return buildDepth_ > 0; }

 private:
  struct ModuleEntry {
    std::type_index type;
    std::unique_ptr<EngineModule> module;
  };
  struct PendingLoad {
    int buildIndex = -1;
    std::shared_ptr<SceneLoadOperation> operation;  // null for a plain load
    std::unique_ptr<Scene> built;                   // async: built, waiting to activate
    std::vector<Component*> pendingCreates;         // creation steps of `built`
  };

  void QueueStart(Component& c);

  // Frame phases.
  void RunFixedSteps();
  void RunStarts();
  // Calls `hook` on every started, enabled component of the live list, in creation order.
  void RunEveryStarted(void (Component::*hook)());
  void RunDestroys();
  void RunSceneLoads();
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  void UnloadScene(Scene& scene);
  // Builds a scene's objects; their creation steps are returned, not run.
  std::unique_ptr<Scene> BuildScene(int buildIndex, std::vector<Component*>& pendingCreates);
  void ActivateScene(std::unique_ptr<Scene> scene, std::vector<Component*>& pendingCreates);
  void LoadNow(int buildIndex, SceneLoadOperation* operation);
  void MergeAdded();
  void RemoveFromLists(const Component& c);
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

  std::vector<Component*> components_;      // live components, creation order
  std::vector<Component*> addedThisPhase_;  // merged into components_ after each phase
  std::vector<Component*> startQueue_;
  std::vector<Component*> buildQueue_;     // creation steps waiting for the build to end
  std::vector<Ref<Object>> destroyQueue_;  // objects and components marked this frame
  int buildDepth_ = 0;
  int walking_ = 0;  // >0 while a component list is being walked
  double fixedAccumulator_ = 0.0;
  FrameProfile profile_;
  bool componentTiming_ = false;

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
