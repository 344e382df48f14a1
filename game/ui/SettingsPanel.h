#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/DisplaySettings.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"
#include "game/flow/GameSettings.h"

namespace game {

// The sound and window page of the options: three volumes in steps of 10 % and four choices
// (window mode, resolution, vsync, frame cap) that each button turns to the next one. Every
// change is stored and takes effect at once (GameSettings); the labels show what is stored.
class SettingsPanel : public engine::Component {
 public:
  engine::Ref<engine::Text> masterLabel;
  engine::Ref<engine::Text> musicLabel;
  engine::Ref<engine::Text> effectsLabel;
  engine::Ref<engine::Text> windowModeLabel;
  engine::Ref<engine::Text> resolutionLabel;
  engine::Ref<engine::Text> vsyncLabel;
  engine::Ref<engine::Text> frameCapLabel;

  static constexpr float kVolumeStep = 0.1F;

  // `steps` of 10 % up (positive) or down, within 0..100 %.
  void StepVolume(GameSettings::Volume which, int steps);
  void CycleWindowMode();
  void CycleResolution();
  void ToggleVsync();
  void CycleFrameCap();
  // Shows the stored settings.
  void Refresh();

  static std::string VolumeText(GameSettings::Volume which, float volume);
  static std::string WindowModeText(engine::WindowMode mode);
  static std::string ResolutionText(int width, int height);
  static std::string VsyncText(bool on);
  static std::string FrameCapText(int cap);

 protected:
  void OnEnable() override;
};

}  // namespace game
