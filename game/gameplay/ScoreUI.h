#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
class GameObject;
class Text;
}  // namespace engine

namespace game {

// The live score panel and the result panel that shows a banked run for a few seconds.
class ScoreUI : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> scoreGroup;   // the live panel, faded by its alpha
  engine::Ref<engine::CanvasGroup> resultGroup;  // the result panel after a run
  engine::Ref<engine::GameObject> drift;         // shown while drifting
  engine::Ref<engine::GameObject> speed;         // shown while speeding
  engine::Ref<engine::Text> score;               // the live score
  engine::Ref<engine::Text> crashedScore;        // the banked score on the result panel
  bool activated = false;                        // the score panel is faded in
  bool transitioning = false;  // the result transition's first fade is still running

  static constexpr float kFadeInSeconds = 0.5F;
  static constexpr float kBlinkSeconds = 0.25F;
  static constexpr float kFadeOutSeconds = 0.25F;
  static constexpr float kResultFadeInSeconds = 0.4F;
  static constexpr float kResultGrowSeconds = 1.0F;
  static constexpr float kResultShownSeconds = 3.0F;
  static constexpr float kResultFadeOutSeconds = 0.5F;

  // Fades the score panel in, cutting short a result still on screen.
  void ActivateScore();
  // Starts or stops the blinking of the score panel (only while it is shown).
  void TimeoutMode(bool enterTimeout);
  // Hides the score panel, then shows the banked score on the result panel.
  void CrashScore();
  // Fades the live panel out with no result (a run that was lost).
  void HideScore();

  bool blinking() const { return timeout_; }

 private:
  void ShowResult();

  bool timeout_ = false;  // the score panel is blinking
};

}  // namespace game
