/*
 * Runs two panels by tweening their alpha: the live score, and the result after a crash.
 * Activation fades the live panel in, timeout mode blinks it, and hiding or crashing fades it out.
 * A crash chains into the result through the fade's completion callback, and activation is refused
 * until the result has been started.
 */
#include "game/gameplay/ScoreUI.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector3.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace game {

void ScoreUI::ActivateScore() {
  if (activated || transitioning) return;
  if (engine::CanvasGroup* result = resultGroup.Get()) result->alpha() = 0.0F;
  if (engine::CanvasGroup* group = scoreGroup.Get()) {
    engine::Tweens::Fade(*this, *group, 1.0F, kFadeInSeconds);
  }
  activated = true;
}

void ScoreUI::TimeoutMode(bool enterTimeout) {
  if (!activated) return;
  engine::CanvasGroup* group = scoreGroup.Get();
  if (enterTimeout) {
    if (timeout_) return;
    timeout_ = true;
    if (group == nullptr) return;
    group->alpha() = 1.0F;
    engine::Tweens::Fade(*this, *group, 0.0F, kBlinkSeconds).Loops(-1, engine::LoopType::kYoyo);
    return;
  }
  if (!timeout_) return;
  if (group != nullptr) {
    engine::Tweens::Kill(group->gameObject());
    // Killing the blink can leave alpha anywhere between 0 and 1, so full opacity is restored.
    group->alpha() = 1.0F;
  }
  timeout_ = false;
}

void ScoreUI::HideScore() {
  // Has to run before activated is cleared: TimeoutMode returns early on an inactive panel, and
  // the endless blink would keep running.
  TimeoutMode(false);
  activated = false;
  if (engine::CanvasGroup* group = scoreGroup.Get()) {
    engine::Tweens::Fade(*this, *group, 0.0F, kFadeOutSeconds);
  }
}

void ScoreUI::CrashScore() {
  TimeoutMode(false);
  activated = false;
  transitioning = true;
  if (crashedScore && score) crashedScore->text() = score->text();
  if (engine::CanvasGroup* result = resultGroup.Get()) {
    result->transform().SetLocalScale(engine::Vector3::One() * 0.5F);
  }
  engine::CanvasGroup* group = scoreGroup.Get();
  // With no panel there is no fade to complete, so the result starts here; otherwise transitioning
  // would stay true and block ActivateScore.
  if (group == nullptr) {
    ShowResult();
    return;
  }
  engine::Tweens::Fade(*this, *group, 0.0F, kFadeOutSeconds).OnComplete([this] { ShowResult(); });
}

void ScoreUI::ShowResult() {
  if (engine::CanvasGroup* result = resultGroup.Get()) {
    engine::Tweens::Fade(*this, *result, 1.0F, kResultFadeInSeconds);
    engine::Tweens::Scale(*this, result->transform(), engine::Vector3::One(), kResultGrowSeconds)
        .Ease(engine::Ease::kInOutBack);
    engine::Tweens::Fade(*this, *result, 0.0F, kResultFadeOutSeconds).Delay(kResultShownSeconds);
  }
  // A new run may fade the score panel in while the result still shows; that hides the result.
  transitioning = false;
}

}  // namespace game
