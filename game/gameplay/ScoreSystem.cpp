#include "game/gameplay/ScoreSystem.h"

namespace game {

// Nothing scores yet, so there is never a run in progress to end.
void ScoreSystem::Crash(bool /*force*/) {}

}  // namespace game
