#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioGroup.h"
#include "engine/core/EngineModule.h"

namespace engine {

class AudioListener;
class AudioSource;

// Owns the audio backend (the silent NullAudioBackend unless the desktop installs another) and
// advances every voice by scaled game time after LateUpdate, so changes made during the frame
// are heard in it. The listener follows the first enabled AudioListener, else the main camera.
class AudioModule final : public EngineModule {
 public:
  AudioModule();
  ~AudioModule() override;

  AudioBackend& backend() { return *backend_; }
  const AudioBackend& backend() const { return *backend_; }
  // Swaps the backend; sounds playing on the old one stop.
  void SetBackend(std::unique_ptr<AudioBackend> backend);

  float& listenerVolume() { return listenerVolume_; }  // global volume 0..1
  // Gain 0..1 of a group's sources (the music and effects sliders), applied at each sync.
  float& groupVolume(AudioGroup group) { return groupVolumes_.at(static_cast<std::size_t>(group)); }

  VoiceId NextVoiceId() { return nextVoice_++; }
  void Register(AudioSource& source);
  void Unregister(const AudioSource& source);

  void AddListener(AudioListener& listener);
  void RemoveListener(const AudioListener& listener);
  // Where the scene was heard from at the last frame's sync.
  const ListenerPose& listenerPose() const { return pose_; }

  void OnLateUpdate() override;
  void OnObjectDestroyed(Object& object) override;

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sources_;      // non-owning; removed when a source is destroyed
  std::vector<AudioListener*> listeners_;  // non-owning; enabled listeners in enable order
  ListenerPose pose_;
  bool havePose_ = false;
  float listenerVolume_ = 1.0F;
  std::array<float, kAudioGroupCount> groupVolumes_{1.0F, 1.0F};
  VoiceId nextVoice_ = 1;
};

}  // namespace engine
