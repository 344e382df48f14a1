/*
 * Checks that a recorded drive survives encoding and decoding, that unusable bytes are refused
 * with a reason, and that the recorder saves, rotates and filters drives. The plain tests build a
 * file in memory with SampleFile and pass it through Encode and Decode, without an engine. The
 * fixture tests run an engine: they register a lobby and the drive scene, switch between them,
 * step frames, and read the saved files back with ReplayFile::Load. Scene loads take effect only
 * at a frame's end, so a step must follow each LoadScene before the recorder's state is checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/input/ScriptedInputBackend.h"
#include "game/data/EventSave.h"
#include "game/data/Files.h"
#include "game/data/PlayerKeySave.h"
#include "game/flow/SceneProps.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayRecorder.h"
#include "tests/support/EngineFixture.h"

namespace {

// A file with every kind of input once: held and tapped keys, a moving pointer, buttons, the
// wheel, fingers (down, tapped and taken away) and typed text.
game::ReplayFile SampleFile() {
  game::ReplayFile file;
  // Decode refuses other builds by default, so the sample must carry the running build's version
  // to be readable at all.
  file.buildVersion = game::ReplayFile::ThisBuild();
  file.scene = "Gameplay";
  file.car = "PlayerCar";
  file.loadingScreen = true;
  file.spawnPoint = 2;
  file.clockTicks = 639171216000000000LL;
  // Three hours west of UTC, at 10,000,000 ticks a second: -108,000,000,000 ticks. The value is
  // negative and too large for 32 bits, so a lost sign or a narrowed field would show.
  file.utcOffsetTicks = -3LL * 3600 * 10'000'000;
  file.screenWidth = 1920;
  file.screenHeight = 1080;
  file.randomState = "1 2 3";
  // The accumulator's 0.013 has no exact binary form and is compared for equality after decoding,
  // so the encoding must keep the full double and not a rounded one.
  file.clock = {12.5, 13.0, 12.48, 1.0F, 750, 0.013};
  // One scrambled file and one plain one, so that both values of the flag are seen to come back.
  file.dataFiles = {{".MVN_USE", "{\"coins\":3}", true}, {"prefs.json", "{}", false}};
  for (int i = 0; i < 40; ++i) {
    game::ReplayFrame frame;
    // Frames 0, 7, 14, 21, 28 and 35 last twice as long as the others, so each frame's own
    // duration has to be stored.
    frame.seconds = i % 7 == 0 ? 1.0F / 30.0F : 1.0F / 60.0F;
    frame.quality = i % 6;
    // W is held from frame 4 to frame 29, which gives a long unchanged stretch with a press and a
    // release around it.
    frame.input.keys.set(static_cast<std::size_t>(engine::KeyCode::kW), i > 3 && i < 30);
    if (i == 12) frame.input.keysTapped.set(static_cast<std::size_t>(engine::KeyCode::kR));
    // The pointer moves every fourth frame: x is 0 for frames 0 to 3, 10.5 for 4 to 7, 21 for 8 to
    // 11. Repeated and changed positions both occur.
    frame.input.mousePosition = {std::floor(static_cast<float>(i) / 4.0F) * 10.5F, 300.0F};
    frame.input.mouseButtons.set(0, i >= 20 && i < 22);
    if (i == 25) frame.input.mouseButtonsTapped.set(1);
    if (i == 26) frame.input.scrollDelta = {0.0F, -2.0F};
    // Finger 7 is down for frames 30 to 32 at x 130, 131 and 132, and is reported as canceled at
    // frame 35, when no touch of it is left in the sample.
    if (i >= 30 && i < 33) frame.input.touches.push_back({7, {100.0F + i, 50.0F}});
    // The type is given here because the comparison checks it for tapped touches; losing it would
    // turn this into a touch of the default kind.
    if (i == 34) frame.input.touchesTapped.push_back({8, {5.0F, 6.0F}, engine::TouchType::kMouse});
    if (i == 35) frame.input.canceledFingers = {7};
    // The accented letter takes two bytes in UTF-8, so the text is three characters but four bytes
    // long.
    if (i == 36) frame.input.text = "olá";
    frame.input.mousePresent = i != 38;
    // The pad appears at frame 15, in the middle of the drive, so frames with and without one are
    // both covered. At frame 15 the trigger is 0.5; A is first down at frame 16.
    if (i >= 15) {
      frame.input.pad.connected = true;
      frame.input.pad.name = "Pad";
      frame.input.pad.axes[static_cast<std::size_t>(engine::PadAxis::kRightTrigger)] =
          static_cast<float>(i % 10) / 10.0F;
      frame.input.pad.buttons.set(static_cast<std::size_t>(engine::PadButton::kA), i % 4 == 0);
      frame.input.pad.active = i % 3 == 0;
    }
    file.frames.push_back(frame);
  }
  // The hash uses the upper 32 bits too, so cutting it to half its width would fail the
  // comparison.
  file.driveHash = 0x1234abcd5678ef90ULL;
  return file;
}

// Compares one decoded sample with its source, exactly and without tolerance, because a playback
// needs the same input and not a close one. The trace adds the frame number to each failure
// message.
void ExpectSameInput(const engine::InputSample& a, const engine::InputSample& b, int frame) {
  SCOPED_TRACE(frame);
  EXPECT_EQ(a.keys, b.keys);
  EXPECT_EQ(a.keysTapped, b.keysTapped);
  EXPECT_EQ(a.mousePosition.x, b.mousePosition.x);
  EXPECT_EQ(a.mousePosition.y, b.mousePosition.y);
  EXPECT_EQ(a.mouseButtons, b.mouseButtons);
  EXPECT_EQ(a.mouseButtonsTapped, b.mouseButtonsTapped);
  EXPECT_EQ(a.scrollDelta.y, b.scrollDelta.y);
  EXPECT_EQ(a.mousePresent, b.mousePresent);
  // A fatal check, since the loop below indexes both lists by the size of the first. It leaves
  // only this helper; the caller goes on with the next frame.
  ASSERT_EQ(a.touches.size(), b.touches.size());
  for (std::size_t i = 0; i < a.touches.size(); ++i) {
    EXPECT_EQ(a.touches[i].fingerId, b.touches[i].fingerId);
    EXPECT_EQ(a.touches[i].position.x, b.touches[i].position.x);
  }
  ASSERT_EQ(a.touchesTapped.size(), b.touchesTapped.size());
  for (std::size_t i = 0; i < a.touchesTapped.size(); ++i)
    EXPECT_EQ(a.touchesTapped[i].type, b.touchesTapped[i].type);
  EXPECT_EQ(a.canceledFingers, b.canceledFingers);
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.pad.connected, b.pad.connected);
  EXPECT_EQ(a.pad.active, b.pad.active);
  EXPECT_EQ(a.pad.name, b.pad.name);
  EXPECT_EQ(a.pad.buttons, b.pad.buttons);
  EXPECT_EQ(a.pad.axes, b.pad.axes);
}

TEST(ReplayFile, EveryInputAndTheStartingStateComeBackAsRecorded) {
  const game::ReplayFile file = SampleFile();
  std::string error;
  const auto back = game::ReplayFile::Decode(file.Encode(), error);
  // Fatal because everything below dereferences the result; the decoder's own reason is printed
  // when it is missing.
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->scene, "Gameplay");
  EXPECT_EQ(back->car, "PlayerCar");
  EXPECT_TRUE(back->loadingScreen);
  EXPECT_EQ(back->spawnPoint, 2);
  EXPECT_EQ(back->clockTicks, file.clockTicks);
  EXPECT_EQ(back->utcOffsetTicks, file.utcOffsetTicks);
  EXPECT_EQ(back->randomState, "1 2 3");
  EXPECT_EQ(back->clock.frameCount, 750);
  EXPECT_EQ(back->clock.fixedAccumulator, 0.013);
  EXPECT_EQ(back->clock.time, 12.5);
  ASSERT_EQ(back->dataFiles.size(), 2U);
  EXPECT_EQ(back->dataFiles[0].bytes, "{\"coins\":3}");
  EXPECT_TRUE(back->dataFiles[0].scrambled);
  EXPECT_FALSE(back->dataFiles[1].scrambled);
  EXPECT_EQ(back->driveHash, file.driveHash);
  // The counts must match before the loop reads the decoded frames by the source's index.
  ASSERT_EQ(back->frames.size(), file.frames.size());
  for (std::size_t i = 0; i < file.frames.size(); ++i) {
    EXPECT_EQ(back->frames[i].seconds, file.frames[i].seconds);
    EXPECT_EQ(back->frames[i].quality, file.frames[i].quality);
    ExpectSameInput(back->frames[i].input, file.frames[i].input, static_cast<int>(i));
  }
}

// A file cut anywhere, changed anywhere, from elsewhere or from another build: one clear reason,
// never a crash or a half-read drive.
TEST(ReplayFile, CutDamagedForeignAndOtherBuildsAreRefusedWithOneReason) {
  const std::string bytes = SampleFile().Encode();
  std::string error;
  // The shortest piece keeps eight bytes, because too little data is not recognized as a replay at
  // all: the empty input in the table below gets that other reason. Steps of 7 keep the number of
  // decodes low while the cuts land in many different places.
  for (std::size_t cut = 8; cut < bytes.size(); cut += 7) {
    EXPECT_FALSE(game::ReplayFile::Decode(bytes.substr(0, cut), error)) << cut;
    EXPECT_NE(error.find("cut short"), std::string::npos) << cut << ": " << error;
  }
  for (std::size_t at = 12; at < bytes.size(); at += 11) {
    std::string changed = bytes;
    // XOR with a nonzero value changes the byte whatever it held, so no round of this loop decodes
    // the original by accident.
    changed[at] = static_cast<char>(changed[at] ^ 0x5A);
    EXPECT_FALSE(game::ReplayFile::Decode(changed, error)) << at;
    EXPECT_FALSE(error.empty()) << at;
  }
  // Bytes left over after a complete file count as damage too: the whole sample plus one letter is
  // refused although nothing in it is missing.
  const struct {
    std::string bytes;
    const char* reason;
  } refused[] = {
      {"", "not a Corvantel replay"},
      {"PK\x03\x04 a zip file", "not a Corvantel replay"},
      {bytes + "x", "damaged"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(game::ReplayFile::Decode(c.bytes, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  game::ReplayFile other = SampleFile();
  // Encode writes the version held in the struct, so this makes an intact file of another build.
  // It is refused by default with that version in the message, and accepted once the caller passes
  // anyBuild.
  other.buildVersion = "0.0.1-elsewhere";
  EXPECT_FALSE(game::ReplayFile::Decode(other.Encode(), error));
  EXPECT_NE(error.find("recorded by Corvantel 0.0.1-elsewhere"), std::string::npos) << error;
  EXPECT_TRUE(game::ReplayFile::Decode(other.Encode(), error, /*anyBuild=*/true)) << error;
}

