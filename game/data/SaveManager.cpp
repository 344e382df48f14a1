/*
 * Loads the player's three records on creation, or builds and writes a starting set when the user
 * file does not exist. Loading replaces the members of one shared SavedClasses object in place, so
 * other holders of that pointer see the new data.
 */
#include "game/data/SaveManager.h"

#include <exception>

#include "engine/core/Log.h"

namespace game {
namespace {

constexpr int kFirstRunCoins = 15000;
constexpr int kFirstRunRubies = 100;
constexpr int kStarterCar = 0;
constexpr float kLoadEventDelaySeconds = 1.0F;

}  // namespace

SaveManager::SaveManager()
    : savedClasses_(std::make_shared<SavedClasses>()),
      userPath_(".MVN_USE"),
      econPath_(".MVN_ECO"),
      carsPath_(".MVN_GAR") {}

void SaveManager::OnCreate() {
  // Set before loading because SaveAll, which the first run calls, does nothing without it.
  initialized_ = true;
  CreateFileIfNExists();
}

void SaveManager::CreateFileIfNExists() {
  if (Files::Exits(userPath_)) {
    LoadReturningPlayer();
  } else {
    SetUpFirstRun();
  }
}

void SaveManager::LoadReturningPlayer() {
  try {
    LoadAll();
    auto& cars = savedClasses_->garage.cars;
    if (cars.empty()) cars.insert(cars.begin(), Car(kStarterCar));
    // Reached only when loading succeeded; after a failure the error is logged and the event is
    // not scheduled.
    Invoke(
        "afterload", [this] { afterload(); }, kLoadEventDelaySeconds);
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("Failed to load\n") + error.what());
  }
}

void SaveManager::SetUpFirstRun() {
  std::exception_ptr failure;
  try {
    savedClasses_->garage.cars.push_back(Car(kStarterCar));
    savedClasses_->economy.coins = kFirstRunCoins;
    savedClasses_->economy.ruby = kFirstRunRubies;
    SaveAll();
  } catch (...) {
    // Held back so that the reload below still runs. If LoadAll throws as well, its exception is
    // the one the caller gets.
    failure = std::current_exception();
  }
  // Reads wait for the writes just queued, so this sees the files as written.
  LoadAll();
  if (failure) std::rethrow_exception(failure);
}

void SaveManager::afterload() {
  onLoad.Invoke();
}

void SaveManager::LoadAll() {
  savedClasses_->user = Load<User>(userPath_);
  savedClasses_->economy = Load<Economy>(econPath_);
  savedClasses_->garage = Load<Garage>(carsPath_);
}

void SaveManager::SaveAll() {
  if (!initialized_) return;
  SaveEconomy();
  SaveCars();
  // Queued last because CreateFileIfNExists takes this file alone as the sign of a returning
  // player.
  SaveUser();
}

void SaveManager::SaveEconomy() {
  Files::WriteFile(econPath_, savedClasses_->economy);
}

void SaveManager::SaveCars() {
  Files::WriteFile(carsPath_, savedClasses_->garage);
}

void SaveManager::SaveUser() {
  Files::WriteFile(userPath_, savedClasses_->user);
}

}  // namespace game
