#pragma once

#include <string>

namespace engine {
class Engine;
}

namespace app {

// Puts the OpenAL loopback mix into `engine`'s audio module, writing the run's sound into
// `path` in game time. False, with the reason logged as an error, when it cannot.
bool InstallAudioOut(engine::Engine& engine, const std::string& path);

}  // namespace app
