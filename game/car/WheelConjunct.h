#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace game {

class WheelPacks;

// One visible wheel: tyre, rim and low-detail rim. Switches the rim model from its pack,
// colours the rims ("_Color"), sets their metalness ("_Reflex") and sizes all three through
// shape key 0.
class WheelConjunct : public engine::Component {
 public:
  std::shared_ptr<const WheelPacks> pack;            // the rim models it can take
  engine::Ref<engine::MeshRenderer> disco;           // brake disc (authoring reference)
  engine::Ref<engine::SkinnedMeshRenderer> tire;     // tyre
  engine::Ref<engine::SkinnedMeshRenderer> rim;      // full-detail rim: model, colour, size
  engine::Ref<engine::SkinnedMeshRenderer> rimLOD1;  // low-detail rim: keeps its model
  engine::Color color = engine::Color::White();      // current rim colour
  float metalness = 0.0F;                            // current rim metalness, 0..1

  // Switches the rim to model `model` of the pack, clamped to its models, and re-applies the
  // colour (not the metalness). Returns the index used. Throws std::logic_error without a pack
  // or with an empty one.
  int Model(int model);
  int model() const { return model_; }
  // Rim colour on the first (own) material of the rim and of the low-detail rim.
  void Color(engine::Color c);
  // Rim metalness on the same two materials.
  void Metalness(float m);
  // Shape key 0 of tyre, rim and low-detail rim to `size` × 100 percent (not clamped).
  void Resize(float size);

 protected:
  void Start() override;

 private:
  int model_ = 0;
};

}  // namespace game
