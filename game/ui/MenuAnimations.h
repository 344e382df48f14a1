#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ui/AnimatedPanel.h"

namespace game {

// Switches between the menu's full-screen panels, remembers the previous one for a back action
// and keeps the header in step with the current panel's keepHeader.
class MenuAnimations : public engine::Component {
 public:
  std::vector<engine::Ref<AnimatedPanel>> panels;
  engine::Ref<AnimatedPanel> header;  // may be empty
  engine::Ref<AnimatedPanel> currentPanel;
  engine::Ref<AnimatedPanel> previousPanel;

  void TogglePanel(int index);
  void GoBack();

 protected:
  void OnEnable() override;

 private:
  void FollowHeader(AnimatedPanel& panel);
};

}  // namespace game
