/*
 * Stores each player's best result per event, ranks the rows and ties each name to a secret key.
 * Record does its work in one transaction: it checks or claims the name, keeps the result if it
 * beats the stored one, and works out the rank. Top, Find and KindOf read the same table, whose
 * kind column decides whether high or low results win. One mutex guards the connection; methods
 * ending in Locked expect it to be held already, since locking it twice on one thread is not
 * allowed.
 */
#include "server/web/LeaderboardStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <array>

#include <fmt/format.h>

#include "server/web/CodeStore.h"

namespace server {

namespace {

// 24 random bytes make 192 bits, written as 48 hex digits.
constexpr std::size_t kKeyBytes = 24;

// Prepares on construction and finalises on destruction. It keeps the connection as well, so that
// Step can turn an error into a StoreError with SQLite's text and callers need only tell a row
// from the end.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw StoreError(fmt::format("leaderboard database: {}", sqlite3_errmsg(db)));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  void Text(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // SQLITE_ROW or SQLITE_DONE; anything else throws.
  int Step() {
    const int step = sqlite3_step(stmt_);
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
      throw StoreError(fmt::format("leaderboard database: {}", sqlite3_errmsg(db_)));
    }
    return step;
  }
  // NULL and empty text both read as an empty string. The copy stays valid after the next Step.
  std::string Column(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Rolls back unless committed: a throw in the middle leaves nothing half-written.
class Transaction {
 public:
  // IMMEDIATE takes the write lock at the start, so nothing read inside the transaction can be
  // changed by another process before it commits. If BEGIN fails, the constructor throws and no
  // rollback is tried.
  explicit Transaction(sqlite3* db) : db_(db) { Run("BEGIN IMMEDIATE"); }
  ~Transaction() {
    // The result is ignored because a destructor must not throw, least of all while another
    // exception is passing through.
    if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    Run("COMMIT");
    // Set only after COMMIT succeeds, so a failed commit is still rolled back.
    done_ = true;
  }

 private:
  void Run(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw StoreError(fmt::format("leaderboard database: {}", sqlite3_errmsg(db_)));
    }
  }
  sqlite3* db_;
  bool done_ = false;
};

// High half of the byte first: 0xA7 becomes "a7". Two digits for each byte, so the text is always
// twice `size`.
std::string Hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(kDigits[bytes[i] >> 4U]);
    text.push_back(kDigits[bytes[i] & 0xFU]);
  }
  return text;
}

// Rows ranked above (event ?1, result ?2, set at ?3 by ?4): better results, then equal ones set
// earlier. The comparison is per kind, so the statement comes in two forms.
const char* AboveSql(bool higherIsBetter) {
  // The tie-breaks must match the ORDER BY in Top, or a player's own rank would disagree with the
  // list. Both prefer the better result, then the lower `at`, then the name.
  return higherIsBetter ? "SELECT count(*) FROM leaderboard WHERE event = ?1 AND (result > ?2 OR"
                          " (result = ?2 AND (at < ?3 OR (at = ?3 AND player < ?4))))"
                        : "SELECT count(*) FROM leaderboard WHERE event = ?1 AND (result < ?2 OR"
                          " (result = ?2 AND (at < ?3 OR (at = ?3 AND player < ?4))))";
}

}  // namespace

LeaderboardStore::LeaderboardStore(const std::string& path) {
  db_ = OpenStoreDatabase(path, "leaderboard");
  try {
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    // Tables of their own beside the codes: the codes' schema version is not theirs to change.
    Exec(
        "CREATE TABLE IF NOT EXISTS leaderboard ("
        " event TEXT NOT NULL,"
        " kind TEXT NOT NULL,"
        " player TEXT NOT NULL,"
        " car TEXT NOT NULL,"
        " result REAL NOT NULL,"
        " date TEXT NOT NULL,"
        " at INTEGER NOT NULL,"
        " PRIMARY KEY (event, player))");
    // Puts an event's rows in result order, which serves both the ranking count and the sorted top
    // list.
    Exec("CREATE INDEX IF NOT EXISTS leaderboard_by_result ON leaderboard (event, result)");
    Exec(
        "CREATE TABLE IF NOT EXISTS leaderboard_names ("
        " player TEXT PRIMARY KEY NOT NULL,"
        " key_hash TEXT NOT NULL,"
        " claimed TEXT NOT NULL DEFAULT (datetime('now')))");
  } catch (...) {
    // The destructor does not run when a constructor throws, so the connection is closed here.
    sqlite3_close(db_);
    throw;
  }
}

