#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Sprite.h"

namespace engine {
class Button;
class Collider;
}  // namespace engine

namespace game {

class BlipInteractionButton;

// A place in the city the player can drive into (the car shop among them): a box zone (this
// object's position, scale and rotation) with an icon on the minimap. While something on the
// `interactors` layers is inside, the shared interaction button offers to enter the place;
// the place's own exit button leaves it.
class BlipPoint : public engine::Component {
 public:
  int interactors = 0;                             // layer mask of what counts as inside
  engine::Event<> onEnter;                         // raised on entering the place
  engine::Event<> onExit;                          // raised on leaving it
  std::string interactionTitle;                    // shown on the interaction button
  std::optional<engine::Sprite> interactionIcon;   // on the button and on the minimap
  engine::Ref<engine::Button> actionExit;          // the place's exit button
  engine::Ref<BlipInteractionButton> actionEnter;  // the shared button, taken at start
  engine::Ref<engine::Transform> point;  // where the place shows things (the store's stand)
  std::vector<engine::Ref<engine::Collider>> colliders;  // inside at the last check
  bool collided = false;  // something was inside at the last check (the button is offered)

  // Enters (true) or leaves (false) the place through the coordinator, then raises onEnter or
  // onExit.
  void Enter(bool enter);

 protected:
  void Start() override;
  // The box check, after every per-frame update so it sees where the car ended up.
  void LateUpdate() override;
};

}  // namespace game
