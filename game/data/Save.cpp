/*
 * Gives other systems static access to the records of the latest save component. OnCreate
 * publishes the component and shares ownership of its records; the data accessors all go through
 * records(), so they throw until that has happened.
 */
#include "game/data/Save.h"

#include <stdexcept>

namespace game {

engine::Ref<Save> Save::instance_;
std::shared_ptr<SavedClasses> Save::records_;

void Save::OnCreate() {
  // Published before loading, so records made while loading (a starter car) see this garage.
  instance_ = engine::Ref<Save>(this);
  records_ = sharedSavedClasses();
  SaveManager::OnCreate();
}

Save& Save::instance() {
  return *instance_;
}

bool Save::HasInstance() {
  return static_cast<bool>(instance_);
}

SavedClasses& Save::records() {
  if (!records_) throw std::logic_error("No save component has been created");
  return *records_;
}

std::vector<Car>& Save::cars() {
  return records().garage.cars;
}

Economy& Save::economy() {
  return records().economy;
}

User& Save::user() {
  return records().user;
}

// The caller gets a reference into the live record; a change stays in memory until SaveEconomy or
// SaveAll writes it.
std::int64_t& Save::redeemAt() {
  return records().economy.redeemAt;
}

int& Save::redeemLevel() {
  return records().economy.redeemLevel;
}

int& Save::coins() {
  return records().economy.coins;
}

int& Save::ruby() {
  return records().economy.ruby;
}

void Save::ResetForTests() {
  instance_.Reset();
  records_.reset();
}

}  // namespace game
