/*
 * Turns a point on the map into a GPS destination. Screen points become picture-local, then world
 * positions; Choose snaps one to a graph node, moves its own object there and passes that object
 * to the GPS as the target. CurrentName later compares the GPS target with this object to decide
 * whether the stored name applies.
 */
#include "game/navigation/GpsDestination.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/TargetManager.h"
#include "kit/VehicleController.h"

namespace game {

bool GpsDestination::Choose(engine::Vector3 world, const std::string& title) {
  GPS* finder = gps.Get();
  const TargetManager* targets = TargetManager::instance();
  kit::VehicleController* car = targets != nullptr ? targets->target.Get() : nullptr;
  if (finder == nullptr || car == nullptr || finder->pontos.empty()) return false;
  const engine::Vector3 node = finder->FindNearestPoint(world).posicao;
  // Keep the last choice if the new one cannot be reached (the GPS keeps its route then too).
  const engine::Vector3 before = transform().position();
  const engine::Ref<engine::Transform> previous = finder->destinoT;
  // The move must come before LigarGPS, which receives this object as the destination and would
  // otherwise be given its old position.
  transform().SetPosition(node);
  finder->LigarGPS(engine::Ref<engine::GameObject>(car->gameObject()),
                   engine::Ref<engine::GameObject>(gameObject()));
  if (!finder->gpsAtivado || finder->destinoT.Get() != &transform()) {
    transform().SetPosition(before);
    finder->destinoT = previous;
    return false;
  }
  // A given title wins; otherwise nameAt is asked about the snapped node, not the tapped point.
  name = !title.empty() ? title : nameAt ? nameAt(node) : std::string();
  for (const engine::Ref<MinimapNodes>& map : maps) {
    if (MinimapNodes* nodes = map.Get()) nodes->PlaceMarker();
  }
  return true;
}

std::string GpsDestination::CurrentName() const {
  const GPS* finder = gps.Get();
  if (finder == nullptr || !finder->gpsAtivado) return {};
  const engine::Transform* heading = finder->destinoT.Get();
  if (heading == nullptr) return {};
  if (heading == &transform()) return name;
  return nameAt ? nameAt(heading->position()) : std::string();
}

std::optional<engine::Vector3> GpsDestination::MapPointToWorld(engine::Vector2 local, float side,
                                                               float halfExtent) {
  const float half = side * 0.5F;
  // Written as a negated test so that NaN coordinates are rejected too; the check on half also
  // keeps the divisions below from dividing by zero.
  if (!(std::abs(local.x) <= half && std::abs(local.y) <= half) || half <= 0.0F) return {};
  // With side 512 and halfExtent 1024, local (128, -64) gives x 512 and z -256.
  return engine::Vector3{local.x / half * halfExtent, 0.0F, local.y / half * halfExtent};
}

std::optional<engine::Vector3> GpsDestination::ScreenPointToWorld(const engine::RectTransform& map,
                                                                  engine::Vector2 screenPoint,
                                                                  float halfExtent) {
  const std::optional<engine::Vector2> local = map.ScreenPointToLocal(screenPoint);
  if (!local) return {};
  // Relative to the picture's centre, whatever its pivot.
  const engine::UiRect rect = map.rect();
  return MapPointToWorld(*local - rect.center(), rect.width, halfExtent);
}

}  // namespace game