LeaderboardStore::~LeaderboardStore() {
  sqlite3_close(db_);
}

void LeaderboardStore::Fail(std::string_view what) const {
  throw StoreError(fmt::format("leaderboard database, {}: {}", what, sqlite3_errmsg(db_)));
}

void LeaderboardStore::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    const std::string why = message != nullptr ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw StoreError(fmt::format("leaderboard database: {}", why));
  }
}

std::string LeaderboardStore::NewKey() {
  std::array<unsigned char, kKeyBytes> bytes{};
  // Failing is better than going on: the array starts as zeros, and a key made from it would be
  // the same for everybody.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw StoreError("no random bytes for a player key");
  }
  return Hex(bytes.data(), bytes.size());
}

// Hashes the key's hex text exactly as the player sends it, not the bytes behind it. SHA-256 gives
// 32 bytes, so the result is 64 digits. Claiming and checking both go through here and must stay
// alike, or existing names would lose their owners.
std::string LeaderboardStore::HashKey(std::string_view key) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(key.data(), key.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
    throw StoreError("cannot hash a player key");
  }
  return Hex(digest.data(), size);
}

// The caller holds mutex_. A name without a row is free whatever key comes with it. A claimed name
// needs the key whose hash is stored, and no key at all counts as taken.
LeaderboardStore::NameCheck LeaderboardStore::CheckNameLocked(std::string_view player,
                                                              std::string_view key) {
  Statement query(db_, "SELECT key_hash FROM leaderboard_names WHERE player = ?1");
  query.Text(1, player);
  if (query.Step() != SQLITE_ROW) return NameCheck::kFree;
  const std::string stored = query.Column(0);
  if (key.empty()) return NameCheck::kTaken;
  const std::string given = HashKey(key);
  // Compared in constant time: how long a wrong key takes tells nothing of the right one.
  const bool same = given.size() == stored.size() &&
                    CRYPTO_memcmp(given.data(), stored.data(), given.size()) == 0;
  return same ? NameCheck::kOwner : NameCheck::kTaken;
}

// Only a snapshot: the lock is released on return, so the answer may be out of date by the time
// the caller acts on it.
LeaderboardStore::NameCheck LeaderboardStore::CheckName(std::string_view player,
                                                        std::string_view key) {
  const std::lock_guard lock(mutex_);
  return CheckNameLocked(player, key);
}

// The caller holds mutex_. The rank is one more than the number of rows ahead. Where lower wins,
// results 60, 62 and 62 with `at` 5, 3 and 7 rank 1, 2 and 3: the last has one better result and
// one earlier equal ahead of it.
std::optional<int> LeaderboardStore::RankLocked(std::string_view event, std::string_view player) {
  Statement row(db_, "SELECT kind, result, at FROM leaderboard WHERE event = ?1 AND player = ?2");
  row.Text(1, event);
  row.Text(2, player);
  if (row.Step() != SQLITE_ROW) return std::nullopt;
  const std::string kind = row.Column(0);
  Statement above(db_, AboveSql(HigherIsBetter(kind)));
  above.Text(1, event);
  // `row` still stands on its result, so its columns can be read while the second statement is
  // being bound.
  sqlite3_bind_double(above.get(), 2, sqlite3_column_double(row.get(), 1));
  sqlite3_bind_int64(above.get(), 3, sqlite3_column_int64(row.get(), 2));
  above.Text(4, player);
  // A count always yields one row, even when nothing is ahead, so the result needs no check.
  above.Step();
  return 1 + sqlite3_column_int(above.get(), 0);
}

