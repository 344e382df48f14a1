/*
 * Rebinds the driving keys, one cell of the action-by-slot grid at a time. StartCapture records
 * the waiting cell in capture_, Update polls for the next key pressed, and Assign hands it to
 * GameSettings, which may refuse with a message for the player. Refresh redraws the labels from
 * both the bindings and capture_, so it has to run after either changes.
 */
#include "game/ui/KeyBindingsPanel.h"

#include <cstddef>

#include "engine/input/Input.h"
#include "game/flow/GameSettings.h"

namespace game {

void KeyBindingsPanel::OnEnable() {
  capture_.reset();
  Say("Escolha uma tecla para mudá-la", false);
  Refresh();
}

void KeyBindingsPanel::OnDisable() {
  capture_.reset();
}

void KeyBindingsPanel::StartCapture(engine::DriveAction action, int slot) {
  if (static_cast<std::size_t>(action) >= engine::kDriveActionCount || slot < 0 ||
      slot >= engine::KeyBindings::kSlots) {
    return;
  }
  capture_ = Capture{action, slot};
  Refresh();
  const std::string name(engine::KeyBindings::ActionLabel(action));
  Say("Pressione a tecla para " + name + " (Esc cancela" + (slot > 0 ? ", Delete limpa)" : ")"),
      false);
}

void KeyBindingsPanel::CancelCapture() {
  if (!capture_) return;
  capture_.reset();
  Refresh();
  Say("Nada mudou", false);
}

bool KeyBindingsPanel::Assign(engine::DriveAction action, int slot, engine::KeyCode key) {
  if (std::optional<std::string> refusal = GameSettings::Bind(action, slot, key)) {
    Refresh();
    Say(*refusal, true);
    return false;
  }
  Refresh();
  Say(std::string(engine::KeyBindings::ActionLabel(action)) + ": " +
          engine::KeyBindings::KeyLabel(key),
      false);
  return true;
}

void KeyBindingsPanel::ResetToDefaults() {
  capture_.reset();
  GameSettings::ResetBindings();
  Refresh();
  Say("Teclas padrão de volta", false);
}

void KeyBindingsPanel::Update() {
  if (!capture_) return;
  using engine::KeyCode;
  for (std::size_t k = 1; k < engine::kKeyCodeCount; ++k) {
    const auto key = static_cast<KeyCode>(k);
    if (!engine::Input::GetKeyDown(key)) continue;
    const Capture capture = *capture_;
    if (key == KeyCode::kEscape) {
      CancelCapture();
      return;
    }
    // Cleared before Assign because its Refresh would otherwise still draw the waiting mark in
    // this cell. The copy keeps the action and slot for the call and for a refusal.
    capture_.reset();
    // Delete clears only the slots after the first; on slot 0 it goes to Assign like any other
    // key.
    const bool clear = key == KeyCode::kDelete && capture.slot > 0;
    // A refused key leaves the wait on, so the player can try another at once.
    if (!Assign(capture.action, capture.slot, clear ? KeyCode::kNone : key)) {
      capture_ = capture;
      // Puts the waiting mark back. The refusal text stays on screen, since Refresh doesn't touch
      // the message.
      Refresh();
    }
    // One key is handled per frame: of several pressed together, the lowest key code wins.
    return;
  }
}

void KeyBindingsPanel::Refresh() {
  const engine::KeyBindings& keys = GameSettings::Bindings();
  for (std::size_t a = 0; a < engine::kDriveActionCount; ++a) {
    for (int slot = 0; slot < engine::KeyBindings::kSlots; ++slot) {
      engine::Text* label = keyLabels[a][static_cast<std::size_t>(slot)].Get();
      if (label == nullptr) continue;
      const auto action = static_cast<engine::DriveAction>(a);
      const bool waiting = capture_ && capture_->action == action && capture_->slot == slot;
      label->text() = waiting ? "…" : engine::KeyBindings::KeyLabel(keys.Get(action, slot));
    }
  }
}

void KeyBindingsPanel::Say(const std::string& text, bool refused) {
  if (engine::Text* label = message.Get()) {
    label->text() = text;
    label->color() = refused ? refusedColor : confirmedColor;
  }
}

}  // namespace game
