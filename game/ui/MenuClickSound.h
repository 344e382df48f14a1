#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/ui/PointerHandlers.h"

namespace game {

// Plays the menu's click (or its own clip) through the menu controller when pressed; silent
// outside the menu scene.
class MenuClickSound : public engine::Component, public engine::PointerDownHandler {
 public:
  std::shared_ptr<engine::AudioClip> customClip;  // null = the menu's default click

  void OnPointerDown(const engine::PointerEventData& eventData) override;
};

}  // namespace game