// Nothing comes back only when the name belongs to another key, and then nothing is written.
// Otherwise `rank` is that of the player's stored row, which may be an earlier and better run than
// this one.
std::optional<LeaderboardStore::Accepted> LeaderboardStore::Record(const LeaderboardRun& run,
                                                                   std::string_view key,
                                                                   std::string_view date) {
  const std::lock_guard lock(mutex_);
  // Opened before the name check so that two processes cannot both find the same name free and
  // claim it.
  Transaction transaction(db_);
  Accepted accepted;
  const NameCheck name = CheckNameLocked(run.player, key);
  if (name == NameCheck::kTaken) return std::nullopt;
  if (name == NameCheck::kFree) {
    // The plain key leaves only through `accepted`; the table gets its hash. The claim belongs to
    // the transaction, so a later failure undoes it and the name is free again.
    accepted.key = NewKey();
    Statement claim(db_, "INSERT INTO leaderboard_names (player, key_hash) VALUES (?1, ?2)");
    claim.Text(1, run.player);
    claim.Text(2, HashKey(accepted.key));
    claim.Step();
  }
  // The name was claimed above, so a run that is not ranked still gives a new player the key.
  if (Ranked(run.kind, run.completed)) {
    Statement best(db_, "SELECT result FROM leaderboard WHERE event = ?1 AND player = ?2");
    best.Text(1, run.event);
    best.Text(2, run.player);
    const bool had = best.Step() == SQLITE_ROW;
    const double before = had ? sqlite3_column_double(best.get(), 0) : 0.0;
    const double now = run.result;
    // A first result always counts. After that only a strictly better one does: where lower wins,
    // 61.5 against a stored 61.5 changes nothing, and the old row keeps its earlier place among
    // equals.
    accepted.best = !had || (HigherIsBetter(run.kind) ? now > before : now < before);
    if (accepted.best) {
      // `at` becomes one more than the highest in the whole table: 1 when it is empty, 8 after 7.
      // An improved result therefore gets a new number and goes behind equal results set before
      // it. An update leaves the row's kind as first stored.
      Statement keep(db_,
                     "INSERT INTO leaderboard (event, kind, player, car, result, date, at)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6,"
                     " (SELECT coalesce(max(at), 0) + 1 FROM leaderboard))"
                     " ON CONFLICT (event, player) DO UPDATE SET car = excluded.car,"
                     " result = excluded.result, date = excluded.date, at = excluded.at");
      keep.Text(1, run.event);
      keep.Text(2, run.kind);
      keep.Text(3, run.player);
      keep.Text(4, run.car);
      sqlite3_bind_double(keep.get(), 5, now);
      keep.Text(6, date);
      keep.Step();
    }
    // Read after the write and inside the same transaction, so a new best is already counted.
    accepted.rank = RankLocked(run.event, run.player);
  }
  transaction.Commit();
  return accepted;
}

// The kind must be known first, because it sets the sort direction. It is taken from whichever row
// of the event comes first, so the rows of one event need to share a kind. An event without rows
// gives an empty list.
std::vector<LeaderboardRow> LeaderboardStore::Top(std::string_view event, int count) {
  const std::lock_guard lock(mutex_);
  std::string kind;
  {
    Statement query(db_, "SELECT kind FROM leaderboard WHERE event = ?1 LIMIT 1");
    query.Text(1, event);
    if (query.Step() != SQLITE_ROW) return {};
    kind = query.Column(0);
  }
  Statement query(db_, HigherIsBetter(kind)
                           ? "SELECT player, car, result, date FROM leaderboard WHERE event = ?1"
                             " ORDER BY result DESC, at, player LIMIT ?2"
                           : "SELECT player, car, result, date FROM leaderboard WHERE event = ?1"
                             " ORDER BY result ASC, at, player LIMIT ?2");
  query.Text(1, event);
  sqlite3_bind_int(query.get(), 2, count);
  std::vector<LeaderboardRow> rows;
  while (query.Step() == SQLITE_ROW) {
    LeaderboardRow row;
    // Rows arrive in ranking order, so the position is the rank: the first row sees an empty list
    // and gets 1. Equal results get different ranks, just as in RankLocked.
    row.rank = static_cast<int>(rows.size()) + 1;
    row.name = query.Column(0);
    row.car = query.Column(1);
    row.result = static_cast<float>(sqlite3_column_double(query.get(), 2));
    row.date = query.Column(3);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Both reads happen under one lock, so no Record on this store can come between the rank and the
// row it belongs to.
std::optional<LeaderboardRow> LeaderboardStore::Find(std::string_view event,
                                                     std::string_view player) {
  const std::lock_guard lock(mutex_);
  const std::optional<int> rank = RankLocked(event, player);
  if (!rank) return std::nullopt;
  Statement query(db_,
                  "SELECT car, result, date FROM leaderboard WHERE event = ?1 AND player = ?2");
  query.Text(1, event);
  query.Text(2, player);
  if (query.Step() != SQLITE_ROW) return std::nullopt;
  LeaderboardRow row;
  row.rank = *rank;
  row.name = std::string(player);
  row.car = query.Column(0);
  row.result = static_cast<float>(sqlite3_column_double(query.get(), 1));
  row.date = query.Column(2);
  return row;
}

// An empty string means that the event has no rows yet.
std::string LeaderboardStore::KindOf(std::string_view event) {
  const std::lock_guard lock(mutex_);
  Statement query(db_, "SELECT kind FROM leaderboard WHERE event = ?1 LIMIT 1");
  query.Text(1, event);
  return query.Step() == SQLITE_ROW ? query.Column(0) : std::string();
}

}  // namespace server