class ReplayRecorderTest : public testing_support::EngineTest {};

// Each visit to the drive's scene is one recording; the newest ten stay, a kept one stays too.
TEST_F(ReplayRecorderTest, EveryDriveIsRecordedAndTheNewestTenAreKept) {
  engine::SceneManager::AddToBuild("Lobby", [](engine::Scene&) {});
  engine::SceneManager::AddToBuild(game::ReplayRecorder::kDriveScene,
                                   [](engine::Scene&) { engine::GameObject::Create("Street"); });
  engine::Platform::screen().width = 1280;
  engine::Platform::screen().height = 720;
  auto& recorder = engine().Module<game::ReplayRecorder>();
  int ended = 0;
  // The callback runs once for each finished drive and must already have the path of a saved file.
  recorder.onDriveEnded = [&ended](std::uint64_t, const std::string& path) {
    ++ended;
    EXPECT_FALSE(path.empty());
  };
  engine().LoadFirstScene("Lobby");
  // The drive begins where the menu put the car: playback must start it there too.
  game::SceneProps::spawnPoint = 1;
  // The spawn point is static and would leak into later tests. The deleter frees nothing: it
  // writes 0 back when the test leaves, also when a fatal check returns early.
  const std::unique_ptr<int, void (*)(int*)> restore(&game::SceneProps::spawnPoint,
                                                     [](int* point) { *point = 0; });
  std::string kept;
  // Drive number n records 3 + n frames, so the lengths run from 3 to 14 and a file's frame count
  // tells which drive it came from.
  for (int drive = 0; drive < 12; ++drive) {
    engine::SceneManager::LoadScene(game::ReplayRecorder::kDriveScene);
    Step(1);  // the load lands at the frame's end
    engine::Input::Script().PressKey(engine::KeyCode::kW);
    Step(3 + drive);
    EXPECT_EQ(recorder.framesRecorded(), 3 + drive);
    // The second drive is saved by hand while it is still running. Its automatic file is among the
    // two rotated away later, so only the kept copy can still exist at the end.
    if (drive == 1) kept = recorder.SaveNow();
    engine::SceneManager::LoadScene("Lobby");
    Step(1);
    EXPECT_FALSE(recorder.recording());
  }
  EXPECT_EQ(ended, 12);
  const std::string dir = dataDir().str() + "/" + game::ReplayRecorder::kDirectory;
  // The list runs from oldest to newest: the front is the third drive, with 3 + 2 = 5 frames, and
  // the back is the twelfth.
  const auto rotated = game::ReplayRecorder::RotatedFiles(dir);
  ASSERT_EQ(rotated.size(), 10U);
  ASSERT_FALSE(kept.empty());
  EXPECT_TRUE(std::filesystem::exists(kept));
  std::string error;
  const auto newest = game::ReplayFile::Load(rotated.back(), error);
  ASSERT_TRUE(newest) << error;
  // The last drive: its frame of arrival was the scene's, then 3 + 11 recorded ones.
  EXPECT_EQ(newest->frames.size(), 14U);
  EXPECT_EQ(newest->screenWidth, engine::Platform::screen().width);
  EXPECT_EQ(newest->spawnPoint, 1);
  EXPECT_TRUE(newest->frames.back().input.keys[static_cast<std::size_t>(engine::KeyCode::kW)]);
  const auto first = game::ReplayFile::Load(rotated.front(), error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(first->frames.size(), 5U) << "the two oldest drives were rotated away";
}

// A replay is sent to the leaderboard and kept unscrambled: the saves go in, the keys do not.
TEST_F(ReplayRecorderTest, TheLeaderboardKeysStayOutOfTheReplay) {
  engine::SceneManager::AddToBuild("Lobby", [](engine::Scene&) {});
  engine::SceneManager::AddToBuild(game::ReplayRecorder::kDriveScene, [](engine::Scene&) {});
  auto& recorder = engine().Module<game::ReplayRecorder>();
  engine().LoadFirstScene("Lobby");
  game::PlayerKeys keys;
  keys.Set("Rita", "secret-key-of-rita");
  game::PlayerKeySave().Store(keys);
  game::EventSave().Store(game::EventBests{});
  // Both saves are stored and flushed before the drive scene loads, so the recorder has the event
  // save and the key file to choose from when the drive starts.
  game::Files::Flush();
  engine::SceneManager::LoadScene(game::ReplayRecorder::kDriveScene);
  Step(3);
  const std::string saved = recorder.SaveNow();
  ASSERT_FALSE(saved.empty());
  std::string error;
  const auto file = game::ReplayFile::Load(saved, error);
  ASSERT_TRUE(file) << error;
  std::vector<std::string> names;
  for (const game::ReplayDataFile& data : file->dataFiles) {
    names.push_back(data.name);
    // The contents are searched as well as the names, so a key that got in through some other data
    // file would be found too.
    EXPECT_EQ(data.bytes.find("secret-key-of-rita"), std::string::npos) << data.name;
  }
  // The event save has to be present; otherwise an empty list would pass the check for the missing
  // key file.
  EXPECT_THAT(names, testing::Contains(game::EventSave::kFileName));
  EXPECT_THAT(names, testing::Not(testing::Contains(game::PlayerKeySave::kFileName)));
}

}  // namespace
