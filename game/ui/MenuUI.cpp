/*
 * Publishes itself as the scene's controller on creation, then compares the saved balances with
 * the last shown ones on every update. Clicks share one audio source, and scene loads go through
 * the loading screen.
 */
#include "game/ui/MenuUI.h"

#include <string>
#include <utility>

#include "engine/core/ShaderGlobals.h"
#include "game/data/Save.h"
#include "game/flow/SceneProps.h"

namespace game {

engine::Ref<MenuUI>
    MenuUI::instance_;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

void MenuUI::OnCreate() {
  instance_ = engine::Ref<MenuUI>(this);
  UpdateMoney();
  engine::ShaderGlobals::EnableKeyword("_BAKEDLIGHTS_ON");
}

void MenuUI::UpdateMoney() {
  // The cached pair is stored even when a label is unset, so Update doesn't see the same change
  // again next frame.
  coins_ = Save::coins();
  ruby_ = Save::ruby();
  if (engine::Text* label = t_Coins.Get()) label->text() = std::to_string(coins_);
  if (engine::Text* label = t_Ruby.Get()) label->text() = std::to_string(ruby_);
}

void MenuUI::Update() {
  if (Save::ruby() != ruby_ || Save::coins() != coins_) UpdateMoney();
}

void MenuUI::Click(std::shared_ptr<engine::AudioClip> custom) {
  engine::AudioSource& sfx = *SFX;
  // The default is copied, not moved, so it remains available for later clicks.
  sfx.clip = custom ? std::move(custom) : click;
  sfx.Play();
}

void MenuUI::LoadGameSample() {
  LoadGameSample(kGameplayScene);
}

void MenuUI::LoadGameSample(const std::string& map) {
  loadingScreen->LoadGameplay(map);
}

void MenuUI::SetSpawnPoint(int point) {
  SceneProps::spawnPoint = point;
}

}  // namespace game
