/*
 * Checks that a recorded drive plays back to the state it ended in, can be turned into a video, is
 * refused when its file is bad and can be kept from the pause panel. Most tests run the game
 * binary as a separate process, recording in one command and replaying in another, with a replay
 * file in a temporary directory as the link between them. The last test builds a small scene in
 * the test's own process and works with the recorder and the panel directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "content/gameplay/DriveHud.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/gameplay/PauseUI.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayRecorder.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Single quotes keep the shell from splitting or expanding the text, which must not contain a
// single quote itself.
std::string Quoted(const std::string& text) {
  return "'" + text + "'";
}

// The hex after `label` in `output` ("drive state hash: 0123..."), or empty.
std::string HashAfter(const std::string& output, const std::string& label) {
  // The label is read as part of the pattern. A leading newline, as in "\nstate hash", ties the
  // match to the start of a line, so a "drive state hash" line cannot answer for it.
  std::smatch match;
  if (!std::regex_search(output, match, std::regex(label + ": ([0-9a-f]{16})"))) return {};
  return match[1].str();
}

testing_support::RunResult Replay(const std::string& binary, const std::string& file,
                                  const std::string& extra = "") {
  // Standard error is folded into the output and lines starting with [info] are dropped, so a
  // failing check prints only what remains.
  return testing_support::RunCommand(Quoted(binary) + " --headless --replay " + Quoted(file) +
                                         extra + " 2>&1 | grep -v '^\\[info\\]'",
                                     false);
}

// The demo's drive (the tutorial's taps, the car shop, the police, an ad closed mid-drive, the
// pause panel) replays to the state it ended at, in this build and in an up-to-date release one.
TEST(Replay, TheDemosDriveReplaysToItsOwnStateHash) {
  const testing_support::TempDir temp;
  const std::string file = (temp.path() / "demo.replay").string();
  // Without the city's events: the session and its replay in the unoptimised build would
  // otherwise take most of the test's time limit.
  const auto demo =
      testing_support::RunCommand("CORVANTEL_DEMO_EVENTS=0 " + Quoted(CORVANTEL_BINARY) +
                                      " --headless --demo --seed 4242 --replay-out " + Quoted(file),
                                  false);
  ASSERT_EQ(demo.exitCode, 0) << demo.output;
  const std::string recorded = HashAfter(demo.output, "drive state hash");
  // A missing hash line gives an empty string, and two empty strings would compare equal below, so
  // the test has to stop here.
  ASSERT_FALSE(recorded.empty()) << demo.output;
  ASSERT_TRUE(fs::exists(file));

  const auto replay = Replay(CORVANTEL_BINARY, file);
  EXPECT_EQ(replay.exitCode, 0) << replay.output;
  EXPECT_EQ(HashAfter(replay.output, "\nstate hash"), recorded) << replay.output;

  const fs::path release = CORVANTEL_RELEASE_BINARY;
  // With an error code these queries report a failure instead of throwing, so a release binary
  // that was never built just skips this part.
  std::error_code error;
  // An older release binary may hold older code and end in another state for that reason alone, so
  // it is compared only when it is at least as new as the binary under test.
  if (fs::exists(release, error) &&
      fs::last_write_time(release, error) >= fs::last_write_time(CORVANTEL_BINARY, error)) {
    // Plays the file that the first binary recorded, so the optimised build has to arrive at the
    // very same hash and not merely agree with itself.
    const auto optimised = Replay(release.string(), file);
    EXPECT_EQ(optimised.exitCode, 0) << optimised.output;
    EXPECT_EQ(HashAfter(optimised.output, "\nstate hash"), recorded) << optimised.output;
  }
}

// Slow and fast machines step different frames; each drive replays its own exactly, the
// fixed-step phase included.
TEST(Replay, DrivesAtThirtyAndAHundredFortyFourHertzReplayExactly) {
  const testing_support::TempDir temp;
  for (const int rate : {30, 144}) {
    SCOPED_TRACE(rate);
    const std::string file = (temp.path() / ("drive-" + std::to_string(rate) + ".replay")).string();
    // Eight seconds of driving at either rate: 240 frames at 30 and 1152 at 144.
    const auto drive = testing_support::RunCommand(
        "CORVANTEL_DATA_DIR=" + Quoted(temp.str()) + " " + Quoted(CORVANTEL_BINARY) +
            " --headless --scene Gameplay --frames " + std::to_string(rate * 8) + " --frame-rate " +
            std::to_string(rate) + " --replay-out " + Quoted(file),
        false);
    ASSERT_EQ(drive.exitCode, 0) << drive.output;
    const std::string recorded = HashAfter(drive.output, "drive state hash");
    ASSERT_FALSE(recorded.empty()) << drive.output;
    const auto replay = Replay(CORVANTEL_BINARY, file);
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_EQ(HashAfter(replay.output, "\nstate hash"), recorded) << replay.output;
    // A matching hash does not say how many frames were played, so the replay's own count is
    // checked as well.
    EXPECT_NE(replay.output.find("replayed " + std::to_string(rate * 8) + " frames"),
              std::string::npos)
        << "the city loads before the first frame; every frame is the drive's: " << replay.output;
  }
}

// Ten seconds of drive become 300 frames of 1280x720 H.264.
TEST(Replay, AVideoOfTenSecondsHasThreeHundredFramesOf1280x720) {
  const testing_support::TempDir temp;
  const std::string file = (temp.path() / "ten.replay").string();
  const std::string video = (temp.path() / "ten.mp4").string();
  // The drive's 600 frames over ten seconds are 60 a second and the video keeps 30, one picture
  // for every two frames of the drive.
  const auto drive = testing_support::RunCommand("CORVANTEL_DATA_DIR=" + Quoted(temp.str()) + " " +
                                                 Quoted(CORVANTEL_BINARY) +
                                                 " --headless --scene Gameplay --frames 600 "
                                                 "--replay-out " +
                                                 Quoted(file));
  ASSERT_EQ(drive.exitCode, 0) << drive.output;
  const auto render = Replay(CORVANTEL_BINARY, file, " --video " + Quoted(video));
  ASSERT_EQ(render.exitCode, 0) << render.output;
  // With -count_frames ffprobe decodes the stream and reports in nb_read_frames how many frames it
  // really read, instead of trusting a number in the container.
  const auto probe = testing_support::RunCommand(
      "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
      "stream=codec_name,width,height,nb_read_frames -of default=noprint_wrappers=1 " +
          Quoted(video),
      false);
  ASSERT_EQ(probe.exitCode, 0) << probe.output;
  EXPECT_NE(probe.output.find("codec_name=h264"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find("width=1280"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find("height=720"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find("nb_read_frames=300"), std::string::npos) << probe.output;
}

// What is not a good replay of this build stops at once with one line saying why, and a file
// name in it cannot reach out of the replay's own directory.
TEST(Replay, BadFilesStopWithOneClearErrorAndTouchNothing) {
  const testing_support::TempDir temp;
  // The base for three of the four cases. Each of them changes one thing about it, its length, a
  // data file's name or the build version, so the refusal must name exactly that.
  game::ReplayFile good;
  good.buildVersion = game::ReplayFile::ThisBuild();
  good.scene = "Gameplay";
  good.screenWidth = 1280;
  good.screenHeight = 720;
  good.frames.resize(3);
  const std::string bytes = good.Encode();
  game::ReplayFile escaping = good;
  escaping.dataFiles = {{"../escaped.txt", "x", false}};
  game::ReplayFile other = good;
  other.buildVersion = "0.0.0-other";
  const struct {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"cut", bytes.substr(0, bytes.size() / 2), "cut short"},
      {"foreign", "GIF89a not a replay at all", "not a Corvantel replay"},
      {"escaping", escaping.Encode(), "outside its directory"},
      {"other", other.Encode(), "recorded by Corvantel 0.0.0-other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = temp.path() / c.name;
    fs::create_directories(dir / "inner");
    const std::string file = (dir / "inner" / "drive.replay").string();
    engine::AtomicFile::Replace(file, c.bytes);
    // TMPDIR places temporary directories in inner, so for one made straight under it
    // ../escaped.txt would be inner/escaped.txt, the path checked below. The redirects work from
    // left to right: standard error goes to the captured output first, and only then is standard
    // output dropped.
    const auto r = testing_support::RunCommand(
        "cd " + Quoted((dir / "inner").string()) +
            " && TMPDIR=" + Quoted((dir / "inner").string()) + " " + Quoted(CORVANTEL_BINARY) +
            " --headless --replay drive.replay 2>&1 >/dev/null",
        false);
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(c.reason), std::string::npos) << r.output;
    // The first full message and the last "corvantel:" must be at the same position; another
    // prefixed line after the message would move rfind on and break the equality.
    EXPECT_EQ(r.output.find("corvantel: cannot play the replay"), r.output.rfind("corvantel:"))
        << "one error line: " << r.output;
    EXPECT_FALSE(fs::exists(dir / "inner" / "escaped.txt"));
  }
}

class SaveReplayTest : public testing_support::EngineTest {};

// "Salvar replay" shows on the pause panel only while a drive is recorded, and keeps it.
TEST_F(SaveReplayTest, ThePausePanelKeepsTheDriveSoFar) {
  game::PauseUI* pause = nullptr;
  // The callback fills pause when the scene loads, so the pointer stays null until LoadFirstScene
  // and the steps after it have run.
  engine::SceneManager::AddToBuild(game::ReplayRecorder::kDriveScene, [&pause](engine::Scene&) {
    engine::GameObject& canvas = engine::GameObject::Create("PauseCanvas");
    canvas.AddComponent<engine::Canvas>();
    pause = &content::BuildPausePanel(canvas.transform(), engine::GameObject::Create("Hud"));
  });
  engine::SceneManager::AddToBuild("Lobby", [](engine::Scene&) {});
  auto& recorder = engine().Module<game::ReplayRecorder>();
  engine().LoadFirstScene(game::ReplayRecorder::kDriveScene);
  Step(30);
  ASSERT_NE(pause, nullptr);
  pause->Pause();
  Step(2);
  ASSERT_NE(pause->saveReplay.Get(), nullptr);
  EXPECT_TRUE(pause->saveReplay->activeSelf());
  pause->SaveReplay();
  const std::string status = pause->replayStatus->text();
  EXPECT_TRUE(status.starts_with("Replay salvo: saved-")) << status;
  // The status line is where the test learns the kept file's name, so the text from "saved-" to
  // its end has to be that name and nothing more.
  const fs::path kept =
      dataDir().path() / game::ReplayRecorder::kDirectory / status.substr(status.find("saved-"));
  std::string error;
  const auto file = game::ReplayFile::Load(kept.string(), error);
  ASSERT_TRUE(file) << error;
  // Thirty frames before the pause and two after it: the recording goes on while the panel is
  // open.
  EXPECT_EQ(file->frames.size(), 32U);

  // Off the drive nothing is recorded: the button hides and saving says so.
  recorder.EndDrive();
  // Pause is called again before the button is looked at, so the check covers the panel as it
  // opens with no recording under way.
  pause->Pause();
  EXPECT_FALSE(pause->saveReplay->activeSelf());
  // Calls the method directly, past the hidden button, so the refusal has to come from SaveReplay
  // itself.
  pause->SaveReplay();
  EXPECT_EQ(pause->replayStatus->text(), "Não foi possível salvar o replay.");
}

}  // namespace
