#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace server {

// One player's best run of an event, as the table shows it.
struct LeaderboardRow {
  int rank = 0;
  std::string name;
  std::string car;
  float result = 0.0F;  // points (drift) or seconds (race, delivery)
  std::string date;     // "YYYY-MM-DD", UTC, of the run that set it
};

// A verified run offered to the table.
struct LeaderboardRun {
  std::string event;
  std::string kind;  // "drift", "race" or "delivery"
  std::string player;
  std::string car;
  bool completed = false;
  float result = 0.0F;
};

// The leaderboards in the service's SQLite file, beside the codes (own connection, WAL): per
// (event, player) one row, their best. A drift zone's points rank highest first; a race's or a
// delivery's seconds lowest first, and a run that did not reach the end is not ranked. Equal
// results rank by who set them first. Names are claimed by the first accepted run: it gets a
// random key, of which only the SHA-256 is kept, and later runs under that name must bring it.
// Any thread; every call may throw StoreError.
class LeaderboardStore {
 public:
  static constexpr int kTop = 10;

  enum class NameCheck { kFree, kOwner, kTaken };

  struct Accepted {
    std::optional<int> rank;  // the player's rank in the event now; none: not ranked
    bool best = false;        // this run became the player's best
    std::string key;          // the new key when this run claimed the name, else empty
  };

  explicit LeaderboardStore(const std::string& path);
  ~LeaderboardStore();
  LeaderboardStore(const LeaderboardStore&) = delete;
  LeaderboardStore& operator=(const LeaderboardStore&) = delete;

  // Whether `player` may submit with `key` (empty: none given).
  NameCheck CheckName(std::string_view player, std::string_view key);
  // Records a verified run: claims a free name, keeps the better of the run and the player's
  // best. Nothing when the name belongs to another key (checked again in the same
  // transaction, as a claim may have come between).
  std::optional<Accepted> Record(const LeaderboardRun& run, std::string_view key,
                                 std::string_view date);
  // The event's best rows, best first, at most `count`.
  std::vector<LeaderboardRow> Top(std::string_view event, int count = kTop);
  // The player's row with its rank, or nothing when they have no ranked run.
  std::optional<LeaderboardRow> Find(std::string_view event, std::string_view player);
  // The kind the event's runs were recorded as, or empty before any.
  std::string KindOf(std::string_view event);

  // Whether `kind`'s results rank highest first.
  static bool HigherIsBetter(std::string_view kind) { return kind == "drift"; }
  // Whether a run of `kind` is ranked: a drift zone always ends with its points; a race or a
  // delivery only when it reached its end.
  static bool Ranked(std::string_view kind, bool completed) { return completed || kind == "drift"; }
  // A fresh random key (hex) and the hash that is stored of one.
  static std::string NewKey();
  static std::string HashKey(std::string_view key);

 private:
  void Exec(const char* sql);
  [[noreturn]] void Fail(std::string_view what) const;
  NameCheck CheckNameLocked(std::string_view player, std::string_view key);
  std::optional<int> RankLocked(std::string_view event, std::string_view player);

  std::mutex mutex_;  // guards the connection
  sqlite3* db_ = nullptr;
};

}  // namespace server
