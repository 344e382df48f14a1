/*
 * Turns the argument list into a CommandLine in two stages. One left-to-right pass matches each
 * argument against the exact option names, converts its value and checks its range; then the
 * finished set is checked for options that exclude or need one another, so the order they were
 * typed in does not matter. The first problem found ends the parse with a message and an empty
 * optional. The help text is kept apart from the parser, so a new option or a changed limit has to
 * be edited in both.
 */
#include "app/CommandLine.h"

#include <charconv>

namespace app {

// Adjacent literals join into one string with static lifetime, so the caller must not free it. The
// defaults quoted here (600 frames, seed 12345, 60 Hz) repeat the initialisers in CommandLine, and
// the ranges repeat the checks in ParseCommandLine; nothing but hand editing keeps them in step.
const char* Usage() {
  return "usage: corvantel [--headless] [--frames N] [--scene NAME] [--quality N] [--realtime]\n"
         "                 [--screenshot FILE] [--export-waypoints FILE] [--demo [--seed N]]\n"
         "                 [--room-url URL] [--room-join [--room-name NAME]] [--room-add-object]\n"
         "                 [--scene-scale S] [--audio-out FILE] [--frame-rate HZ]\n"
         "                 [--replay FILE [--video OUT.mp4] [--replay-speed X] [--orbit]]\n"
         "                 [--replay-out FILE] [--verify-event ID] [--help]\n"
         "  --headless         run without a window on the simulated clock\n"
         "  --frames N         frames to run (headless default 600; a window runs until closed)\n"
         "  --scene NAME       scene of the build list to start in (default: the menu)\n"
         "  --quality N        graphics quality level 0-5, stored as the options screen does\n"
         "                     (default: the level the options stored)\n"
         "  --realtime         headless: follow the wall clock at 60 frames per second\n"
         "  --screenshot FILE  write the view as a PNG after the run's frames (headless too)\n"
         "  --export-waypoints FILE\n"
         "                     write the city's waypoint graph as JSON (what corvantel-route\n"
         "                     reads) and exit\n"
         "  --demo             play a new player's first session headless and print a summary\n"
         "  --seed N           the demo's random seed (default 12345)\n"
         "  --room-url URL     room server WebSocket URL for the RoomTest scene\n"
         "  --room-join        press the rooms panel's join button once it shows\n"
         "  --room-name NAME   with --room-join in Gameplay: join that room, as picking it in\n"
         "                     \"Salas\" does\n"
         "  --room-add-object  press the rooms panel's AddObject button once it shows\n"
         "  --scene-scale S    draw the 3D scene at the fixed scale S (0.5 to 1) of the window\n"
         "                     instead of following the frame time\n"
         "  --audio-out FILE   mix the run's sound in game time into FILE (16-bit 44.1 kHz\n"
         "                     stereo WAV; headless and with --demo too; nothing is played)\n"
         "  --frame-rate HZ    headless: frames per second of the simulated clock (1-1000,\n"
         "                     default 60)\n"
         "  --replay FILE      play a drive's replay back (data directory replays/) and print\n"
         "                     its state hash; in a window C toggles the orbit camera, +/- the\n"
         "                     speed, Space pauses\n"
         "  --video OUT.mp4    with --replay: render it offscreen at 1280x720, 30 fps, to H.264\n"
         "                     (needs the ffmpeg program)\n"
         "  --replay-speed X   with --replay in a window: start at X times (0.25 to 4)\n"
         "  --orbit            with --replay: start with the orbit camera (also for\n"
         "                     --video and --screenshot)\n"
         "  --replay-out FILE  also write the drive's replay to FILE (with --demo: its drive)\n"
         "  --verify-event ID  with --headless --replay: print how event ID's run in it ended\n"
         "                     (\"event result: ...\"; exit 1 if it never did, 2 if refused)\n"
         "  --help             print this text\n";
}

// `error` is written only on failure. A repeated option overwrites the earlier one: "--frames 10
// --frames 20" leaves 20. "--help" does not end the pass, so a bad option after it still fails the
// parse.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
  CommandLine cl;
  // Branches that take a value advance `i` themselves, so the loop's own increment then steps to
  // the next option. `a` stays bound to the option's name after that.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // True when another argument follows, whatever it looks like: "--scene --demo" takes "--demo"
    // as the scene's name.
    const bool hasValue = i + 1 < args.size();
    if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--realtime") {
      cl.realtime = true;
    } else if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--frames") {
      if (!hasValue) {
        error = "--frames needs a number";
        return std::nullopt;
      }
      const std::string& v = args[++i];
      int frames = 0;
      // from_chars skips no blanks, takes no leading plus sign and stops at the first character it
      // cannot use. Comparing `end` with the end of the text therefore refuses "12x", where it
      // stops at the x; an empty or overflowing number is reported through `ec`.
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), frames);
      if (ec != std::errc() || end != v.data() + v.size() || frames < 0) {
        error = "--frames needs a whole number of at least 0, not '" + v + "'";
        return std::nullopt;
      }
      cl.frames = frames;
      // The default is also 600, so the number alone could not show whether the option was given.
      cl.framesGiven = true;
    } else if (a == "--screenshot") {
      // The order matters: args[i + 1] may be read only once hasValue holds. Refusing an empty
      // name keeps the empty string free to mean "not given" in the checks after the loop.
      if (!hasValue || args[i + 1].empty()) {
        error = "--screenshot needs a file name";
        return std::nullopt;
      }
      cl.screenshot = args[++i];
    } else if (a == "--audio-out") {
      if (!hasValue || args[i + 1].empty()) {
        error = "--audio-out needs a file name";
        return std::nullopt;
      }
      cl.audioOut = args[++i];
    } else if (a == "--export-waypoints") {
      if (!hasValue || args[i + 1].empty()) {
        error = "--export-waypoints needs a file name";
        return std::nullopt;
      }
      cl.exportWaypoints = args[++i];
    } else if (a == "--scene") {
      if (!hasValue || args[i + 1].empty()) {
        error = "--scene needs a scene name";
        return std::nullopt;
      }
      cl.scene = args[++i];
    } else if (a == "--quality") {
      // A missing value becomes an empty string, so it fails below with the same message as a
      // malformed one.
      const std::string v = hasValue ? args[++i] : std::string();
      int quality = -1;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), quality);
      // Negative levels are refused, which keeps -1 free to mean that the stored level stays.
      if (v.empty() || ec != std::errc() || end != v.data() + v.size() || quality < 0 ||
          quality > 5) {
        error = "--quality needs a level from 0 to 5, not '" + v + "'";
        return std::nullopt;
      }
      cl.quality = quality;
    } else if (a == "--demo") {
      cl.demo = true;
    } else if (a == "--seed") {
      if (!hasValue) {
        error = "--seed needs a number";
        return std::nullopt;
      }
      const std::string& v = args[++i];
      int seed = 0;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      // The whole int range is accepted, so "-7" is a valid seed.
      if (ec != std::errc() || end != v.data() + v.size()) {
        error = "--seed needs a whole number, not '" + v + "'";
        return std::nullopt;
      }
      cl.seed = seed;
    } else if (a == "--room-url") {
      if (!hasValue || args[i + 1].empty()) {
        error = "--room-url needs a URL";
        return std::nullopt;
      }
      cl.roomUrl = args[++i];
    } else if (a == "--room-name") {
      if (!hasValue || args[i + 1].empty()) {
        error = "--room-name needs a room's name";
        return std::nullopt;
      }
      cl.roomName = args[++i];
    } else if (a == "--scene-scale") {
      if (!hasValue) {
        error = "--scene-scale needs a number";
        return std::nullopt;
      }
      const std::string& v = args[++i];
      float scale = 0.0F;
      const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), scale);
      // The range test is negated rather than written as two "outside" tests because from_chars
      // accepts "nan": each comparison with it is false, so this form refuses it. The lower limit
      // also keeps 0 free to mean "not given".
      if (ec != std::errc() || end != v.data() + v.size() || !(scale >= 0.5F && scale <= 1.0F)) {
        error = "--scene-scale needs a number from 0.5 to 1, not '" + v + "'";
        return std::nullopt;
      }
      cl.sceneScale = scale;
    } else if (a == "--room-join") {
      cl.roomJoin = true;
    } else if (a == "--room-add-object") {
      cl.roomAddObject = true;
    } else if (a == "--orbit") {
      cl.orbit = true;
    } else if (a == "--verify-event") {
      if (!hasValue || args[i + 1].empty()) {
        error = "--verify-event needs an event id";
        return std::nullopt;
      }
      cl.verifyEvent = args[++i];
    } else if (a == "--replay" || a == "--video" || a == "--replay-out") {
      // Three options share this check; `a` puts the right name in the message and then selects
      // the member that receives the file name.
      if (!hasValue || args[i + 1].empty()) {
        error = a + " needs a file name";
        return std::nullopt;
      }
      (a == "--replay" ? cl.replay : a == "--video" ? cl.video : cl.replayOut) = args[++i];
    } else if (a == "--replay-speed" || a == "--frame-rate") {
      const std::string v = hasValue ? args[++i] : std::string();
      if (a == "--replay-speed") {
        float speed = 0.0F;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), speed);
        // Both limits are included, and the negated range refuses "nan" as for --scene-scale.
        if (v.empty() || ec != std::errc() || end != v.data() + v.size() ||
            !(speed >= 0.25F && speed <= 4.0F)) {
          error = "--replay-speed needs a number from 0.25 to 4, not '" + v + "'";
          return std::nullopt;
        }
        cl.replaySpeed = speed;
      } else {
        int rate = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), rate);
        // Conversion to int stops at a decimal point, so "29.97" is refused rather than cut to 29.
        if (v.empty() || ec != std::errc() || end != v.data() + v.size() || rate < 1 ||
            rate > 1000) {
          error = "--frame-rate needs a whole number from 1 to 1000, not '" + v + "'";
          return std::nullopt;
        }
        cl.frameRate = rate;
      }
    } else {
      // Stray words land here too, as does "--frames=10", since a value must be an argument of its
      // own.
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  // From here on the whole line is known. The checks run in order and only the first conflict is
  // reported: --demo with both --scene and --replay gets this message, not the one about --replay.
  if (cl.demo && (!cl.scene.empty() || !cl.screenshot.empty())) {
    error = "--demo plays its own session; it takes no --scene or --screenshot";
    return std::nullopt;
  }
  if (!cl.video.empty() && cl.replay.empty()) {
    error = "--video renders a replay: give it --replay FILE";
    return std::nullopt;
  }
  if (cl.orbit && cl.replay.empty()) {
    error = "--orbit is the replay viewer's camera: give it --replay FILE";
    return std::nullopt;
  }
  // --video without --replay has already returned above, so a video reaching this test comes with
  // a replay and is refused for being combined with the check.
  if (!cl.verifyEvent.empty() &&
      (cl.replay.empty() || !cl.headless || !cl.video.empty() || !cl.screenshot.empty())) {
    error = "--verify-event checks a replay headless: give it --headless --replay FILE only";
    return std::nullopt;
  }
  // --screenshot is not refused here, so a replay may be combined with it as long as
  // --verify-event is absent.
  if (!cl.replay.empty() && (cl.demo || !cl.scene.empty())) {
    error = "--replay plays the drive it recorded; it takes no --demo or --scene";
    return std::nullopt;
  }
  return cl;
}

}  // namespace app
