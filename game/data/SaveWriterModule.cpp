/*
 * Forwards the engine's shutdown call to Files::Shutdown.
 */
#include "game/data/SaveWriterModule.h"

#include "game/data/Files.h"

namespace game {

void SaveWriterModule::OnShutdown() {
  Files::Shutdown();
}

}  // namespace game
