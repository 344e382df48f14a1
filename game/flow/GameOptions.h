#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "services/ReviewService.h"

namespace game {

// The menu's graphics options: picks a quality level on the first launch from the device,
// lets the player pick a level and switch baked shadows and global reflections, and keeps the
// choices in the preference store. From the second launch on it asks for a review flow.
class GameOptions : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Button>> qualityButtons;  // index = level
  engine::Ref<engine::Toggle> toggleReflections;
  engine::Ref<engine::Toggle> toggleShadows;
  // Shows "Resolução da cena: automática" or "Resolução da cena: 100 %"; may be empty.
  engine::Ref<engine::Text> sceneResolutionLabel;

  // The player's own choice of a level (the level buttons): from then on the game never
  // changes the level by itself. The creation step's restore and AutoQualitySet do not count.
  void SetQuality(int quality);
  void SetBakedShadows(bool enabled);
  void SetGlobalReflection(bool enabled);
  // The first-launch choice from memory, cores, graphics memory and shader level.
  void AutoQualitySet();
  // Dynamic resolution of the 3D scene on (automatic) or off (100 %), kept in the preference
  // "scene_resolution" (1 automatic, 0 100 %; missing = automatic).
  void SetSceneResolutionAuto(bool automatic);
  void ToggleSceneResolution();
  static const char* SceneResolutionText(bool automatic);

  // For a drive started without the menu: the stored level, features and scene resolution
  // applied to the platform, or on a first launch the automatic level (stored as
  // AutoQualitySet stores it).
  static void ApplyStoredOptions();
  // Whether the player picked a level with the buttons (preference "quality_chosen").
  static bool PlayerChoseQuality();
  // One level down, stored, with both features following the level as SetQuality sets them;
  // false at level 0 or when the player has chosen a level.
  static bool StepQualityDown();
  // Puts the stored level and feature choices into effect without the options screen and
  // without writing them: a scene started on its own (`--scene Gameplay`) looks as the player
  // chose. Nothing happens before the options have stored a level.
  static void ApplyStored();
  // Stores `quality` as the options' buttons do (the features follow the level, and it counts
  // as the player's choice), for a run that picks its level from the command line.
  static void StoreQuality(int quality);
  // clamp 0..1 of value / max (0 when that is not a number).
  static float GetScore(float value, float max);
  // The level AutoQualitySet picks for the device figures (memory and graphics memory in MB).
  static int AutoQualityLevel(int systemMemoryMb, int processorCount, int graphicsMemoryMb,
                              int graphicsShaderLevel);

  // The frame rate the game aims at: the screen's refresh rate once the options are created,
  // or the player's frame cap (GameSettings); the window's loop paces its frames with it;
  // 0 = not set.
  static int& targetFrameRate();
  // The review result read by the last finished request (tests look at it).
  const std::optional<services::ReviewInfo>& reviewInfo() const { return reviewInfo_; }

  static constexpr int kLevelCount = 6;

 protected:
  void OnCreate() override;

 private:
  engine::Routine RequestReview();

  void ApplyQuality(int quality);
  void ShowSceneResolution(bool automatic);

  std::unique_ptr<services::ReviewService> reviewClient_;  // created on first use
  std::optional<services::ReviewInfo> reviewInfo_;
};

}  // namespace game
