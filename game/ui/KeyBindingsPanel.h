#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/KeyBindings.h"
#include "engine/ui/Text.h"

namespace game {

// The key page of the options: two keys per drive action. Choosing a key button waits for the
// next key pressed and binds it (Esc cancels, Delete clears a second key); a key another
// action holds is refused with a sentence that names that action. "Padrão" brings back the
// default keys. Bindings are stored at once (GameSettings).
class KeyBindingsPanel : public engine::Component {
 public:
  // The caption of each key button, by action and slot.
  std::array<std::array<engine::Ref<engine::Text>, engine::KeyBindings::kSlots>,
             engine::kDriveActionCount>
      keyLabels;
  engine::Ref<engine::Text> message;  // the last refusal or confirmation
  engine::Color refusedColor{1.0F, 0.45F, 0.4F, 1.0F};
  engine::Color confirmedColor{0.97F, 0.97F, 0.97F, 1.0F};

  // Waits for the key for `action`'s `slot`.
  void StartCapture(engine::DriveAction action, int slot);
  void CancelCapture();
  bool capturing() const { return capture_.has_value(); }
  // Binds as a captured key would; false (with the refusal shown) when refused.
  bool Assign(engine::DriveAction action, int slot, engine::KeyCode key);
  void ResetToDefaults();
  void Refresh();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Capture {
    engine::DriveAction action;
    int slot;
  };
  void Say(const std::string& text, bool refused);

  std::optional<Capture> capture_;
};

}  // namespace game
