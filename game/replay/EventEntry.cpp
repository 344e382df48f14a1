/*
 * Turns a finished event run into a leaderboard entry and converts entries to and from bytes.
 * MakeEventEntry takes the recorder's snapshot and the drive's hash, Encode writes the fields
 * behind a magic word and closes with a checksum, and Decode reads them back in the same order,
 * turning a failure into a message. The order of the calls in Encode and Decode is the file
 * format, so one can't change without the other.
 */
#include "game/replay/EventEntry.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "engine/core/StateHash.h"
#include "game/events/CheckpointRace.h"
#include "game/events/CityEvent.h"
#include "game/events/DeliveryRun.h"
#include "game/events/DriftZone.h"
#include "game/replay/DriveState.h"
#include "game/replay/ReplayRecorder.h"

namespace game {

namespace {

constexpr std::string_view kMagic{"CVENTRY", 7};

// Integers byte by byte, lowest first, so the file reads the same on any machine.
class Writer {
 public:
  // Uint(0x1234, 4) appends 34 12 00 00. Bits above the given byte count are dropped, and `bytes`
  // may be at most 8.
  void Uint(std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out_.push_back(static_cast<char>((value >> (8 * i)) & 0xFFU));
  }
  void Text(std::string_view text) {
    Uint(text.size(), 4);
    out_.append(text);
  }
  std::string& bytes() { return out_; }

 private:
  std::string out_;
};

// Reads what Writer wrote; a read past the end throws out_of_range (a cut file).
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  // The cast to unsigned char matters: where char is signed, a byte such as 0xF0 would otherwise
  // extend its sign over the higher bytes of the value.
  std::uint64_t Uint(int bytes) {
    Need(static_cast<std::size_t>(bytes));
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
      value |= std::uint64_t{static_cast<unsigned char>(in_[at_ + i])} << (8 * i);
    at_ += static_cast<std::size_t>(bytes);
    return value;
  }
  // A text of at most `limit` bytes; a larger size is damage, not a reason to allocate.
  std::string Text(std::size_t limit, const char* what) {
    const std::uint64_t size = Uint(4);
    // `what` is the sentence Decode hands to its caller as the error.
    if (size > limit) throw std::length_error(what);
    Need(size);
    std::string text(in_.substr(at_, size));
    at_ += size;
    return text;
  }
  std::size_t at() const { return at_; }
  std::size_t left() const { return in_.size() - at_; }

 private:
  void Need(std::size_t size) const {
    // Compares with what is left instead of adding to at_, since at_ + size could wrap for a huge
    // size.
    if (size > in_.size() - at_) throw std::out_of_range("cut short");
  }
  std::string_view in_;
  std::size_t at_ = 0;
};

std::uint64_t Checksum(std::string_view bytes) {
  engine::StateHash hash;
  hash.Add(bytes);
  return hash.value();
}

}  // namespace

std::string EventResultLine(const std::string& id, const std::string& kind, bool completed,
                            float result, std::uint64_t hash, std::uint64_t frame) {
  // Holds the longest case: a float of 44 characters, 16 hex digits and a 20-digit frame number
  // make 91 characters plus the terminator. The id and kind are joined as strings, so their length
  // has no bearing on it.
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " %d %.3f %016llx frame %llu", completed ? 1 : 0,
                static_cast<double>(result), static_cast<unsigned long long>(hash),
                static_cast<unsigned long long>(frame));
  return "event result: " + id + " " + kind + numbers;
}

std::string EventEntry::ClaimLine() const {
  return EventResultLine(eventId, kind, completed, result, stateHash, finishFrame);
}

bool EventEntry::KnownKind(const std::string& kind) {
  return kind == "drift" || kind == "race" || kind == "delivery";
}

std::string EventEntry::Encode() const {
  Writer w;
  w.bytes().append(kMagic);
  w.Uint(kFormat, 4);
  w.Text(eventId);
  w.Text(kind);
  w.Text(player);
  w.Text(car);
  w.Uint(completed ? 1 : 0, 1);
  // The float travels as its bit pattern, so it comes back exactly and in the file's byte order:
  // 12.5 is 0x41480000, stored as 00 00 48 41.
  std::uint32_t resultBits = 0;
  std::memcpy(&resultBits, &result, sizeof resultBits);
  w.Uint(resultBits, 4);
  w.Uint(finishFrame, 8);
  w.Uint(stateHash, 8);
  w.Text(replay);
  // The argument is computed before Uint appends anything, so the sum covers everything up to the
  // end of the replay and not itself.
  w.Uint(Checksum(w.bytes()), 8);
  return std::move(w.bytes());
}

