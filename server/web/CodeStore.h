#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// A database failure (cannot open, locked for too long, disk full), with SQLite's own text.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens (creating it if need be) a SQLite file for one thread at a time, with the busy timeout
// every store uses; `what` names it in the error ("code", "leaderboard").
sqlite3* OpenStoreDatabase(const std::string& path, std::string_view what);

// One redeem code as the operator sees it.
struct CodeRecord {
  std::string code;                    // lower-cased, as the game sends it
  std::int32_t coins = 0;              // paid on each redemption
  std::int64_t usesLeft = 1;           // shared by every player; 0: used up
  std::optional<std::string> expires;  // "YYYY-MM-DD", the last day it pays (UTC); none: never
  bool revoked = false;
  std::int64_t redeemed = 0;  // redemptions so far
  std::string created;        // "YYYY-MM-DD HH:MM:SS", UTC
};

// The redeem codes in one SQLite file (WAL mode, so the operator's tool can read and change it
// while the service runs). One connection behind one mutex: a redemption is a single short
// write, and writes to one SQLite file take turns anyway. Every call may throw StoreError.
class CodeStore {
 public:
  // Opens the file, creating it and its table when new.
  explicit CodeStore(const std::string& path);
  ~CodeStore();
  CodeStore(const CodeStore&) = delete;
  CodeStore& operator=(const CodeStore&) = delete;

  // True when this open created the database (so first-start codes belong in it).
  bool created() const { return created_; }

  // False when the code exists already. `code` must be lower-cased by the caller.
  bool Add(const CodeRecord& record);
  // False when there is no such code.
  bool Revoke(std::string_view code);
  // Every code, in the order they were added.
  std::vector<CodeRecord> List();
  // Pays `code` once: its coins, taking one use, when it is known, not revoked, has a use
  // left and `today` ("YYYY-MM-DD", UTC) is not past its expiry; nothing otherwise. Check and
  // take are one statement, so concurrent redemptions never share a use.
  std::optional<std::int32_t> Redeem(std::string_view code, std::string_view today);

  // Today's date in UTC, "YYYY-MM-DD".
  static std::string Today();

 private:
  void Exec(const char* sql);
  [[noreturn]] void Fail(std::string_view what) const;

  std::mutex mutex_;  // guards the connection and its statements
  sqlite3* db_ = nullptr;
  sqlite3_stmt* redeem_ = nullptr;
  bool created_ = false;
};

}  // namespace server
