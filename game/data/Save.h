#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "game/data/SaveManager.h"

namespace game {

// The save component scenes hold. Its statics are the facade every other system uses to read
// and change the player's data; they touch memory only, and the records stay reachable after
// the component's scene is gone, until a newer save component replaces them.
class Save : public SaveManager {
 public:
  // The current save component; throws engine::MissingReferenceError once it is destroyed.
  static Save& instance();
  static bool HasInstance();
  // The latest save component's records, alive beyond the component.
  static SavedClasses& records();

  static std::vector<Car>& cars();
  static Economy& economy();
  static User& user();
  static std::int64_t& redeemAt();
  static int& redeemLevel();
  static int& coins();
  static int& ruby();

  // Forgets the current component and records (between tests).
  static void ResetForTests();

 protected:
  void OnCreate() override;

 private:
  static engine::Ref<Save> instance_;
  static std::shared_ptr<SavedClasses> records_;
};

}  // namespace game
