#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace game {

// The profile panel: the logged-in user's name and id.
class Profile : public engine::Component {
 public:
  engine::Ref<engine::Text> name;
  engine::Ref<engine::Text> id;

  void Refresh();

 protected:
  void OnEnable() override { Refresh(); }
  void Start() override { Refresh(); }
};

}  // namespace game
