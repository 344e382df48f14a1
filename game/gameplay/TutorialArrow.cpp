/*
 * Pulses the arrow and, every frame, picks one of four diagonal rotations from the signs of its
 * local position. Only then does it take over the centre's local position, so a move made here
 * affects the rotation one frame later.
 */
#include "game/gameplay/TutorialArrow.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/math/Quaternion.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

namespace game {

void TutorialArrow::Start() {
  if (engine::RectTransform* arrow = rect.Get()) {
    engine::Tweens::Scale(*this, *arrow, engine::Vector3::One() * kPulseScale, kPulseSeconds)
        .Loops(-1, engine::LoopType::kYoyo);
  }
}

void TutorialArrow::Update() {
  engine::RectTransform* arrow = rect.Get();
  if (arrow == nullptr) return;
  // Judged from where the arrow stood before this frame's move.
  const engine::Vector3 local = arrow->localPosition();
  engine::Log::Info(fmt::format("({:.1f}, {:.1f}, {:.1f})", local.x, local.y, local.z));
  bottom = local.y < 0.0F;
  const bool right = local.x > 0.0F;
  // At (200, −80) the arrow is right and low, giving −135 degrees. Zero counts as left and upper,
  // so (0, 0) gives 45.
  if (right) {
    angles.z = bottom ? -135.0F : -45.0F;
  } else {
    angles.z = bottom ? 135.0F : 45.0F;
  }
  arrow->SetLocalRotation(engine::Quaternion::Euler(angles));
  if (const engine::RectTransform* target = center.Get()) {
    arrow->SetLocalPosition(target->localPosition());
  }
}

}  // namespace game
