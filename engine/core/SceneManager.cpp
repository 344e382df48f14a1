/*
 * Forwards static scene calls to the current Engine, which holds the build list and carries out
 * loads. Load requests pass their name or index through CheckedIndex first and end in RequestLoad,
 * with or without an operation object to report progress.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

void SceneManager::AddToBuild(std::string name, SceneBuilder builder) {
  Engine::Current().buildList_.push_back({std::move(name), std::move(builder)});
}

int SceneManager::sceneCountInBuildSettings() {
  return static_cast<int>(Engine::Current().buildList_.size());
}

int SceneManager::BuildIndexOf(std::string_view name) {
  // Unlike the load calls, this answers an unknown name with -1.
  return Engine::Current().IndexOf(name);
}

std::string SceneManager::NameOf(int buildIndex) {
  Engine& e = Engine::Current();
  return e.buildList_.at(static_cast<std::size_t>(e.CheckedIndex(buildIndex))).name;
}

void SceneManager::LoadScene(std::string_view name) {
  Engine& e = Engine::Current();
  // The null operation marks a load that nobody tracks.
  e.RequestLoad(e.CheckedIndex(name), nullptr);
}

void SceneManager::LoadScene(int buildIndex) {
  Engine& e = Engine::Current();
  e.RequestLoad(e.CheckedIndex(buildIndex), nullptr);
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  return LoadSceneAsync(Engine::Current().CheckedIndex(name));
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  Engine& e = Engine::Current();
  const int index = e.CheckedIndex(buildIndex);
  auto op =
      std::make_shared<SceneLoadOperation>(e.buildList_[static_cast<std::size_t>(index)].name);
  // The engine and the caller work with the same operation object, so progress set by one is seen
  // by the other.
  e.RequestLoad(index, op);
  return op;
}

Scene& SceneManager::GetActiveScene() {
  return Engine::Current().activeScene();
}

Event<Scene&>& SceneManager::sceneLoaded() {
  // Subscriptions belong to the engine that is current at the time of the call.
  return Engine::Current().sceneLoaded_;
}

}  // namespace engine
