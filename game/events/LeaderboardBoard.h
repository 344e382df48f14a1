#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// One line of an event's table as the leaderboard service sends it.
struct LeaderboardRow {
  int rank = 0;         // 1 is the best
  std::string name;     // the player's login name
  std::string car;      // the car's model
  float result = 0.0F;  // points or seconds, in the event's unit
  std::string date;     // "YYYY-MM-DD"
};

// An event's table: the best ten and where the asking player stands (none before their first
// accepted entry).
struct LeaderboardBoard {
  static constexpr std::size_t kTop = 10;

  std::string event;  // the event's id
  std::string kind;   // "drift", "race" or "delivery"
  std::vector<LeaderboardRow> top;
  std::optional<LeaderboardRow> player;  // rank and result only

  // Reads the service's answer; nothing (with `problem` set) for text that is not a table.
  // Names, cars and dates lose control characters and are cut to a length the panel holds;
  // rows past the tenth are dropped.
  static std::optional<LeaderboardBoard> Parse(std::string_view json, std::string& problem);
};

// What the service said to a submitted entry.
struct SubmitAnswer {
  enum class Status { kAccepted, kRefused, kNameTaken, kBusy, kFailed };

  Status status = Status::kFailed;
  int rank = 0;        // accepted: the entry's rank on the table
  bool best = false;   // accepted: it is the player's best there
  std::string key;     // accepted under a newly claimed name: the name's key (secret)
  std::string reason;  // refused: why, as the service words it

  // From the answer's status code and body (`transportOk` false: no answer came at all).
  static SubmitAnswer From(bool transportOk, int statusCode, std::string_view body);
};

// `text` without control characters and cut to `maxBytes` (on a UTF-8 boundary): what a panel
// shows of text that came over the network.
std::string ShownText(std::string_view text, std::size_t maxBytes);

// Whether `key` may travel in a header: 1 to 256 printable ASCII characters, no spaces.
bool IsSendableKey(std::string_view key);

}  // namespace game
