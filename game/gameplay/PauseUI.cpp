/*
 * Runs pausing as tweens owned by the component: Pause eases the global time scale to 0 and then
 * fades the panel in, while UnPause goes the other way, panel first and time second. The tweens
 * are unscaled, since they must advance while the time scale is 0. Saving a replay and leaving for
 * the menu stand apart from them.
 */
#include "game/gameplay/PauseUI.h"

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/flow/LoadingScreen.h"
#include "game/replay/ReplayRecorder.h"

namespace game {

namespace {

void SetTimeScale(float scale) {
  engine::Time::timeScale() = scale;
}

ReplayRecorder* Recorder() {
  return engine::Engine::HasCurrent() ? engine::Engine::Current().FindModule<ReplayRecorder>()
                                      : nullptr;
}

}  // namespace

// A pause or resume cuts short the other one's tweens: a resume still easing the time scale up
// would otherwise run the game behind the panel, and a fade-out still running would hide it.
void PauseUI::Pause() {
  engine::Tweens::Kill(*this);
  // Cleared before the object is shown, so the panel does not flash at the opacity it last had.
  if (engine::CanvasGroup* panel = pause.Get()) panel->alpha() = 0.0F;
  gameObject().SetActive(true);
  if (engine::GameObject* button = saveReplay.Get()) {
    const ReplayRecorder* recorder = Recorder();
    button->SetActive(recorder != nullptr && recorder->recording());
  }
  if (engine::Text* status = replayStatus.Get()) status->text() = "";
  engine::Tweens::Value(*this, 1.0F, 0.0F, kStopSeconds, SetTimeScale).Unscaled();
  if (engine::GameObject* ui = gameplay.Get()) ui->SetActive(false);
  if (engine::CanvasGroup* panel = pause.Get()) {
    engine::Tweens::Fade(*this, *panel, 1.0F, kPanelFadeSeconds)
        .Delay(kPanelDelaySeconds)
        .Unscaled();
  }
}

void PauseUI::UnPause() {
  engine::Tweens::Kill(*this);
  // Runs once the panel has faded, or at once without a panel. With the fade, full speed is back
  // 0.5 + 1.0 = 1.5 s after the call.
  const auto resume = [this] {
    if (engine::GameObject* ui = gameplay.Get()) ui->SetActive(true);
    // Owned by this component, so it runs on after the panel's object is hidden.
    engine::Tweens::Value(*this, 0.0F, 1.0F, kResumeSeconds, SetTimeScale).Unscaled();
    gameObject().SetActive(false);
  };
  engine::CanvasGroup* panel = pause.Get();
  if (panel == nullptr) {
    resume();
    return;
  }
  engine::Tweens::Fade(*this, *panel, 0.0F, kPanelFadeSeconds).Unscaled().OnComplete(resume);
}

void PauseUI::SaveReplay() {
  ReplayRecorder* recorder = Recorder();
  // An empty path stands for failure, be it a missing recorder or a save that gave no file.
  const std::string path = recorder != nullptr ? recorder->SaveNow() : std::string();
  if (engine::Text* status = replayStatus.Get()) {
    // Shows the file name alone; in a path without a slash npos + 1 wraps to 0 and keeps the whole
    // text.
    status->text() = path.empty() ? "Não foi possível salvar o replay."
                                  : "Replay salvo: " + path.substr(path.find_last_of('/') + 1);
  }
}

void PauseUI::GoToMenu() {
  // A missing loading screen and an exception thrown by it both fall through to the direct load
  // below.
  try {
    if (auto* loading = engine::FindObjectOfType<LoadingScreen>()) {
      loading->LoadMenu();
      return;
    }
  } catch (const std::exception& error) {
    engine::Log::Exception(error);
  }
  engine::SceneManager::LoadScene(0);
  // The time scale is global and may still be 0 from the pause, which would leave the loaded scene
  // frozen.
  engine::Time::timeScale() = 1.0F;
}

}  // namespace game
