#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// What the corvantel command line asked for.
struct CommandLine {
  bool headless = false;
  bool realtime = false;
  bool help = false;
  int frames = 600;             // frames to step in a headless run
  bool framesGiven = false;     // --frames was given: a windowed run also ends after them
  std::string scene;            // empty: the first scene of the build list
  int quality = -1;             // graphics quality level to store before the run; -1: keep
  std::string screenshot;       // PNG written after the run's frames; empty: none
  std::string exportWaypoints;  // JSON file for the city's waypoint graph; empty: none
  bool demo = false;            // play the scripted first session and print its summary
  int seed = 12345;             // the demo's random seed
  std::string roomUrl;          // room server URL for the RoomTest scene; empty: the setting
  bool roomJoin = false;        // press the rooms panel's join button as soon as it shows
  std::string roomName;         // with roomJoin in Gameplay: the room to join; empty: any
  // Press the rooms panel's AddObject button as soon as it shows.
  bool roomAddObject = false;
  float sceneScale = 0.0F;   // --scene-scale: draw the 3D scene at this fixed scale; 0: not given
  std::string audioOut;      // WAV file the run's sound is mixed into, in game time; empty: none
  std::string replay;        // a drive's replay to play back; empty: none
  std::string video;         // with --replay: the H.264 file it is rendered into; empty: none
  std::string replayOut;     // also write the (demo's) drive's replay here; empty: none
  float replaySpeed = 1.0F;  // playback speed in a window, 0.25 to 4
  bool orbit = false;        // with --replay: start with the free orbit camera
  std::string verifyEvent;   // with --replay: the event whose run is checked; empty: none
  int frameRate = 60;        // frames per second of the simulated clock in a headless run
};

// Parses argv (without the program name). Returns nothing and fills `error` for bad flags.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

const char* Usage();

}  // namespace app
