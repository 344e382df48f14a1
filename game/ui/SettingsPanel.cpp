/*
 * Turns presses on the options page into stored settings and stored settings into captions. Each
 * change reads the current value from GameSettings, steps it, writes it back and ends in Refresh,
 * which reads everything again. The panel holds no copy of the settings, so the captions show what
 * GameSettings returns rather than what was asked for, and a refresh on enable picks up changes
 * made while the page was hidden.
 */
#include "game/ui/SettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace game {

namespace {

// A label that is not set is skipped, so a page may leave some out.
void Show(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* t = label.Get()) t->text() = text;
}

}  // namespace

void SettingsPanel::OnEnable() {
  Refresh();
}

void SettingsPanel::StepVolume(GameSettings::Volume which, int steps) {
  // Whole tens, so ten presses down always reach silence exactly.
  const float tenths = std::round(GameSettings::GetVolume(which) / kVolumeStep);
  // Clamped while still in tenths: a stored 0.98 rounds to 10, and one step down gives 9, stored
  // as 0.9. Steps beyond either end stop at 0 or 10.
  GameSettings::SetVolume(
      which, std::clamp(tenths + static_cast<float>(steps), 0.0F, 10.0F) * kVolumeStep);
  Refresh();
}

void SettingsPanel::CycleWindowMode() {
  engine::DisplaySettings display = GameSettings::Display();
  // The 3 must match the number of window modes, with values running from 0; after 2 comes (2 + 1)
  // % 3 = 0.
  display.mode = static_cast<engine::WindowMode>((static_cast<int>(display.mode) + 1) % 3);
  GameSettings::SetDisplay(display);
  Refresh();
}

void SettingsPanel::CycleResolution() {
  engine::DisplaySettings display = GameSettings::Display();
  const auto& list = GameSettings::Resolutions();
  // Width and height are matched as a pair, so a listed width with another height counts as not
  // found. The list must hold at least one entry, since `next` is used as an index unchecked.
  const auto it = std::find(list.begin(), list.end(), std::pair{display.width, display.height});
  // A size not in the list (a hand-edited one) goes back to the first.
  const std::size_t next =
      it == list.end() ? 0 : (static_cast<std::size_t>(it - list.begin()) + 1) % list.size();
  display.width = list[next].first;
  display.height = list[next].second;
  GameSettings::SetDisplay(display);
  Refresh();
}

void SettingsPanel::ToggleVsync() {
  engine::DisplaySettings display = GameSettings::Display();
  display.vsync = !display.vsync;
  GameSettings::SetDisplay(display);
  Refresh();
}

void SettingsPanel::CycleFrameCap() {
  engine::DisplaySettings display = GameSettings::Display();
  const std::vector<int>& caps = GameSettings::FrameCaps();
  const auto it = std::find(caps.begin(), caps.end(), display.frameCap);
  // A cap outside the list restarts at the first entry, and the last wraps to it: with four caps,
  // index 3 gives 4 % 4 = 0.
  const std::size_t next =
      it == caps.end() ? 0 : (static_cast<std::size_t>(it - caps.begin()) + 1) % caps.size();
  display.frameCap = caps[next];
  GameSettings::SetDisplay(display);
  Refresh();
}

void SettingsPanel::Refresh() {
  using Volume = GameSettings::Volume;
  Show(masterLabel, VolumeText(Volume::kMaster, GameSettings::GetVolume(Volume::kMaster)));
  Show(musicLabel, VolumeText(Volume::kMusic, GameSettings::GetVolume(Volume::kMusic)));
  Show(effectsLabel, VolumeText(Volume::kEffects, GameSettings::GetVolume(Volume::kEffects)));
  // Read once, so the four captions below describe the same state.
  const engine::DisplaySettings display = GameSettings::Display();
  Show(windowModeLabel, WindowModeText(display.mode));
  Show(resolutionLabel, ResolutionText(display.width, display.height));
  Show(vsyncLabel, VsyncText(display.vsync));
  Show(frameCapLabel, FrameCapText(display.frameCap));
}

std::string SettingsPanel::VolumeText(GameSettings::Volume which, float volume) {
  const char* name = which == GameSettings::Volume::kMaster  ? "Volume geral"
                     : which == GameSettings::Volume::kMusic ? "Música"
                                                             : "Efeitos";
  // Rounded because a cast alone cuts off: a float just under 0.7 could otherwise read 69 %.
  return std::string(name) + ": " + std::to_string(static_cast<int>(std::lround(volume * 100.0F))) +
         " %";
}

std::string SettingsPanel::WindowModeText(engine::WindowMode mode) {
  switch (mode) {
    case engine::WindowMode::kBorderless:
      return "Modo: sem bordas";
    case engine::WindowMode::kFullscreen:
      return "Modo: tela cheia";
    case engine::WindowMode::kWindowed:
    // A value outside the enum reads as windowed instead of leaving the caption without text.
    default:
      return "Modo: janela";
  }
}

std::string SettingsPanel::ResolutionText(int width, int height) {
  return "Resolução: " + std::to_string(width) + " × " + std::to_string(height);
}

std::string SettingsPanel::VsyncText(bool on) {
  return on ? "Vsync: ligado" : "Vsync: desligado";
}

std::string SettingsPanel::FrameCapText(int cap) {
  // Zero and negative caps both read as the screen's own limit; 60 gives "Limite: 60 qps".
  return cap > 0 ? "Limite: " + std::to_string(cap) + " qps" : "Limite: o da tela";
}

}  // namespace game
