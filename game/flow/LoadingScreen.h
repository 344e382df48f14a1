#pragma once

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

// The cover between the menu and a gameplay scene. It fades in over the menu, carries itself
// into the gameplay scene while that loads with a progress bar, and fades out with the menu
// music; from gameplay it takes the player back to the menu and ends any pause.
// Sits on the root of the loading canvas so the whole canvas survives the scene change; the
// cover itself is a child that can be hidden without stopping this component's routines.
class LoadingScreen : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> loadingBackground;  // the full-screen cover
  engine::Ref<engine::Image> fill;                     // progress bar, fill 0..1
  engine::Ref<engine::Text> errorMessage;              // scene data; nothing writes it
  engine::Ref<engine::AudioSource> source;             // the menu music fading with the cover

  // Fades the cover in over 1 s, then keeps this object across the load of `mapName`.
  // While a load is under way a second request (a double tap on play) is ignored.
  void LoadGameplay(const std::string& mapName);
  // Loads "Menu" a frame later; once it is there this object is destroyed and time runs at
  // normal speed again. Throws engine::UnknownSceneError at once when the build has no
  // "Menu", so the caller can fall back before anything has changed.
  void LoadMenu();

  // The bar's fill for an engine load progress (0..0.9 until the scene activates).
  static float ProgressFill(float progress);

  static constexpr float kFadeInSeconds = 1.0F;
  static constexpr float kFadeOutSeconds = 1.2F;
  static constexpr const char* kMenuScene = "Menu";

 protected:
  void Start() override {}

 private:
  engine::Routine GameplayLoad(std::string mapName);
  engine::Routine MenuLoad();
  void OnGameplayLoaded();
  void OnMenuLoaded();

  bool loading_ = false;  // a scene load has been asked for and has not finished
};

}  // namespace game
