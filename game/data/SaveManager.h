#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/data/Files.h"
#include "game/data/SavedClasses.h"

namespace game {

// Owns the player's records while a scene runs: loads the three player files when created,
// or makes them on the first run, and writes each record back when asked.
class SaveManager : public engine::Component {
 public:
  SaveManager();

  int currentUserId = 0;  // reserved
  // The records; before loading they hold the values the scene configured.
  SavedClasses& savedClasses() { return *savedClasses_; }
  // The same records, for owners that must outlive this component.
  const std::shared_ptr<SavedClasses>& sharedSavedClasses() const { return savedClasses_; }
  // Raised one second after existing files were loaded.
  engine::Event<> onLoad;

  // Loads the files of a returning player, or sets up and writes a first run.
  void CreateFileIfNExists();
  void afterload();
  // Reads the three files; each record is replaced as soon as its file is read.
  void LoadAll();
  template <class T>
  T Load(const std::string& filename) {
    return Files::ReadFile<T>(filename);
  }
  // The three writes, economy first; nothing before the component is created.
  void SaveAll();
  void SaveEconomy();
  void SaveCars();
  void SaveUser();

 protected:
  void OnCreate() override;

 private:
  void LoadReturningPlayer();
  void SetUpFirstRun();

  std::shared_ptr<SavedClasses> savedClasses_;
  bool initialized_ = false;
  const std::string userPath_;
  const std::string econPath_;
  const std::string carsPath_;
};

}  // namespace game
