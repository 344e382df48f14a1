#include "game/data/SaveManager.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace game {
namespace {

constexpr int kFirstRunCoins = 15000;
constexpr int kFirstRunRubies = 100;
constexpr int kStarterCar = 0;
constexpr float kLoadEventDelaySeconds = 1.0F;
// What the player is told a file held.
constexpr const char* kUserPart = "perfil";
constexpr const char* kEconomyPart = "moedas e rubis";
constexpr const char* kGaragePart = "garagem";
constexpr const char* kProblemText = "Não foi possível ler parte do seu jogo salvo: ";
constexpr const char* kKeptAsideText = "\nO arquivo danificado foi guardado à parte.";

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts)
    text += (text.empty() ? "" : ", ") + part;
  return text;
}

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
    // What could not be read starts afresh on the disk too, so the next scene's load finds it
    // and the player is told once.
    SaveUnreadParts();
    Invoke(
        "afterload",
        [this] {
          if (!loadProblem_.empty()) onLoadProblem.Invoke(loadProblem_);
          afterload();
        },
        kLoadEventDelaySeconds);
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
  // Without a key no file can be read and none is at fault: nothing is set aside.
  Files::GenerateKeyword();
  unreadParts_.clear();
  unreadFiles_.clear();
  notKeptAside_.clear();
  keptAside_ = false;
  LoadPart(userPath_, savedClasses_->user, kUserPart);
  LoadPart(econPath_, savedClasses_->economy, kEconomyPart);
  LoadPart(carsPath_, savedClasses_->garage, kGaragePart);
  loadProblem_.clear();
  if (!unreadParts_.empty()) {
    loadProblem_ = kProblemText + Joined(unreadParts_) + "." + (keptAside_ ? kKeptAsideText : "");
  }
}

template <class T>
void SaveManager::LoadPart(const std::string& filename, T& record, const char* part) {
  try {
    record = Load<T>(filename);
    return;
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("Failed to load\n") + error.what());
  }
  unreadParts_.emplace_back(part);
  unreadFiles_.push_back(filename);
  // Kept before anything may write this name, so the player's data is never written over.
  if (Files::KeepAside(filename)) {
    keptAside_ = true;
  } else if (Files::Exits(filename)) {
    notKeptAside_.push_back(filename);
  }
}

void SaveManager::SaveUnreadParts() {
  for (const std::string& filename : unreadFiles_) {
    if (filename == userPath_) SaveUser();
    if (filename == econPath_) SaveEconomy();
    if (filename == carsPath_) SaveCars();
  }
}

bool SaveManager::MayWrite(const std::string& filename) const {
  if (std::find(notKeptAside_.begin(), notKeptAside_.end(), filename) == notKeptAside_.end()) {
    return true;
  }
  engine::Log::Error("Not saving " + Files::GetPath(filename) +
                     ": it could not be read nor kept aside, and writing it would lose it");
  return false;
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
  if (MayWrite(econPath_)) Files::WriteFile(econPath_, savedClasses_->economy);
}

void SaveManager::SaveCars() {
  if (MayWrite(carsPath_)) Files::WriteFile(carsPath_, savedClasses_->garage);
}

void SaveManager::SaveUser() {
  if (MayWrite(userPath_)) Files::WriteFile(userPath_, savedClasses_->user);
}

}  // namespace game
