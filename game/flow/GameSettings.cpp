/*
 * Reads and writes the player's sound, window and key settings in the preference store and passes
 * them to the audio module, the window and the current key bindings. Setters store a value and put
 * it into effect at once; ApplyStored does the same from the store when a menu or drive starts.
 * Stored values are checked on reading as well as on writing, since the preferences may hold
 * something out of range. The resulting frame rate goes into GameOptions::targetFrameRate, which
 * LoopFrameCap reads back.
 */
#include "game/flow/GameSettings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "game/flow/GameOptions.h"

namespace game {

namespace {

constexpr const char* kMasterVolume = "volume_master";
constexpr const char* kMusicVolume = "volume_music";
constexpr const char* kEffectsVolume = "volume_effects";
constexpr const char* kWindowMode = "window_mode";
constexpr const char* kResolution = "resolution";
constexpr const char* kVsync = "vsync";
constexpr const char* kFrameCap = "frame_cap";
constexpr const char* kKeyBindings = "key_bindings";

const char* VolumeKey(GameSettings::Volume which) {
  switch (which) {
    case GameSettings::Volume::kMusic:
      return kMusicVolume;
    case GameSettings::Volume::kEffects:
      return kEffectsVolume;
    case GameSettings::Volume::kMaster:
    // A value outside the enum falls back to the master volume's key.
    default:
      return kMasterVolume;
  }
}

float Clamp01(float value) {
  // Anything not finite becomes full volume here, unlike the helper of the same name in
  // GameOptions.cpp, which turns NaN into 0.
  return std::isfinite(value) ? std::clamp(value, 0.0F, 1.0F) : 1.0F;
}

// "1280x720"; false for anything else.
bool ParseResolution(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto number = [](std::string_view part, int& out) {
    const auto* end = part.data() + part.size();
    const auto [ptr, ec] = std::from_chars(part.data(), end, out);
    // The number has to fill its whole part, so "1280x720p" and "1280 x720" are both refused.
    return ec == std::errc() && ptr == end;
  };
  // Parsed into locals first: on failure the caller's width and height stay untouched, which
  // Display relies on to keep its defaults.
  int w = 0;
  int h = 0;
  if (!number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) return false;
  if (w < 320 || h < 240 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

void LoadBindings() {
  if (!engine::Prefs::HasKey(kKeyBindings)) {
    engine::KeyBindings::Current() = engine::KeyBindings::Defaults();
    return;
  }
  const std::string text = engine::Prefs::GetString(kKeyBindings);
  if (std::optional<engine::KeyBindings> parsed = engine::KeyBindings::Parse(text)) {
    engine::KeyBindings::Current() = *parsed;
  } else {
    engine::Log::Warning("The saved key bindings could not be read; the default keys are used");
    engine::KeyBindings::Current() = engine::KeyBindings::Defaults();
  }
}

}  // namespace

float GameSettings::GetVolume(Volume which) {
  return Clamp01(engine::Prefs::GetFloat(VolumeKey(which), 1.0F));
}

void GameSettings::SetVolume(Volume which, float value) {
  engine::Prefs::SetFloat(VolumeKey(which), Clamp01(value));
  ApplyVolumes();
}

void GameSettings::ApplyVolumes() {
  // Without a running engine there is no audio module to set; the stored volumes are then picked
  // up by a later ApplyStored.
  if (!engine::Engine::HasCurrent()) return;
  engine::AudioModule& audio = engine::Engine::Current().Module<engine::AudioModule>();
  audio.listenerVolume() = GetVolume(Volume::kMaster);
  audio.groupVolume(engine::AudioGroup::kMusic) = GetVolume(Volume::kMusic);
  audio.groupVolume(engine::AudioGroup::kEffects) = GetVolume(Volume::kEffects);
}

engine::DisplaySettings GameSettings::Display() {
  engine::DisplaySettings settings;
  const int mode = engine::Prefs::GetInt(kWindowMode, 0);
  // An unknown mode is skipped and leaves the default of DisplaySettings; casting it would give a
  // value outside the enum.
  if (mode >= 0 && mode <= 2) settings.mode = static_cast<engine::WindowMode>(mode);
  // The result is ignored on purpose: a missing or unreadable size leaves the default width and
  // height in place.
  ParseResolution(engine::Prefs::GetString(kResolution, ""), settings.width, settings.height);
  settings.vsync = engine::Prefs::GetInt(kVsync, 1) != 0;
  const int cap = engine::Prefs::GetInt(kFrameCap, 0);
  const std::vector<int>& caps = FrameCaps();
  // A cap that is not on the offered list, such as 75, is dropped and the default stays.
  if (std::find(caps.begin(), caps.end(), cap) != caps.end()) settings.frameCap = cap;
  return settings;
}

void GameSettings::SetDisplay(const engine::DisplaySettings& settings) {
  engine::DisplaySettings stored = settings;
  // Formatting the size and parsing it again applies the same limits Display uses when reading. A
  // size of 200 x 100 fails the check and is stored as 1280 x 720.
  if (!ParseResolution(std::to_string(settings.width) + "x" + std::to_string(settings.height),
                       stored.width, stored.height)) {
    stored.width = 1280;
    stored.height = 720;
  }
  const std::vector<int>& caps = FrameCaps();
  if (std::find(caps.begin(), caps.end(), stored.frameCap) == caps.end()) stored.frameCap = 0;
  engine::Prefs::SetInt(kWindowMode, static_cast<int>(stored.mode));
  engine::Prefs::SetString(kResolution,
                           std::to_string(stored.width) + "x" + std::to_string(stored.height));
  engine::Prefs::SetInt(kVsync, stored.vsync ? 1 : 0);
  engine::Prefs::SetInt(kFrameCap, stored.frameCap);
  // The corrected copy is requested, not the caller's settings, so the window and the store agree.
  engine::DisplaySettings::Request(stored);
  GameOptions::targetFrameRate() = FrameRateFor(stored, engine::Platform::screen().refreshRate);
}

int GameSettings::FrameRateFor(const engine::DisplaySettings& settings, int displayRate) {
  return settings.frameCap > 0 ? settings.frameCap : displayRate;
}

double GameSettings::LoopFrameCap(bool vsyncActive) {
  const int display =
      engine::Platform::screen().refreshRate > 0 ? engine::Platform::screen().refreshRate : 60;
  const int target = GameOptions::targetFrameRate() > 0 ? GameOptions::targetFrameRate() : display;
  // At 60 Hz with vsync active, no cap gives 120 and a cap of 30 gives 30. Doubling leaves the
  // pacing to vsync; a limit equal to the display's rate would compete with it.
  const bool capped = engine::DisplaySettings::Current().frameCap > 0;
  return vsyncActive && !capped ? 2.0 * target : static_cast<double>(target);
}

std::optional<std::string> GameSettings::Bind(engine::DriveAction action, int slot,
                                              engine::KeyCode key) {
  if (std::optional<std::string> refusal = engine::KeyBindings::Current().Bind(action, slot, key)) {
    return refusal;
  }
  // Stored only after the bindings have accepted the key, so a refused one leaves the preference
  // as it was.
  engine::Prefs::SetString(kKeyBindings, engine::KeyBindings::Current().Serialize());
  return std::nullopt;
}

void GameSettings::ResetBindings() {
  engine::KeyBindings::Current() = engine::KeyBindings::Defaults();
  // With the key gone, LoadBindings takes the defaults at the next start.
  engine::Prefs::DeleteKey(kKeyBindings);
}

void GameSettings::ApplyStored() {
  ApplyVolumes();
  LoadBindings();
  const engine::DisplaySettings display = Display();
  if (!(display == engine::DisplaySettings::Current())) engine::DisplaySettings::Request(display);
  // Set even when no window change is requested, because the target starts at 0 in each run.
  GameOptions::targetFrameRate() = FrameRateFor(display, engine::Platform::screen().refreshRate);
}

// Suggestions only: Display and SetDisplay accept any size within the limits of ParseResolution.
const std::vector<std::pair<int, int>>& GameSettings::Resolutions() {
  static const std::vector<std::pair<int, int>> list = {{1280, 720},  {1366, 768},  {1600, 900},
                                                        {1920, 1080}, {2560, 1440}, {3840, 2160}};
  return list;
}

// Also the list of valid caps: Display and SetDisplay turn down a value that is missing here, so
// removing an entry discards that stored choice.
const std::vector<int>& GameSettings::FrameCaps() {
  static const std::vector<int> list = {0, 30, 60, 120, 144, 240};
  return list;
}

}  // namespace game
