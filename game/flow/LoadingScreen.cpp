/*
 * Covers the screen while the gameplay or menu scene loads in the background. For gameplay the
 * cover fades in, a routine moves the bar, and the finished load fades the cover out together with
 * the music. For the menu the cover appears at once and this object is destroyed when the scene is
 * there. The loading_ flag lets one load run at a time; later requests are logged and dropped.
 */
#include "game/flow/LoadingScreen.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"

namespace game {

float LoadingScreen::ProgressFill(float progress) {
  // The engine stops at 0.9 until activation, so the bar is full when loading has finished.
  const float fraction = progress / 0.9F;
  if (std::isnan(fraction)) return 0.0F;
  return std::clamp(fraction, 0.0F, 1.0F);
}

void LoadingScreen::LoadGameplay(const std::string& mapName) {
  if (loading_) {
    engine::Log::Warning("LoadingScreen: already loading; \"" + mapName + "\" ignored");
    return;
  }
  engine::CanvasGroup& cover = *loadingBackground;
  // Set before the fade, not when the load starts, so a second call during the fade is refused
  // too.
  loading_ = true;
  cover.blocksRaycasts() = true;
  cover.gameObject().SetActive(true);
  engine::Tweens::Fade(*this, cover, 1.0F, kFadeInSeconds).OnComplete([this, mapName] {
    // The object has to outlive its own scene, because the routine and the fade-out still run on
    // it after the switch.
    engine::DontDestroyOnLoad(gameObject());
    StartRoutine(GameplayLoad(mapName));
  });
}

engine::Routine LoadingScreen::GameplayLoad(std::string mapName) {
  // An unknown name throws here: the routine ends with the error in the log, the cover stays.
  const std::shared_ptr<engine::SceneLoadOperation> operation =
      engine::SceneManager::LoadSceneAsync(mapName);
  // The listener holds a Ref instead of `this`, so a screen destroyed before the load completes is
  // simply skipped.
  const engine::Ref<LoadingScreen> self(this);
  operation->completed.AddUnownedListener([self](engine::SceneLoadOperation& /*done*/) {
    if (LoadingScreen* screen = self.Get()) screen->OnGameplayLoaded();
  });
  while (true) {
    if (operation->IsDone()) {
      co_await engine::EndOfFrame();
      co_return;
    }
    if (engine::Image* bar = fill.Get()) bar->SetFillAmount(ProgressFill(operation->Progress()));
    co_await engine::NextFrame();
  }
}

void LoadingScreen::OnGameplayLoaded() {
  loading_ = false;
  // A music source that went with the menu scene counts as none: the cover then stays up.
  engine::AudioSource* music = source.Get();
  if (music == nullptr) return;
  // One tween drives both: the music's volume falls to 0 and the cover's alpha takes the same
  // value at each step. Source and cover are looked up again each time, as either may disappear
  // during the fade.
  engine::Tweens::Value(*this, music->volume, 0.0F, kFadeOutSeconds, [this](float value) {
    if (engine::AudioSource* s = source.Get()) s->volume = value;
    if (engine::CanvasGroup* cover = loadingBackground.Get()) {
      cover->alpha() = value;
    }
  }).OnComplete([this] {
    if (engine::AudioSource* s = source.Get()) s->Pause();
    if (engine::CanvasGroup* cover = loadingBackground.Get()) {
      cover->blocksRaycasts() = false;
      cover->gameObject().SetActive(false);
    }
  });
}

void LoadingScreen::LoadMenu() {
  // Checked before anything changes, so a missing menu scene throws without leaving the cover up
  // or loading_ set.
  if (engine::SceneManager::BuildIndexOf(kMenuScene) < 0) {
    throw engine::UnknownSceneError(std::string("No scene named \"") + kMenuScene +
                                    "\" in the build");
  }
  if (loading_) {
    engine::Log::Warning("LoadingScreen: already loading; the menu is not loaded again");
    return;
  }
  loading_ = true;
  if (engine::CanvasGroup* cover = loadingBackground.Get()) cover->gameObject().SetActive(true);
  StartRoutine(MenuLoad());
}

engine::Routine LoadingScreen::MenuLoad() {
  // One frame passes with the cover active before the load begins.
  co_await engine::NextFrame();
  const std::shared_ptr<engine::SceneLoadOperation> operation =
      engine::SceneManager::LoadSceneAsync(kMenuScene);
  const engine::Ref<LoadingScreen> self(this);
  operation->completed.AddUnownedListener([self](engine::SceneLoadOperation& /*done*/) {
    if (LoadingScreen* screen = self.Get()) screen->OnMenuLoaded();
  });
}

void LoadingScreen::OnMenuLoaded() {
  // loading_ stays set, since this object is about to go.
  StopAllRoutines();
  // The menu scene brings a loading screen of its own.
  engine::Destroy(gameObject());
  // Time scale is global and outlives the scene; without this a paused drive would leave the menu
  // paused as well.
  engine::Time::timeScale() = 1.0F;
}

}  // namespace game
