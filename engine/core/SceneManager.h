#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/AsyncOperation.h"
#include "engine/core/Event.h"

namespace engine {

class Scene;

// Builds a scene's objects. It runs while the scene is being loaded; the creation steps of the
// components it adds run after it returns, all before any start step.
using SceneBuilder = std::function<void(Scene&)>;

// Progress of an asynchronous scene load: 0..0.9 while building, 1 once activated.
class SceneLoadOperation final : public AsyncOperation {
 public:
  explicit SceneLoadOperation(std::string sceneName) : sceneName_(std::move(sceneName)) {}
  bool IsDone() const override { return done_; }
  float Progress() const override { return progress_; }
  const std::string& sceneName() const { return sceneName_; }
  // When false the load stops at 0.9 until it is set to true.
  bool& allowSceneActivation() { return allowSceneActivation_; }
  // Raised once, right after the new scene's creation steps.
  Event<SceneLoadOperation&> completed;

 private:
  friend class Engine;
  std::string sceneName_;
  float progress_ = 0.0F;
  bool done_ = false;
  bool allowSceneActivation_ = true;
};

// Thrown for a scene name or build index that is not in the build list.
class UnknownSceneError : public std::runtime_error {
 public:
  explicit UnknownSceneError(const std::string& what) : std::runtime_error(what) {}
};

// The current engine's scenes: the build list, loading and the active scene.
class SceneManager {
 public:
  // Appends a scene to the build list; its build index is its position.
  static void AddToBuild(std::string name, SceneBuilder builder);
  static int sceneCountInBuildSettings();
  // -1 when the name is not in the build list.
  static int BuildIndexOf(std::string_view name);
  static std::string NameOf(int buildIndex);

  // Replaces the open scene at the end of this frame. Throws UnknownSceneError.
  static void LoadScene(std::string_view name);
  static void LoadScene(int buildIndex);
  // Loads over the next frames, reporting progress. Throws UnknownSceneError.
  static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
  static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int buildIndex);

  static Scene& GetActiveScene();
  // Raised after a scene has been activated (creation steps done, before its start steps).
  static Event<Scene&>& sceneLoaded();
};

}  // namespace engine
