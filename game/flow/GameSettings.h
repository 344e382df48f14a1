#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/DisplaySettings.h"
#include "engine/input/KeyBindings.h"
#include "engine/input/KeyCode.h"

namespace game {

// The player's sound, window and control settings: kept in the preference store, put into
// effect the moment they change and again when a run starts. Defaults are what the game did
// before there were settings: everything at full volume, a 1280 × 720 window with vsync,
// frames capped at the display's rate, and the keys of KeyBindings::Defaults.
//
// Preference keys: "volume_master", "volume_music", "volume_effects" (floats 0..1, missing 1);
// "window_mode" (0 window, 1 borderless, 2 fullscreen), "resolution" ("1280x720"), "vsync"
// (1/0), "frame_cap" (frames per second, 0 = the display's rate); "key_bindings"
// (KeyBindings::Serialize; an unreadable text falls back to the defaults, logged).
class GameSettings {
 public:
  enum class Volume { kMaster, kMusic, kEffects };

  static float GetVolume(Volume which);
  // Clamped to 0..1, stored, and heard at once (the audio module's gains).
  static void SetVolume(Volume which, float value);

  static engine::DisplaySettings Display();
  // Stored and handed to the window (DisplaySettings::Request); the frame cap also sets
  // GameOptions::targetFrameRate.
  static void SetDisplay(const engine::DisplaySettings& settings);

  static const engine::KeyBindings& Bindings() { return engine::KeyBindings::Current(); }
  // Gives `key` to `action`'s `slot` and stores the bindings; a refusal (a key another action
  // holds, a reserved one) comes back as the sentence to show, and nothing changes.
  static std::optional<std::string> Bind(engine::DriveAction action, int slot, engine::KeyCode key);
  static void ResetBindings();

  // Puts every stored setting into effect (the start of the menu or of a drive started on
  // its own). The window is asked to change only when the stored wish differs from the one
  // in effect, so a window the player resized keeps its size across scenes.
  static void ApplyStored();

  // The frame rate the game aims at: the cap, or the display's rate without one.
  static int FrameRateFor(const engine::DisplaySettings& settings, int displayRate);

  // Frames per second the window's loop lets through: the player's cap; without one the
  // display's rate, doubled while vsync paces (then only a guard against a driver that
  // ignores it).
  static double LoopFrameCap(bool vsyncActive);

  // What the panel offers.
  static const std::vector<std::pair<int, int>>& Resolutions();  // width, height
  static const std::vector<int>& FrameCaps();                    // 0 first: the display's rate

 private:
  static void ApplyVolumes();
};

}  // namespace game
