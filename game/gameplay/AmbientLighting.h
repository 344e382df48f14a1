#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class ReflectionProbe;
class Texture;
}  // namespace engine

namespace game {

// Publishes the scene's reflection cube map to every shader as "_reflection".
class AmbientLighting : public engine::Component {
 public:
  std::shared_ptr<engine::Texture> reflection;  // the cube map used unless fromProbe
  engine::Ref<engine::ReflectionProbe> probe;
  bool fromProbe = false;  // take the probe's texture instead

  static constexpr const char* kReflectionProperty = "_reflection";

 protected:
  void Start() override;
};

}  // namespace game
