/*
 * Changes a wheel's look by giving the rim a mesh and materials from its pack and by writing
 * colour, reflection and shape weights to the renderers. Model remembers the clamped index and
 * then passes the stored colour to Color, since newly assigned materials do not have it yet.
 * Metalness has to be set after a model change to show on the new rim. Parts without a renderer
 * are skipped.
 */
#include "game/car/WheelConjunct.h"

#include <stdexcept>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/car/Utilities.h"
#include "game/car/WheelPacks.h"

namespace game {

namespace {

constexpr std::string_view kColorProperty = "_Color";
constexpr std::string_view kReflexProperty = "_Reflex";

// The renderer's own copy of its first material (made on first use); null without slots.
std::shared_ptr<engine::Material> FirstOwn(engine::SkinnedMeshRenderer* renderer) {
  return renderer != nullptr ? renderer->material() : nullptr;
}

bool HasShapeKey(const engine::SkinnedMeshRenderer& renderer) {
  return renderer.sharedMesh() && renderer.sharedMesh()->blendShapeCount() > 0;
}

}  // namespace

void WheelConjunct::Start() {
  for (engine::SkinnedMeshRenderer* part : {tire.Get(), rim.Get(), rimLOD1.Get()}) {
    if (part != nullptr) part->gameObject().SetActive(true);
  }
}

int WheelConjunct::Model(int model) {
  // Checked before anything changes, so a failed call keeps the old model and index.
  if (!pack || pack->wheels.empty()) {
    throw std::logic_error("Wheel " + gameObject().name + " has no rim models to choose from");
  }
  // With 4 models, 9 becomes 3 and -1 becomes 0. The index is stored even when there is no rim to
  // show it.
  model_ = Utilities::RangeClamp(static_cast<int>(pack->wheels.size()), model);
  if (engine::SkinnedMeshRenderer* target = rim.Get()) {
    const WheelScheme& scheme = pack->wheels[static_cast<std::size_t>(model_)];
    // Fresh empty slots first, so the old per-object copies go with them.
    target->sharedMaterials().assign(scheme.materials.size(), nullptr);
    // The mesh and its slot count both come from the scheme, which keeps them matched.
    target->sharedMesh() = scheme.mesh;
    for (std::size_t i = 0; i < scheme.materials.size(); ++i) {
      target->sharedMaterials()[i] = scheme.materials[i];
    }
  }
  Color(color);
  return model_;
}

void WheelConjunct::Color(engine::Color c) {
  // Stored first, so Model can apply it again later.
  color = c;
  for (engine::SkinnedMeshRenderer* part : {rim.Get(), rimLOD1.Get()}) {
    if (const std::shared_ptr<engine::Material> material = FirstOwn(part)) {
      material->SetColor(kColorProperty, c);
    }
  }
}

void WheelConjunct::Metalness(float m) {
  metalness = m;
  for (engine::SkinnedMeshRenderer* part : {rim.Get(), rimLOD1.Get()}) {
    if (const std::shared_ptr<engine::Material> material = FirstOwn(part)) {
      material->SetFloat(kReflexProperty, m);
    }
  }
}

void WheelConjunct::Resize(float size) {
  // Shape weights are percentages: a size of 0.35 gives 35.
  const float weight = size * 100.0F;
  if (tire && HasShapeKey(*tire)) tire->SetBlendShapeWeight(0, weight);
  if (rim && HasShapeKey(*rim)) rim->SetBlendShapeWeight(0, weight);
  // The low-detail rim is modelled with its key; one without it throws and is reported.
  if (rimLOD1) rimLOD1->SetBlendShapeWeight(0, weight);
}

}  // namespace game
