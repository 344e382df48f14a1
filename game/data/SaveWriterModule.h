#pragma once

#include "engine/core/EngineModule.h"

namespace game {

// Ties the save writer to the engine's life: pending saves reach the disk and the writer
// thread is joined when the engine shuts down.
class SaveWriterModule : public engine::EngineModule {
 public:
  void OnShutdown() override;
};

}  // namespace game
