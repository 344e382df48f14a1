#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"

namespace game {

// The menu's opening shot: the menu interface waits while the director object tilts to 15°,
// then appears.
class IntroductionAnim : public engine::Component {
 public:
  engine::Ease ease = engine::Ease::kOutQuad;
  float interval = 1.0F;  // seconds
  engine::Ref<engine::Transform> director;
  engine::Ref<engine::GameObject> ui;
  bool inactivateOnFinish = false;

  static constexpr float kTiltDegrees = 15.0F;

 protected:
  void Start() override;
};

}  // namespace game
