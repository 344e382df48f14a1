/*
 * One coroutine handles the cars strictly in turn, so at most one of its models is in view, and
 * the frame waits separate building, saving and removal.
 */
#include "game/ui/CaptureDatabase.h"

#include <cstddef>

#include "engine/core/Objects.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace game {

void CaptureDatabase::Start() {
  StartRoutine(CaptureAll());
}

engine::Routine CaptureDatabase::CaptureAll() {
  // This copy keeps the catalog alive across the waits, so `car` stays valid even if `store` is
  // reassigned.
  const std::shared_ptr<const GameStoreScriptable> catalog = store;
  const std::size_t count = catalog ? catalog->cars.size() : 0;
  for (std::size_t i = 0; i < count; ++i) {
    const SellingCar& car = catalog->cars[i];
    co_await engine::EndOfFrame();
    const engine::Ref<engine::GameObject> model(
        engine::Instantiate(car.model, engine::Vector3::Zero(), engine::Quaternion::Identity()));
    for (int frame = 0; frame < 3; ++frame)
      co_await engine::EndOfFrame();
    if (WriteView(car.name)) ++written_;
    for (int frame = 0; frame < 2; ++frame)
      co_await engine::EndOfFrame();
    engine::Destroy(model);
    // Destruction takes effect only at the end of a frame; waiting keeps the old model out of the
    // next picture.
    for (int frame = 0; frame < 2; ++frame)
      co_await engine::EndOfFrame();
  }
  finished_ = true;
}

}  // namespace game
