#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace game {

// The HUD's key help: the keyboard's text, with each "{action}" (a drive action's id, see
// engine::KeyBindings::ActionId) replaced by the player's first key for it, or the pad's text
// while the pad is the player's last input.
class KeyHelp : public engine::Component {
 public:
  engine::Ref<engine::Text> label;
  std::string keyboard;  // e.g. "{throttle}{steer_left}{brake}{steer_right}: dirigir"
  std::string pad;       // shown while the pad is in use

  // `text` with each "{action}" replaced by that action's first key in the current bindings;
  // braces that name no action are kept as written.
  static std::string Fill(const std::string& text);

 protected:
  void LateUpdate() override;

 private:
  std::string shown_;
};

}  // namespace game
