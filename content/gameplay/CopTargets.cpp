/*
 * Hands a new player car to the base class, then points the listed police drivers at its rigid
 * body.
 */
#include "content/gameplay/CopTargets.h"

#include "engine/physics/Rigidbody.h"
#include "game/gameplay/CopAiControl.h"
#include "kit/VehicleController.h"

namespace content {

bool CopTargets::Initialize(engine::Ref<kit::VehicleController> target) {
  const bool isCar = PlayerInitializer::Initialize(target);
  // A null target gives the drivers a null body.
  engine::Rigidbody* body = target ? target->rigidbody() : nullptr;
  for (const engine::Ref<game::CopAiControl>& driver : police) {
    if (game::CopAiControl* cop = driver.Get()) cop->TargetRB.Reset(body);
  }
  return isCar;
}

}  // namespace content
