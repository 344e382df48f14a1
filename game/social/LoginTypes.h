#pragma once

namespace game {

// How the player logged in.
enum class LoginTypes { Undefined = 0, Guest = 1, Facebook = 2 };

}  // namespace game
