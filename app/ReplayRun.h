#pragma once

#include "app/CommandLine.h"

namespace app {

// `corvantel --replay FILE`: steps a recorded drive again, in a fresh temporary data directory
// holding the files it started from (the player's own are never touched), and prints the
// drive's state hash at its end. Headless it runs as fast as it can; in a window at the
// recorded pace times --replay-speed; with --video it renders offscreen into an H.264 file.
// Returns the process's exit code: 1 when the file is refused or the drive came out different.
int RunReplay(const CommandLine& cl);

}  // namespace app
