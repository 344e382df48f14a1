#include "game/flow/SceneProps.h"

namespace game {

int SceneProps::spawnPoint = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace game
