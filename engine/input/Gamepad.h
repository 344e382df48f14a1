#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <string>

namespace engine {

// A game pad's buttons, by where they sit on a standard pad (A is the bottom face button).
enum class PadButton {
  kA,
  kB,
  kX,
  kY,
  kBack,
  kStart,
  kLeftStick,
  kRightStick,
  kLeftShoulder,
  kRightShoulder,
  kDpadUp,
  kDpadDown,
  kDpadLeft,
  kDpadRight,
  kCount,  // number of buttons, not a button
};

enum class PadAxis {
  kLeftX,         // −1 left … 1 right
  kLeftY,         // −1 down … 1 up
  kRightX,        // −1 left … 1 right
  kRightY,        // −1 down … 1 up
  kLeftTrigger,   // 0 released … 1 fully pulled
  kRightTrigger,  // 0 released … 1 fully pulled
  kCount,         // number of axes, not an axis
};

inline constexpr std::size_t kPadButtonCount = static_cast<std::size_t>(PadButton::kCount);
inline constexpr std::size_t kPadAxisCount = static_cast<std::size_t>(PadAxis::kCount);

// The pad in use as a backend reports it; the first pad plugged in is the one the game reads.
struct PadSample {
  bool connected = false;
  std::string name;                         // the pad's product name, for the log
  std::bitset<kPadButtonCount> buttons;     // held now
  std::bitset<kPadButtonCount> tapped;      // pressed and released since the last sample
  std::array<float, kPadAxisCount> axes{};  // dead zones not applied
  bool active = false;  // moved or pressed since the last sample (the HUD shows its buttons)
};

// Sticks read below this share of their travel count as centred.
inline constexpr float kPadStickDeadZone = 0.15F;

}  // namespace engine
