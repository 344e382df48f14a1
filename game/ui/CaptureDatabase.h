#pragma once

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/store/GameStoreScriptable.h"
#include "game/ui/TransparencyCaptureToFile.h"

namespace game {

// Photographs every car of the catalog in turn, as soon as it starts: each model is built at
// the origin, given three frames to settle, saved as "<name>.png" and destroyed again. Cars of
// one name share a file (the last one stays). The C key still saves the view.
class CaptureDatabase : public TransparencyCaptureToFile {
 public:
  std::shared_ptr<const GameStoreScriptable> store;

  // Every car has been captured (or there was nothing to capture).
  bool finished() const { return finished_; }
  int written() const { return written_; }

 protected:
  void Start() override;

 private:
  engine::Routine CaptureAll();

  bool finished_ = false;
  int written_ = 0;
};

}  // namespace game
