#pragma once

#include <memory>
#include <vector>

namespace engine {
class Material;
class Mesh;
}  // namespace engine

namespace game {

// One rim model of a wheel pack: its mesh and its materials in slot order.
struct WheelScheme {
  std::shared_ptr<engine::Mesh> mesh;
  std::vector<std::shared_ptr<engine::Material>> materials;
};

}  // namespace game
