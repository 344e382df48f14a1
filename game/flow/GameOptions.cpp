/*
 * Applies the quality level, its two lighting features and the scene resolution to the platform,
 * and keeps them in the preference store. There are two ways in: the component's methods also
 * update the menu's buttons and toggles, while the static ones work on the platform and the
 * preferences alone, for a run without the menu. Both share the same keys, so what one stores the
 * other restores. Setting a level resets both features to that level's defaults, so a separate
 * feature choice has to be applied after the level.
 */
#include "game/flow/GameOptions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/core/ShaderGlobals.h"
#include "game/flow/GameSettings.h"

namespace game {

namespace {
constexpr const char* kQuality = "quality";
constexpr const char* kBakedLights = "baked_lights";
constexpr const char* kGlobalReflection = "global_reflection";
constexpr const char* kObsoleteQuality = "quality_level";
// This keyword is inverted: enabling it turns the baked lights off.
constexpr const char* kDisableBake = "DISABLEBAKE_ON";
constexpr const char* kGlobalReflectionKeyword = "GLOBALREFLECTION_ON";
constexpr const char* kSceneResolution = "scene_resolution";
constexpr const char* kQualityChosen = "quality_chosen";

// The features a level brings, as SetQuality sets them, without an options component.
void ApplyFeatures(bool baked, bool reflection) {
  if (baked) {
    engine::ShaderGlobals::DisableKeyword(kDisableBake);
  } else {
    engine::ShaderGlobals::EnableKeyword(kDisableBake);
  }
  if (reflection) {
    engine::ShaderGlobals::EnableKeyword(kGlobalReflectionKeyword);
  } else {
    engine::ShaderGlobals::DisableKeyword(kGlobalReflectionKeyword);
  }
}

void ApplySceneResolution(bool automatic) {
  engine::Platform::dynamicResolution() = automatic;
  // Reset to full size in both modes, so switching the automatic scaling off gives 100 %.
  engine::Platform::fixedSceneScale() = 1.0F;
}

float Clamp01(float value) {
  // std::clamp would pass a NaN through, and AutoQualityLevel would then convert it to an int,
  // which is undefined.
  return std::isnan(value) ? 0.0F : std::clamp(value, 0.0F, 1.0F);
}

void ApplyBaked(bool enabled) {
  if (enabled) {
    engine::ShaderGlobals::DisableKeyword(kDisableBake);
  } else {
    engine::ShaderGlobals::EnableKeyword(kDisableBake);
  }
}

void ApplyReflection(bool enabled) {
  if (enabled) {
    engine::ShaderGlobals::EnableKeyword(kGlobalReflectionKeyword);
  } else {
    engine::ShaderGlobals::DisableKeyword(kGlobalReflectionKeyword);
  }
}

void ShowToggle(const engine::Ref<engine::Toggle>& toggle, bool on) {
  // Shown only: the toggles' listeners call back into these options, and the stored choice
  // must not be overwritten by the display.
  if (engine::Toggle* t = toggle.Get()) t->SetIsOn(on, false);
}
}  // namespace

int& GameOptions::targetFrameRate() {
  static int rate = 0;
  return rate;
}

void GameOptions::OnCreate() {
  engine::Prefs::DeleteKey(kObsoleteQuality);
  if (engine::Prefs::HasKey(kQuality)) {
    const int quality = engine::Prefs::GetInt(kQuality);
    // Both features are read before ApplyQuality runs, because it overwrites their preferences
    // with the level's defaults. Read afterwards, the player's separate choices would be lost.
    const int baked = engine::Prefs::GetInt(kBakedLights, 1);
    const int reflection = engine::Prefs::GetInt(kGlobalReflection, 1);
    ShowToggle(toggleReflections, reflection == 1);
    ShowToggle(toggleShadows, baked == 1);
    ApplyQuality(quality);
    // The stored feature choices win over the level's defaults; the toggles keep what the
    // level gave them.
    SetBakedShadows(baked == 1);
    SetGlobalReflection(reflection == 1);
    // Reached only when a level was already stored, so a launch that has to pick its first level
    // asks for no review.
    StartRoutine(RequestReview());
  } else {
    AutoQualitySet();
  }
  const bool automatic = engine::Prefs::GetInt(kSceneResolution, 1) == 1;
  ApplySceneResolution(automatic);
  ShowSceneResolution(automatic);
  // The refresh rate, unless the player capped the frames lower or higher; the sound, window
  // and key settings come back with the options too.
  GameSettings::ApplyStored();
}

void GameOptions::SetQuality(int quality) {
  // The mark is set here and not in ApplyQuality, which OnCreate and AutoQualitySet also use.
  // Setting it there would make an automatic level count as the player's choice and end the
  // stepping down.
  engine::Prefs::SetInt(kQualityChosen, 1);
  ApplyQuality(quality);
}

void GameOptions::ApplyQuality(int quality) {
  // A stored value outside the six levels (an edited or older prefs file) would index past
  // the renderer's levels; the nearest level is used and stored instead.
  const int level = std::clamp(quality, 0, kLevelCount - 1);
  engine::Platform::qualityLevel() = level;
  for (std::size_t i = 0; i < qualityButtons.size(); ++i) {
    if (engine::Button* button = qualityButtons[i].Get()) {
      // The button of the level in effect is disabled and the others enabled, which also shows the
      // current choice.
      button->interactable() = static_cast<int>(i) != level;
    }
  }
  engine::Prefs::SetInt(kQuality, level);
  // Levels 3 to 5 bring both features, 0 to 2 neither. The same threshold is repeated in
  // StoreQuality, ApplyStoredOptions and StepQualityDown, and has to change in all of them
  // together.
  const bool on = level > 2;
  SetBakedShadows(on);
  SetGlobalReflection(on);
  ShowToggle(toggleShadows, on);
  ShowToggle(toggleReflections, on);
}

void GameOptions::ApplyStored() {
  // Sound, window and key settings are applied even when no level is stored yet; only the level
  // and its features depend on the key checked next.
  GameSettings::ApplyStored();
  if (!engine::Prefs::HasKey(kQuality)) return;
  engine::Platform::qualityLevel() =
      std::clamp(engine::Prefs::GetInt(kQuality), 0, kLevelCount - 1);
  // Taken from their own keys instead of the level, so a feature the player switched separately
  // stays as chosen. A missing key counts as on.
  ApplyBaked(engine::Prefs::GetInt(kBakedLights, 1) == 1);
  ApplyReflection(engine::Prefs::GetInt(kGlobalReflection, 1) == 1);
}

// Writes preferences only; the platform keeps its present level until one of the apply methods
// runs. A request for 7 is stored as level 5 with both features on, one for 2 with both off.
void GameOptions::StoreQuality(int quality) {
  const int level = std::clamp(quality, 0, kLevelCount - 1);
  engine::Prefs::SetInt(kQuality, level);
  engine::Prefs::SetInt(kQualityChosen, 1);  // a level picked: the first drive's check keeps it
  engine::Prefs::SetInt(kBakedLights, level > 2 ? 1 : 0);
  engine::Prefs::SetInt(kGlobalReflection, level > 2 ? 1 : 0);
}

void GameOptions::SetBakedShadows(bool enabled) {
  ApplyBaked(enabled);
  engine::Prefs::SetInt(kBakedLights, enabled ? 1 : 0);
}

void GameOptions::SetGlobalReflection(bool enabled) {
  ApplyReflection(enabled);
  engine::Prefs::SetInt(kGlobalReflection, enabled ? 1 : 0);
}

int GameOptions::AutoQualityLevel(int systemMemoryMb, int processorCount, int graphicsMemoryMb,
                                  int graphicsShaderLevel) {
  // The quarter of the memory is taken in whole megabytes, as the level table was tuned with.
  const int memoryQuarter = systemMemoryMb / 4;
  // Each of the four scores is limited to 0..1, so a surplus in one cannot make up for a lack in
  // another. Full marks need 64000 MB of memory, 8 processors, 2048 MB of graphics memory and
  // shader level 50.
  const float memory = Clamp01(static_cast<float>(memoryQuarter) / 16000.0F);
  const float cores = Clamp01(static_cast<float>(processorCount) * 0.125F);
  const float graphics = Clamp01(static_cast<float>(graphicsMemoryMb) / 2048.0F);
  const float shaders = Clamp01(static_cast<float>(graphicsShaderLevel) / 50.0F);
  // The mean of the scores times 5, cut down to a whole level. For 8192 MB, 4 processors, 1024 MB
  // of graphics memory and shader level 50 the scores are 0.128, 0.5, 0.5 and 1, giving 2.66 and
  // so level 2. Level 5 needs full marks in all four.
  return static_cast<int>((memory + cores + graphics + shaders) * 0.25F * 5.0F);
}

void GameOptions::AutoQualitySet() {
  const engine::SystemInfo& info = engine::Platform::systemInfo();
  ApplyQuality(AutoQualityLevel(info.systemMemorySize, info.processorCount, info.graphicsMemorySize,
                                info.graphicsShaderLevel));
}

const char* GameOptions::SceneResolutionText(bool automatic) {
  return automatic ? "Resolução da cena: automática" : "Resolução da cena: 100 %";
}

void GameOptions::ShowSceneResolution(bool automatic) {
  if (engine::Text* label = sceneResolutionLabel.Get())
    label->text() = SceneResolutionText(automatic);
}

void GameOptions::SetSceneResolutionAuto(bool automatic) {
  engine::Prefs::SetInt(kSceneResolution, automatic ? 1 : 0);
  ApplySceneResolution(automatic);
  ShowSceneResolution(automatic);
}

void GameOptions::ToggleSceneResolution() {
  // A missing preference reads as automatic, so the first switch turns it off.
  SetSceneResolutionAuto(engine::Prefs::GetInt(kSceneResolution, 1) != 1);
}

void GameOptions::ApplyStoredOptions() {
  GameSettings::ApplyStored();
  ApplySceneResolution(engine::Prefs::GetInt(kSceneResolution, 1) == 1);
  // First launch without the menu: the level is worked out and stored, so the next start takes the
  // path below. The mark for a player's choice is left unset, which lets StepQualityDown lower
  // this level later.
  if (!engine::Prefs::HasKey(kQuality)) {
    const engine::SystemInfo& info = engine::Platform::systemInfo();
    const int level = AutoQualityLevel(info.systemMemorySize, info.processorCount,
                                       info.graphicsMemorySize, info.graphicsShaderLevel);
    engine::Platform::qualityLevel() = std::clamp(level, 0, kLevelCount - 1);
    engine::Prefs::SetInt(kQuality, engine::Platform::qualityLevel());
    const bool on = engine::Platform::qualityLevel() > 2;
    engine::Prefs::SetInt(kBakedLights, on ? 1 : 0);
    engine::Prefs::SetInt(kGlobalReflection, on ? 1 : 0);
    ApplyFeatures(on, on);
    return;
  }
  engine::Platform::qualityLevel() =
      std::clamp(engine::Prefs::GetInt(kQuality), 0, kLevelCount - 1);
  ApplyFeatures(engine::Prefs::GetInt(kBakedLights, 1) == 1,
                engine::Prefs::GetInt(kGlobalReflection, 1) == 1);
}

bool GameOptions::PlayerChoseQuality() {
  return engine::Prefs::GetInt(kQualityChosen, 0) == 1;
}

bool GameOptions::StepQualityDown() {
  const int level = engine::Platform::qualityLevel();
  // A false return tells AutoQualityCheck that no further step is possible, and it then ends for
  // good.
  if (level <= 0 || PlayerChoseQuality()) return false;
  const int lower = std::clamp(level - 1, 0, kLevelCount - 1);
  engine::Platform::qualityLevel() = lower;
  engine::Prefs::SetInt(kQuality, lower);
  // Going from 3 to 2 switches both features off; from 5 to 4 they are set on again, replacing a
  // separate choice made with the toggles.
  const bool on = lower > 2;
  engine::Prefs::SetInt(kBakedLights, on ? 1 : 0);
  engine::Prefs::SetInt(kGlobalReflection, on ? 1 : 0);
  ApplyFeatures(on, on);
  return true;
}

float GameOptions::GetScore(float value, float max) {
  // 0 / 0 is not a number and gives 0, while a positive value over 0 is infinite and gives 1.
  return Clamp01(value / max);
}

engine::Routine GameOptions::RequestReview() {
  if (!reviewClient_) reviewClient_ = services::ReviewService::Create();
  // Held by the routine across the wait, so the error and the result can still be read once the
  // request has finished.
  const std::shared_ptr<services::ReviewFlowRequest> request = reviewClient_->RequestReviewFlow();
  co_await request;
  // Only read: the review dialog itself is never launched.
  if (request->error().empty()) reviewInfo_ = request->result();
}

}  // namespace game
