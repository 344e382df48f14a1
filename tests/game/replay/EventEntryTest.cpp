/*
 * Checks that a leaderboard entry survives encoding and decoding unchanged, that bad bytes are
 * refused with a reason, and that a replay can be snapshotted while its drive goes on. The entry
 * tests start from one sample and alter its fields or its encoded bytes. The snapshot test hooks a
 * component's update to act in the middle of a frame, then decodes the snapshot and compares its
 * keys with the scripted ones.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "game/replay/EventEntry.h"
#include "game/replay/ReplayFile.h"
#include "game/replay/ReplayRecorder.h"
#include "tests/support/EngineFixture.h"

namespace {

game::EventEntry SampleEntry() {
  game::EventEntry entry;
  entry.eventId = "drift-porto";
  entry.kind = "drift";
  entry.player = "joão";
  entry.car = "Hatch01";
  entry.completed = true;
  entry.result = 1234.5F;
  entry.finishFrame = 0x1'0000'0002ULL;  // wider than 32 bits
  entry.stateHash = 0xfedcba9876543210ULL;
  // The length is given because the text has a zero in it: 8 letters, the zero, the 1, six
  // characters of " bytes" and the literal's own terminator make 17.
  entry.replay = std::string("CVREPLAY\0\x01 bytes", 17);
  return entry;
}

TEST(EventEntry, EveryFieldComesBackAsWritten) {
  const game::EventEntry entry = SampleEntry();
  std::string error;
  const auto back = game::EventEntry::Decode(entry.Encode(), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->eventId, entry.eventId);
  EXPECT_EQ(back->kind, entry.kind);
  EXPECT_EQ(back->player, entry.player);
  EXPECT_EQ(back->car, entry.car);
  EXPECT_TRUE(back->completed);
  EXPECT_EQ(back->result, entry.result);
  EXPECT_EQ(back->finishFrame, entry.finishFrame);
  EXPECT_EQ(back->stateHash, entry.stateHash);
  EXPECT_EQ(back->replay, entry.replay);
  // Little-endian on the wire whatever the machine: the format number follows the magic.
  const std::string bytes = entry.Encode();
  EXPECT_EQ(bytes.substr(0, 11), std::string("CVENTRY\x01\0\0\0", 11));
}

// Cut anywhere, changed anywhere, over a bound or of no known kind: refused with one reason,
// never a crash or a half-read entry.
TEST(EventEntry, CutDamagedOversizedAndStrangeEntriesAreRefused) {
  const std::string bytes = SampleEntry().Encode();
  std::string error;
  // Starts at 7 so that the magic stays whole; without it the reason would be another one, as for
  // the empty input below.
  for (std::size_t cut = 7; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(game::EventEntry::Decode(bytes.substr(0, cut), error)) << cut;
    EXPECT_NE(error.find("cut short"), std::string::npos) << cut << ": " << error;
  }
  for (std::size_t at = 7; at < bytes.size(); ++at) {
    std::string changed = bytes;
    // XOR with a non-zero value changes the byte whatever it was. The reason depends on the place
    // hit: the format's low byte, for one, goes from 1 to 32. So the check asks for some reason,
    // not a certain one.
    changed[at] = static_cast<char>(changed[at] ^ 0x21);
    EXPECT_FALSE(game::EventEntry::Decode(changed, error)) << at;
    EXPECT_FALSE(error.empty()) << at;
  }
  // Encode writes these entries as they are; the limits, the kind and the missing name are judged
  // by Decode.
  game::EventEntry longName = SampleEntry();
  longName.player.assign(game::EventEntry::kMaxTextBytes + 1, 'a');
  game::EventEntry hugeReplay = SampleEntry();
  hugeReplay.replay.assign(game::EventEntry::kMaxReplayBytes + 1, 'r');
  game::EventEntry maxReplay = SampleEntry();
  maxReplay.replay.assign(game::EventEntry::kMaxReplayBytes, 'r');
  game::EventEntry strangeKind = SampleEntry();
  strangeKind.kind = "parking";
  game::EventEntry noPlayer = SampleEntry();
  noPlayer.player.clear();
  std::string newer = bytes;
  // Byte 7 is the low byte of the format number. The rest stays as it was, so getting "format 2"
  // rather than "damaged" shows that the format is judged before the damage.
  newer[7] = 2;
  const struct {
    std::string bytes;
    const char* reason;
  } refused[] = {
      {"", "not a Corvantel leaderboard entry"},
      {"CVREPLAY and more", "not a Corvantel leaderboard entry"},
      {bytes + "x", "damaged"},
      {newer, "format 2"},
      {longName.Encode(), "player name is too long"},
      {hugeReplay.Encode(), "larger than"},
      {strangeKind.Encode(), "unknown kind"},
      {noPlayer.Encode(), "no player"},
  };
  for (const auto& c : refused) {
    EXPECT_FALSE(game::EventEntry::Decode(c.bytes, error)) << c.reason;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_TRUE(game::EventEntry::Decode(maxReplay.Encode(), error)) << error;
}

// Calls `onUpdate` from its own Update, as an event finishing in its rules does.
class UpdateHook final : public engine::Component {
 public:
  std::function<void()> onUpdate;

 protected:
  void Update() override {
    if (onUpdate) onUpdate();
  }
};

class ReplaySnapshotTest : public testing_support::EngineTest {};

// A snapshot taken while a component runs holds the frame being stepped; one taken between
// frames holds what was recorded; the recording goes on either way.
TEST_F(ReplaySnapshotTest, HoldsTheDriveUpToTheFrameBeingSteppedAndRecordingGoesOn) {
  engine::SceneManager::AddToBuild("Lobby", [](engine::Scene&) {});
  engine::SceneManager::AddToBuild(game::ReplayRecorder::kDriveScene, [](engine::Scene&) {
    engine::GameObject::Create("Street").AddComponent<UpdateHook>();
  });
  engine::Platform::screen().width = 1280;
  engine::Platform::screen().height = 720;
  auto& recorder = engine().Module<game::ReplayRecorder>();
  engine().LoadFirstScene("Lobby");
  EXPECT_TRUE(recorder.Snapshot().empty()) << "no drive is being recorded";
  engine::SceneManager::LoadScene(game::ReplayRecorder::kDriveScene);
  // This step carries out the scene load. It does not count as a recorded frame, since during the
  // fifth step after it framesRecorded is still 4.
  Step(1);
  auto* hook = engine::FindObjectOfType<UpdateHook>();
  ASSERT_NE(hook, nullptr);
  std::size_t framesBefore = 0;
  std::string during;
  std::size_t duringFrames = 0;
  int frame = 0;
  hook->onUpdate = [&] {
    if (++frame != 5) return;
    // This frame's input: W held from frame 4 on, tapped R on this one.
    framesBefore = static_cast<std::size_t>(recorder.framesRecorded());
    during = recorder.Snapshot(&duringFrames);
  };
  // Keys are set before the step that reads them. Step i is stored at index i - 1, so W shows from
  // index 3 and the R tap at index 4, while W is still up at index 2.
  for (int i = 1; i <= 5; ++i) {
    if (i == 4) engine::Input::Script().PressKey(engine::KeyCode::kW);
    if (i == 5) engine::Input::Script().TapKey(engine::KeyCode::kR);
    Step(1);
  }
  // The running frame is not yet counted, but the snapshot adds it: 4 recorded and 1 in progress.
  EXPECT_EQ(framesBefore, 4U);
  EXPECT_EQ(duringFrames, 5U);
  std::string error;
  const auto snapshot = game::ReplayFile::Decode(during, error);
  ASSERT_TRUE(snapshot) << error;
  ASSERT_EQ(snapshot->frames.size(), 5U);
  EXPECT_TRUE(snapshot->frames[4].input.keysTapped[static_cast<std::size_t>(engine::KeyCode::kR)]);
  EXPECT_TRUE(snapshot->frames[3].input.keys[static_cast<std::size_t>(engine::KeyCode::kW)]);
  EXPECT_FALSE(snapshot->frames[2].input.keys[static_cast<std::size_t>(engine::KeyCode::kW)]);

  // Five steps and two more make 7; a snapshot that had put its extra frame into the recording
  // itself would leave 8 here.
  Step(2);
  EXPECT_TRUE(recorder.recording());
  std::size_t betweenFrames = 0;
  const auto between = game::ReplayFile::Decode(recorder.Snapshot(&betweenFrames), error);
  ASSERT_TRUE(between) << error;
  EXPECT_EQ(betweenFrames, 7U);
  EXPECT_EQ(between->frames.size(), 7U) << "between frames nothing is added twice";
  EXPECT_EQ(recorder.framesRecorded(), 7);
}

}  // namespace
