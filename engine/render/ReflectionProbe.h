#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class Texture;

// A cube map of the surroundings that reflective materials within its box use.
class ReflectionProbe : public Component {
 public:
  ReflectionProbe();
  ~ReflectionProbe() override;

  std::shared_ptr<Texture> texture;   // the cube map captured or assigned
  Vector3 size{10.0F, 10.0F, 10.0F};  // m, box of influence around the object
  float intensity = 1.0F;
};

}  // namespace engine
