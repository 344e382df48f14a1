/*
 * Polls a box zone in LateUpdate and compares the result with `collided`, the state of the
 * previous poll, to act only when the zone becomes occupied or empty. Becoming occupied fills and
 * shows the button shared by the places; becoming empty clears its listeners and hides it. Clicks
 * on the enter and exit buttons both end in Enter, which informs BlipsBehaviour before raising
 * this place's own event.
 */
#include "game/navigation/BlipPoint.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/navigation/BlipInteractionButton.h"
#include "game/navigation/BlipsBehaviour.h"
#include "game/navigation/MinimapController.h"

namespace game {

void BlipPoint::Start() {
  // Without a BlipsBehaviour at this moment actionEnter keeps the value it already had.
  if (BlipsBehaviour* blips = BlipsBehaviour::instance()) actionEnter = blips->interactionButton;
  if (engine::Button* exit = actionExit.Get()) {
    exit->onClick().AddListener(*this, [this] { Enter(false); });
  }
  // Placed once: the icon stays where the zone was at start.
  if (MinimapController* minimap = MinimapController::instance()) {
    minimap->NewIcon(transform().position(), interactionIcon);
  }
}

void BlipPoint::LateUpdate() {
  const engine::Transform& box = transform();
  // Half the scale is passed, so a zone scaled to 6 along an axis reaches 3 to either side of its
  // centre.
  const std::vector<engine::Collider*> inside = engine::Physics::OverlapBox(
      box.position(), box.localScale() * 0.5F, box.rotation(), interactors);
  colliders.assign(inside.begin(), inside.end());
  BlipInteractionButton* shared = actionEnter.Get();
  // Acting only on the change matters: adding the listener on every frame would make one click
  // enter the place many times.
  if (!collided && !colliders.empty()) {
    if (shared != nullptr) {
      if (engine::Text* title = shared->title.Get()) title->text() = interactionTitle;
      if (interactionIcon) {
        if (engine::Image* icon = shared->icon.Get()) icon->sprite() = interactionIcon;
      }
      if (engine::Button* button = shared->button.Get()) {
        button->onClick().AddListener(*this, [this] { Enter(true); });
      }
      shared->gameObject().SetActive(true);
    }
    // Set even without a shared button, so the state keeps following the zone.
    collided = true;
  } else if (collided && colliders.empty()) {
    if (shared != nullptr) {
      // Every listener goes, also those other places added: the button is shared.
      if (engine::Button* button = shared->button.Get()) button->onClick().RemoveAllListeners();
      shared->gameObject().SetActive(false);
    }
    collided = false;
  }
}

void BlipPoint::Enter(bool enter) {
  if (BlipsBehaviour* blips = BlipsBehaviour::instance()) blips->Enter(enter);
  if (enter) {
    onEnter.Invoke();
  } else {
    onExit.Invoke();
  }
}

}  // namespace game
