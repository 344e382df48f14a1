#include "game/gameplay/ScoreSystem.h"

namespace game {

// Placeholder until the scoring lands: there is no run to end yet.
void ScoreSystem::Crash(bool /*force*/) {}

}  // namespace game
