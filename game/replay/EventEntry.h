#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace game {

struct EventOutcome;
class CityEvent;
class ReplayRecorder;

// A run of a city event as offered to the leaderboard: what the player claims (the event, the
// result, where in the drive it finished and the drive's state there) and the drive's replay
// up to that frame, which the service steps again to check the claim. Its own small file:
// "CVENTRY", a format number, little-endian fields and a checksum of everything before it.
struct EventEntry {
  static constexpr std::uint32_t kFormat = 1;
  static constexpr std::size_t kMaxReplayBytes = std::size_t{16} * 1024 * 1024;
  static constexpr std::size_t kMaxTextBytes = 256;  // an id, a kind, a name or a car key
  // The fields round a replay; an entry larger than this is refused unread.
  static constexpr std::size_t kMaxBytes = kMaxReplayBytes + 4 * (kMaxTextBytes + 4) + 64;

  std::string eventId;            // the event's key in the city
  std::string kind;               // "drift", "race" or "delivery"
  std::string player;             // the login name the run is submitted under
  std::string car;                // the car's catalog key
  bool completed = false;         // the run reached its end (a race's finish, every parcel)
  float result = 0.0F;            // points (drift) or seconds (race, delivery)
  std::uint64_t finishFrame = 0;  // replay frame index during which the event finished
  std::uint64_t stateHash = 0;    // DriveState::Hash() as the event finished
  std::string replay;             // a whole ReplayFile, encoded

  std::string Encode() const;
  // The entry, or nothing with the reason in `error`: not an entry, a newer format, cut short,
  // damaged (the checksum), a kind no event has, or a field or the replay over its bound.
  static std::optional<EventEntry> Decode(const std::string& bytes, std::string& error);

  // Whether `kind` is one of the three event kinds.
  static bool KnownKind(const std::string& kind);
  // The claim as the verification run prints its finding (EventResultLine).
  std::string ClaimLine() const;
};

// "event result: <id> <kind> <completed 0|1> <result %.3f> <hash 16 hex> frame <n>": how a run
// ended, as `corvantel --verify-event` prints it and a leaderboard compares it with a claim.
std::string EventResultLine(const std::string& id, const std::string& kind, bool completed,
                            float result, std::uint64_t hash, std::uint64_t frame);

// The kind an event is entered as: "drift", "race", "delivery", or "" for none of those.
std::string EventKindOf(const CityEvent& event);

// The entry for a run that has just finished, for an event's `onFinished` listener: the
// outcome's id, completion and result, the frame being stepped, the drive's state hash now and
// the recorder's drive so far. Nothing when no drive is being recorded.
std::optional<EventEntry> MakeEventEntry(const EventOutcome& outcome, const std::string& kind,
                                         const std::string& player, const std::string& car,
                                         ReplayRecorder& recorder);

}  // namespace game
