#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace game {

class CarSync;

// The other players' cars as the driving interface shows them: a name tag over each car
// (its driver's login name) and a blip on the minimap, made when a car appears and gone
// with it.
class RemoteCarsView : public engine::Component {
 public:
  static constexpr float kTagHeight = 2.2F;      // m above the car's root
  static constexpr float kTagDistance = 160.0F;  // m; farther tags are hidden

  engine::Ref<engine::Transform> tagLayer;  // a full-screen rect of the HUD
  engine::Ref<engine::Transform> mapIcons;  // the minimap's icon layer
  engine::Prefab tagTemplate;               // a rect with a Text child
  engine::Prefab blipTemplate;              // a small rect

  // The other players' cars in the room now, in id order (main thread).
  static std::vector<CarSync*> RemoteCars();

 protected:
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  struct Shown {
    engine::Ref<engine::GameObject> tagObject;  // what goes with the car
    engine::Ref<engine::GameObject> blipObject;
    engine::Ref<engine::RectTransform> tag;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::RectTransform> blip;
  };
  Shown Make();
  void Place(const CarSync& car, Shown& shown) const;

  std::map<std::string, Shown> shown_;  // by object id
};

}  // namespace game
