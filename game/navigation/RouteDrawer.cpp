/*
 * Start runs Init, which creates a separate object with one line renderer and keeps a reference to
 * it in line. The other methods hand it points or switch it on and off through that reference, and
 * do nothing when it yields null.
 */
#include "game/navigation/RouteDrawer.h"

#include "engine/core/GameObject.h"
#include "engine/core/math/Quaternion.h"
#include "engine/render/LineRenderer.h"

namespace game {

void RouteDrawer::Start() {
  Init();
}

void RouteDrawer::Init() {
  engine::GameObject& holder = engine::GameObject::Create("LineRenderer");
  holder.layer() = kRouteLineLayer;
  // Lying flat: the strip is drawn in the object's XY plane, turned onto the ground.
  holder.transform().SetRotation(engine::Quaternion::Euler({90.0F, 0.0F, 0.0F}));
  // Both keys hold larguraLinha, so the width is constant from end to end; it is read once here.
  curva = engine::Curve({engine::CurveKey{0.0F, larguraLinha, 0.0F, 0.0F},
                         engine::CurveKey{1.0F, larguraLinha, 0.0F, 0.0F}});
  engine::LineRenderer& renderer = holder.AddComponent<engine::LineRenderer>();
  renderer.widthCurve = curva;
  renderer.SetSharedMaterial(materialLinha);
  renderer.numCornerVertices = 4;
  renderer.numCapVertices = 4;
  // The quarter turn above made the object's Z axis vertical, so facing along it keeps the ribbon
  // flat.
  renderer.alignment = engine::LineAlignment::kTransformZ;
  renderer.shadowCastingMode = engine::ShadowCastingMode::kOff;
  renderer.receiveShadows = false;
  line = engine::Ref<engine::LineRenderer>(renderer);
}

void RouteDrawer::DesenharRota(const std::vector<engine::Vector3>& posicoes) {
  if (engine::LineRenderer* renderer = line.Get()) renderer->SetPositions(posicoes);
}

void RouteDrawer::AtivarLinhas() {
  if (engine::LineRenderer* renderer = line.Get()) renderer->SetEnabled(true);
}

void RouteDrawer::DesativarLinhas() {
  if (engine::LineRenderer* renderer = line.Get()) renderer->SetEnabled(false);
}

}  // namespace game
