#pragma once

namespace game {

// Names of the car shaders, kept in one place for the material code.
class StaticSettings {
 public:
  static constexpr const char* carPaintShader = "Mavren/CarPainting";
  static constexpr const char* carWindowShader = "Mavren/CarGlass";
};

}  // namespace game
