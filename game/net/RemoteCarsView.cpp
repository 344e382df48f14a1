/*
 * Keeps one tag and one blip per remote car in step with the room's object registry. Each
 * LateUpdate lists the cars present, makes records for new ids, places them all, then destroys
 * what belongs to ids no longer listed. The records in `shown_` carry the UI objects from frame to
 * frame.
 */
#include "game/net/RemoteCarsView.h"

#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/navigation/MinimapController.h"
#include "game/net/CarSync.h"
#include "game/net/ClientServer.h"

namespace game {

std::vector<CarSync*> RemoteCarsView::RemoteCars() {
  std::vector<CarSync*> cars;
  const ClientServer* client = ClientServer::instance;
  if (client == nullptr) return cars;
  for (const std::string& id : client->serverObjects.Ids()) {
    // The registry lock is released between Ids and Find, so an id may be gone by now;
    // dynamic_cast turns that null, or an object of another kind, into null.
    auto* car = dynamic_cast<CarSync*>(client->serverObjects.Find(id));
    if (car != nullptr && !car->isLocal()) cars.push_back(car);
  }
  return cars;
}

RemoteCarsView::Shown RemoteCarsView::Make() {
  Shown shown;
  // Tag and blip are built independently: a missing layer or template leaves those references
  // empty, and Place skips that half.
  if (engine::Transform* layer = tagLayer.Get(); layer != nullptr && tagTemplate) {
    engine::GameObject& tag = engine::Instantiate(tagTemplate, layer);
    shown.tagObject = engine::Ref<engine::GameObject>(tag);
    shown.tag =
        engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(&tag.transform()));
    if (auto* text = tag.GetComponentInChildren<engine::Text>())
      shown.label = engine::Ref<engine::Text>(*text);
  }
  if (engine::Transform* icons = mapIcons.Get(); icons != nullptr && blipTemplate) {
    engine::GameObject& blip = engine::Instantiate(blipTemplate, icons);
    shown.blipObject = engine::Ref<engine::GameObject>(blip);
    shown.blip =
        engine::Ref<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(&blip.transform()));
  }
  return shown;
}

void RemoteCarsView::Place(const CarSync& car, Shown& shown) const {
  const engine::Vector3 at = car.transform().position();
  if (engine::RectTransform* blip = shown.blip.Get()) {
    blip->gameObject().SetActive(car.seen());
    if (const MinimapController* minimap = MinimapController::instance())
      minimap->WorldToMinimapIcon(*blip, at, false);
  }
  engine::RectTransform* tag = shown.tag.Get();
  // The blip is already placed, so a car without a tag still shows on the minimap.
  if (tag == nullptr) return;
  if (engine::Text* label = shown.label.Get()) label->text() = car.loginName;
  const engine::Camera* camera = engine::Camera::main();
  const engine::Vector3 view =
      camera != nullptr ? camera->WorldToViewportPoint(at + engine::Vector3{0.0F, kTagHeight, 0.0F})
                        : engine::Vector3{};
  // Behind the camera or far off, a tag would float in the wrong place or clutter the view.
  const bool visible = car.seen() && camera != nullptr && view.z > 0.0F && view.z < kTagDistance;
  // Without a camera `view` is a zero vector, and `visible` is false before its depth matters.
  tag->gameObject().SetActive(visible);
  if (!visible) return;
  // Viewport coordinates serve directly as anchors: (0.5, 0.5) puts the tag at the middle of the
  // layer whatever the resolution. Both anchors share one point, so the zero offset keeps the tag
  // on it.
  tag->SetAnchors({view.x, view.y}, {view.x, view.y});
  tag->SetAnchoredPosition({0.0F, 0.0F});
}

void RemoteCarsView::LateUpdate() {
  std::set<std::string> present;
  for (CarSync* car : RemoteCars()) {
    present.insert(car->id);
    auto found = shown_.find(car->id);
    // Make runs once per id; even a record with empty references is stored, so nothing is
    // instantiated again on later frames.
    if (found == shown_.end()) found = shown_.emplace(car->id, Make()).first;
    Place(*car, found->second);
  }
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (present.count(it->first) != 0U) {
      ++it;
      continue;
    }
    if (engine::GameObject* tag = it->second.tagObject.Get()) engine::Destroy(*tag);
    if (engine::GameObject* blip = it->second.blipObject.Get()) engine::Destroy(*blip);
    // Erasing invalidates the iterator, so the loop goes on from the one erase returns; the other
    // branch advances by itself.
    it = shown_.erase(it);
  }
}

void RemoteCarsView::OnDestroy() {
  shown_.clear();
}

}  // namespace game
