#pragma once

#include <memory>
#include <vector>

#include "content/cars/CarModel.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace engine {
class Material;
class Mesh;
}  // namespace engine

namespace game {
class MechanicParts;
class WheelPacks;
}  // namespace game

namespace content {

// Builds the game's car models from their data: the models of "Cars/CarModels", the tier
// catalog "Cars/MechanicParts" and the rim models of "Cars/WheelPack" (their source model is
// built from code and sorted into the pack by the pack's own AutoAssign). Every car built by
// one factory shares the catalog, the pack and the meshes.
class CarFactory {
 public:
  // Throws std::runtime_error when an asset is missing or does not fit (the load logs why).
  CarFactory();

  const std::vector<CarModel>& models() const { return models_; }
  const std::shared_ptr<game::MechanicParts>& mechanics() const { return mechanics_; }
  const std::shared_ptr<game::WheelPacks>& wheelPack() const { return pack_; }

  // Model `index` (clamped to the list) as a car ready to drive: body, windows, four wheels
  // with tyre, rim and low-detail rim, lights, box colliders for the shell and the cabin, a
  // "BodySensor" (a convex trigger mesh collider: what the police's line of sight finds on the
  // player layer), a CustomCarController, a DamageController, a WheelManager and a Customs with
  // the model's id and configured record. The root stands at ground level on its wheels.
  engine::GameObject& Build(int index, engine::Transform* parent = nullptr) const;

  // The layer of a car's body sensor until the target manager makes it the player's; no ray
  // or feeler mask of the game includes it.
  static constexpr int kSensorLayer = 2;

  static constexpr float kPackRadius = 0.35F;  // m, the wheel meshes' modelled radius
  static constexpr float kPackWidth = 0.24F;   // m

 private:
  struct Shared;
  std::vector<CarModel> models_;
  std::shared_ptr<game::MechanicParts> mechanics_;
  std::shared_ptr<game::WheelPacks> pack_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace content
