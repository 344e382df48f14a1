#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"

namespace game {

// Plays a sound when the control is pressed or the pointer comes over it.
class ClickSound : public engine::Component,
                   public engine::PointerDownHandler,
                   public engine::PointerEnterHandler {
 public:
  engine::Ref<engine::AudioSource> audioSource;
  std::shared_ptr<engine::AudioClip> clip;

  void Play();
  void OnPointerDown(const engine::PointerEventData& eventData) override;
  void OnPointerEnter(const engine::PointerEventData& eventData) override;
};

}  // namespace game
