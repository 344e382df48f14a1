#pragma once

#include <memory>
#include <string>
#include <vector>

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
  // Raised with loadProblem() together with onLoad when some file could not be read; the
  // scene shows it in a popup.
  engine::Event<const std::string&> onLoadProblem;

  // Loads the files of a returning player, or sets up and writes a first run.
  void CreateFileIfNExists();
  void afterload();
  // Reads the three files, each on its own: a file that cannot be read is logged ("Failed to
  // load"), kept aside untouched (Files::KeepAside) and its record keeps the values the scene
  // configured, while the others load. Throws only when no file can be read at all (no key).
  void LoadAll();
  // For the player: which part of the save could not be read at the last load; empty when all
  // of it was read.
  const std::string& loadProblem() const { return loadProblem_; }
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
  template <class T>
  void LoadPart(const std::string& filename, T& record, const char* part);
  void SaveUnreadParts();
  // False (and an error line) while the file of `filename` is unreadable and could not be
  // kept aside: writing it would destroy what the player may still get back.
  bool MayWrite(const std::string& filename) const;

  std::shared_ptr<SavedClasses> savedClasses_;
  bool initialized_ = false;
  const std::string userPath_;
  const std::string econPath_;
  const std::string carsPath_;
  std::vector<std::string> unreadParts_;   // the player's names of the parts not read
  std::vector<std::string> unreadFiles_;   // their file names
  std::vector<std::string> notKeptAside_;  // unreadable files still in place: never written
  bool keptAside_ = false;                 // some unreadable file was moved aside
  std::string loadProblem_;
};

}  // namespace game
