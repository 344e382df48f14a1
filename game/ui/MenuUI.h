#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/flow/LoadingScreen.h"

namespace game {

// The menu scene's controller: keeps the wallet labels current, plays the menu's click sounds
// and starts the gameplay scene.
class MenuUI : public engine::Component {
 public:
  // The controller of the loaded menu scene, or nullptr when none is loaded.
  static MenuUI* instance() { return instance_.Get(); }

  engine::Ref<LoadingScreen> loadingScreen;
  engine::Ref<engine::Text> t_Coins;         // NOLINT(readability-identifier-naming): scene name
  engine::Ref<engine::Text> t_Ruby;          // NOLINT(readability-identifier-naming): scene name
  engine::Ref<engine::AudioSource> SFX;      // NOLINT(readability-identifier-naming): scene name
  std::shared_ptr<engine::AudioClip> click;  // the default click

  void UpdateMoney();
  // Plays `custom`, or the default click when it is null.
  void Click(std::shared_ptr<engine::AudioClip> custom);
  void LoadGameSample();
  void LoadGameSample(const std::string& map);
  void SetSpawnPoint(int point);

  int coins() const { return coins_; }
  int ruby() const { return ruby_; }

  static constexpr const char* kGameplayScene = "Gameplay";

 protected:
  void OnCreate() override;
  void Update() override;

 private:
  static engine::Ref<MenuUI>
      instance_;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

  int coins_ = 0;  // balances last shown
  int ruby_ = 0;
};

}  // namespace game
