#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/input/KeyCode.h"

namespace engine {

// What the player does at the wheel; each has two keys the player may change.
enum class DriveAction {
  kThrottle,
  kBrake,  // brakes, then reverses once stopped
  kSteerLeft,
  kSteerRight,
  kHandbrake,
  kBoost,
  kReset,  // puts the car back on its wheels
  kMap,
  kPause,
  kCount,  // number of actions, not an action
};

inline constexpr std::size_t kDriveActionCount = static_cast<std::size_t>(DriveAction::kCount);

// The keys of every drive action: a first key and an optional second one. A key serves one
// action only, so a press never means two things; the window's own hot keys (F2, F3, F11) are
// never given out.
class KeyBindings {
 public:
  static constexpr int kSlots = 2;

  // W/↑ throttle, S/↓ brake, A/← and D/→ steering, Space handbrake, Left Shift boost,
  // R reset, M map, Esc pause.
  static KeyBindings Defaults();
  // The bindings the game reads (the defaults until the settings load the player's).
  static KeyBindings& Current();

  KeyCode Get(DriveAction action, int slot) const;
  // Why `key` cannot go to `action`'s `slot`, in the player's words; nothing when it can.
  // kNone clears a second key; a first key cannot be cleared.
  std::optional<std::string> Check(DriveAction action, int slot, KeyCode key) const;
  // Binds after Check; returns its refusal (and changes nothing) when there is one.
  std::optional<std::string> Bind(DriveAction action, int slot, KeyCode key);
  // The action holding `key`, if any.
  std::optional<DriveAction> ActionOf(KeyCode key) const;

  // Through the current engine's input: one of the action's keys is held / went down.
  bool Held(DriveAction action) const;
  bool Down(DriveAction action) const;

  // "throttle=W,Up;brake=S,Down;…" (stable key ids, every action). Parse refuses a text with
  // an unknown action or key, a missing action, a first key left empty or a key used twice.
  std::string Serialize() const;
  static std::optional<KeyBindings> Parse(std::string_view text);

  // Shown to the player ("W", "↑", "Espaço"); "—" for kNone.
  static std::string KeyLabel(KeyCode key);
  static std::string_view ActionLabel(DriveAction action);  // Portuguese, for the panel
  static std::string_view ActionId(DriveAction action);     // stable, for the saved text
  static std::string_view KeyId(KeyCode key);               // stable; "" for kNone
  static KeyCode KeyFromId(std::string_view id);            // kNone when unknown
  // Keys the window keeps for itself.
  static bool Reserved(KeyCode key);

  bool operator==(const KeyBindings&) const = default;

 private:
  std::array<std::array<KeyCode, kSlots>, kDriveActionCount> keys_{};
};

}  // namespace engine
