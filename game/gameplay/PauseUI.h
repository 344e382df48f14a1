#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Text;
}  // namespace engine

namespace game {

// The pause panel (the object carrying this component): eases the game to a standstill
// behind the panel, brings it back, or leaves for the menu. Its tweens run on real time.
class PauseUI : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> pause;    // the panel's group
  engine::Ref<engine::GameObject> gameplay;  // the driving interface, hidden while paused
  // "Salvar replay", shown while the drive is being recorded, and what saving it said.
  engine::Ref<engine::GameObject> saveReplay;
  engine::Ref<engine::Text> replayStatus;

  static constexpr float kStopSeconds = 0.5F;        // time scale 1 → 0
  static constexpr float kPanelDelaySeconds = 0.5F;  // before the panel fades in
  static constexpr float kPanelFadeSeconds = 0.5F;
  static constexpr float kResumeSeconds = 1.0F;  // time scale 0 → 1

  void Pause();
  void UnPause();
  // Back to the menu through the loading screen; without one, straight to scene 0.
  void GoToMenu();
  // Keeps the drive so far as a replay of its own, never rotated away.
  void SaveReplay();
};

}  // namespace game