std::optional<EventEntry> EventEntry::Decode(const std::string& bytes, std::string& error) {
  // Tested before the size, so a large file of another sort is reported as no entry rather than as
  // too large an entry.
  if (bytes.size() < kMagic.size() || std::string_view(bytes).substr(0, kMagic.size()) != kMagic) {
    error = "not a Corvantel leaderboard entry";
    return std::nullopt;
  }
  // Besides the replay and the four texts with their sizes, the fields take 44 bytes, within the
  // 64 that kMaxBytes allows for them.
  if (bytes.size() > kMaxBytes) {
    error = "the entry is larger than " + std::to_string(kMaxBytes) + " bytes";
    return std::nullopt;
  }
  EventEntry entry;
  // The exception type picks the message: out_of_range means a short read, length_error brings its
  // own text, and anything else is reported as damage. The two specific handlers have to stay
  // ahead of the general one.
  try {
    Reader r(bytes);
    // Steps over the magic word, already compared above.
    r.Uint(static_cast<int>(kMagic.size()));
    const auto format = static_cast<std::uint32_t>(r.Uint(4));
    if (format != kFormat) {
      error = "an entry of format " + std::to_string(format) + ", this build reads format " +
              std::to_string(kFormat);
      return std::nullopt;
    }
    entry.eventId = r.Text(kMaxTextBytes, "the event id is too long");
    entry.kind = r.Text(kMaxTextBytes, "the kind is too long");
    entry.player = r.Text(kMaxTextBytes, "the player name is too long");
    entry.car = r.Text(kMaxTextBytes, "the car key is too long");
    const auto completed = r.Uint(1);
    if (completed > 1) throw std::runtime_error("damaged");
    entry.completed = completed == 1;
    const auto resultBits = static_cast<std::uint32_t>(r.Uint(4));
    std::memcpy(&entry.result, &resultBits, sizeof resultBits);
    entry.finishFrame = r.Uint(8);
    entry.stateHash = r.Uint(8);
    entry.replay = r.Text(kMaxReplayBytes, "the replay is larger than 16 MiB");
    // Taken before the stored checksum is read, because that read moves the position on. Bytes
    // left over after the checksum are refused as damage as well.
    const std::size_t summed = r.at();
    if (r.Uint(8) != Checksum(std::string_view(bytes).substr(0, summed)) || r.left() != 0) {
      throw std::runtime_error("damaged");
    }
    // Checked after the checksum: a damaged entry is told as damaged, not as a strange one.
    if (entry.eventId.empty() || entry.player.empty() || !KnownKind(entry.kind)) {
      error = "the entry names no event, no player or an unknown kind of event";
      return std::nullopt;
    }
  } catch (const std::out_of_range&) {
    error = "the entry is cut short (an incomplete or truncated file)";
    return std::nullopt;
  } catch (const std::length_error& e) {
    error = e.what();
    return std::nullopt;
  } catch (const std::exception&) {
    error = "the entry is damaged";
    return std::nullopt;
  }
  return entry;
}

// These words have to stay the ones KnownKind accepts, or Decode refuses the entry.
std::string EventKindOf(const CityEvent& event) {
  if (dynamic_cast<const DriftZone*>(&event) != nullptr) return "drift";
  if (dynamic_cast<const CheckpointRace*>(&event) != nullptr) return "race";
  if (dynamic_cast<const DeliveryRun*>(&event) != nullptr) return "delivery";
  return {};
}

std::optional<EventEntry> MakeEventEntry(const EventOutcome& outcome, const std::string& kind,
                                         const std::string& player, const std::string& car,
                                         ReplayRecorder& recorder) {
  std::size_t frames = 0;
  std::string replay = recorder.Snapshot(&frames);
  // The test for zero frames also keeps frames - 1 below from wrapping round to a huge index.
  if (replay.empty() || frames == 0) return std::nullopt;
  EventEntry entry;
  entry.eventId = outcome.id;
  entry.kind = kind;
  entry.player = player;
  entry.car = car;
  entry.completed = outcome.completed;
  entry.result = outcome.result;
  // With 600 frames in the snapshot the event finished in frame 599.
  entry.finishFrame = frames - 1;  // the snapshot ends with the frame being stepped
  // Hashes the world as it stands at this call, so the entry has to be made during the finishing
  // frame; a later call would pair that frame with another state.
  entry.stateHash = DriveState::Hash();
  entry.replay = std::move(replay);
  return entry;
}

}  // namespace game
