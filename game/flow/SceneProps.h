#pragma once

namespace game {

// Choices the menu hands to the gameplay scene. Static, so they outlive the scene change and
// last for the whole run.
class SceneProps {
 public:
  // Index of the spawn place the gameplay car spawner uses.
  static int spawnPoint;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
};

}  // namespace game
