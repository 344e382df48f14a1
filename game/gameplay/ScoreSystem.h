#pragma once

#include "kit/SingleInstance.h"

namespace game {

// The scene's score system, reached through `ScoreSystem::instance()`. Placeholder: only the
// operation the car's collision signal calls is declared here; the gameplay work fills in the
// scoring itself.
class ScoreSystem : public kit::SingleInstance<ScoreSystem> {
 public:
  // Ends and banks the current run. `force` changes nothing; every caller passes false.
  // Virtual until the scoring lands, so tests can see the call.
  virtual void Crash(bool force);
};

}  // namespace game
