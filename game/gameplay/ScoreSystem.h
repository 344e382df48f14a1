#pragma once

#include "kit/SingleInstance.h"

namespace game {

// The scene's score system, reached through `ScoreSystem::instance()`. So far it holds the one
// entry point a car's collisions report to; drift and speed scoring join it with the driving
// gameplay.
class ScoreSystem : public kit::SingleInstance<ScoreSystem> {
 public:
  // Ends and banks the current run. `force` changes nothing; every caller passes false.
  // Virtual, so tests can see the call.
  virtual void Crash(bool force);
};

}  // namespace game
