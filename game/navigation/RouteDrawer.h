#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Curve.h"

namespace engine {
class LineRenderer;
class Material;
}  // namespace engine

namespace game {

// The GPS route as a flat ribbon on the ground: owns a "LineRenderer" object on the route-line
// layer that lies in the world's XZ plane.
class RouteDrawer : public engine::Component {
 public:
  std::shared_ptr<engine::Material> materialLinha;  // the line's material
  float larguraLinha = 2.0F;                        // line width, m
  engine::Curve curva;                              // width over the line, built by Init
  engine::Ref<engine::LineRenderer> line;           // made by Init

  // The layer the world-space route line is drawn on.
  static constexpr int kRouteLineLayer = 8;

  void Init();
  void DesenharRota(const std::vector<engine::Vector3>& posicoes);
  void AtivarLinhas();
  void DesativarLinhas();

 protected:
  void Start() override;
};

}  // namespace game
