/*
 * Opens the WAV backend before touching the audio module, so a failed open leaves the module's
 * backend as it was; on success the module takes ownership.
 */
#include "app/AudioOut.h"

#include "engine/al/OpenAlBackend.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace app {

bool InstallAudioOut(engine::Engine& engine, const std::string& path) {
  std::string error;
  auto backend = engine::OpenAlBackend::OpenWavOutput(path, error);
  if (backend == nullptr) {
    engine::Log::Error("No audio output file: " + error);
    return false;
  }
  engine.Module<engine::AudioModule>().SetBackend(std::move(backend));
  return true;
}

}  // namespace app
