/*
 * Hides the menu object, tweens the director's local rotation, and shows the menu again from the
 * tween's completion.
 */
#include "game/ui/IntroductionAnim.h"

#include "engine/tween/Tweens.h"

namespace game {

void IntroductionAnim::Start() {
  if (engine::GameObject* menu = ui.Get()) menu->SetActive(false);
  engine::Transform& turned = *director;
  engine::Vector3 end = turned.localEulerAngles();
  // Only x is replaced, so the y and z angles stay as they were placed.
  end.x = kTiltDegrees;
  engine::Tweens::RotateLocal(*this, turned, end, interval).Ease(ease).OnComplete([this] {
    if (engine::GameObject* menu = ui.Get()) menu->SetActive(true);
    if (inactivateOnFinish) gameObject().SetActive(false);
  });
}

}  // namespace game
