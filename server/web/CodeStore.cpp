/*
 * Keeps redeem codes in an SQLite table and pays them out, taking one use per payment. The
 * constructor opens the file, creates the table when the file is new and prepares the redemption
 * statement, which then lives as long as the store. Add, Revoke, List and Redeem each hold the one
 * mutex for their whole run, because the connection is opened without SQLite's own locking. SQLite
 * errors surface as StoreError, while ordinary misses such as an unknown or duplicate code come
 * back as false or an empty optional.
 */
#include "server/web/CodeStore.h"

#include <sqlite3.h>

#include <ctime>

#include <fmt/format.h>

namespace server {

namespace {

// Written to the file's user_version, which SQLite starts at 0, so 0 marks a file that has no
// table yet.
constexpr int kSchemaVersion = 1;
// Another process (the codes tool) may hold the write lock for a moment.
constexpr int kBusyTimeoutMs = 5000;

// Finalises a statement however the caller leaves.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      throw StoreError(fmt::format("code database: {}", sqlite3_errmsg(db)));
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// The length is passed explicitly because a string_view need not end in a NUL. SQLITE_TRANSIENT
// makes SQLite take its own copy, so `text` may go away before the statement is stepped.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Copies the text at once, since SQLite's pointer dies with the next step or finalise. NULL reads
// as an empty string, so a caller that must tell the two apart checks the column type first.
std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

}  // namespace

// The caller owns the returned connection and must close it. NOMUTEX turns off SQLite's
// per-connection locking, so callers have to serialise their use of it.
sqlite3* OpenStoreDatabase(const std::string& path, std::string_view what) {
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (opened != SQLITE_OK) {
    // A failed open usually still hands back a connection holding the message, which must be
    // closed too. The text is copied first because closing frees it; closing a null handle does
    // nothing.
    const std::string why = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(opened);
    sqlite3_close(db);
    throw StoreError(fmt::format("cannot open the {} database {}: {}", what, path, why));
  }
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  return db;
}

CodeStore::CodeStore(const std::string& path) {
  db_ = OpenStoreDatabase(path, "code");
  try {
    sqlite3_extended_result_codes(db_, 1);
    Exec("PRAGMA journal_mode=WAL");
    // In WAL mode NORMAL never corrupts the file; a power cut may forget the last few
    // redemptions, which a player then gets again.
    Exec("PRAGMA synchronous=NORMAL");
    // Takes the write lock before the version is read. With two processes opening a new file
    // together, the second waits here and then sees the version the first one set, instead of
    // creating the table again.
    Exec("BEGIN IMMEDIATE");
    int version = 0;
    {
      // Scoped so that the statement is finalised before the transaction ends.
      const Statement query(db_, "PRAGMA user_version");
      if (sqlite3_step(query.get()) == SQLITE_ROW) version = sqlite3_column_int(query.get(), 0);
    }
    if (version == 0) {
      Exec(
          "CREATE TABLE codes ("
          " code TEXT PRIMARY KEY NOT NULL,"
          " coins INTEGER NOT NULL,"
          " uses_left INTEGER NOT NULL CHECK (uses_left >= 0),"
          " expires TEXT,"
          " revoked INTEGER NOT NULL DEFAULT 0,"
          " redeemed INTEGER NOT NULL DEFAULT 0,"
          " created TEXT NOT NULL DEFAULT (datetime('now')))");
      Exec(fmt::format("PRAGMA user_version={}", kSchemaVersion).c_str());
      created_ = true;
    } else if (version != kSchemaVersion) {
      Exec("ROLLBACK");
      throw StoreError(fmt::format("{}: code database version {}, this service knows {}", path,
                                   version, kSchemaVersion));
    }
    Exec("COMMIT");
    if (sqlite3_prepare_v2(db_,
                           "UPDATE codes SET uses_left = uses_left - 1, redeemed = redeemed + 1"
                           " WHERE code = ?1 AND revoked = 0 AND uses_left > 0"
                           " AND (expires IS NULL OR expires >= ?2) RETURNING coins",
                           -1, &redeem_, nullptr) != SQLITE_OK) {
      Fail("preparing the redemption");
    }
  } catch (...) {
    // The destructor does not run when a constructor throws, so both handles are released here.
    // Finalising a null statement is harmless, and closing the connection rolls back a transaction
    // still open.
    sqlite3_finalize(redeem_);
    sqlite3_close(db_);
    throw;
  }
}

CodeStore::~CodeStore() {
  sqlite3_finalize(redeem_);
  sqlite3_close(db_);
}

// Reads the connection's latest error, so call it before another SQLite call on db_ replaces the
// message.
void CodeStore::Fail(std::string_view what) const {
  throw StoreError(fmt::format("code database, {}: {}", what, sqlite3_errmsg(db_)));
}

void CodeStore::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // SQLite allocates `message`, so it is copied into `why` and then freed with sqlite3_free
    // before the throw.
    const std::string why = message != nullptr ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw StoreError(fmt::format("code database: {}", why));
  }
}

// Leaves an existing code untouched, whatever the new record holds. `redeemed` and `created` in
// the record are ignored: the table's defaults fill them. A negative usesLeft breaks the table's
// CHECK and throws.
bool CodeStore::Add(const CodeRecord& record) {
  const std::lock_guard lock(mutex_);
  const Statement insert(db_,
                         "INSERT INTO codes (code, coins, uses_left, expires, revoked)"
                         " VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (code) DO NOTHING");
  BindText(insert.get(), 1, record.code);
  sqlite3_bind_int(insert.get(), 2, record.coins);
  sqlite3_bind_int64(insert.get(), 3, record.usesLeft);
  if (record.expires) {
    BindText(insert.get(), 4, *record.expires);
  } else {
    sqlite3_bind_null(insert.get(), 4);
  }
  sqlite3_bind_int(insert.get(), 5, record.revoked ? 1 : 0);
  if (sqlite3_step(insert.get()) != SQLITE_DONE) Fail("adding a code");
  // A conflict makes the insert finish normally with 0 rows changed; a new code gives 1.
  return sqlite3_changes(db_) == 1;
}

bool CodeStore::Revoke(std::string_view code) {
  const std::lock_guard lock(mutex_);
  const Statement update(db_, "UPDATE codes SET revoked = 1 WHERE code = ?1");
  BindText(update.get(), 1, code);
  if (sqlite3_step(update.get()) != SQLITE_DONE) Fail("revoking a code");
  // Counts matched rows, not altered values, so revoking a code twice returns true both times.
  return sqlite3_changes(db_) == 1;
}

std::vector<CodeRecord> CodeStore::List() {
  const std::lock_guard lock(mutex_);
  const Statement query(db_,
                        "SELECT code, coins, uses_left, expires, revoked, redeemed, created"
                        " FROM codes ORDER BY rowid");
  std::vector<CodeRecord> records;
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(query.get())) == SQLITE_ROW) {
    CodeRecord record;
    record.code = ColumnText(query.get(), 0);
    record.coins = sqlite3_column_int(query.get(), 1);
    record.usesLeft = sqlite3_column_int64(query.get(), 2);
    // A NULL date means the code never expires and must stay an empty optional, not become an
    // empty string.
    if (sqlite3_column_type(query.get(), 3) != SQLITE_NULL) {
      record.expires = ColumnText(query.get(), 3);
    }
    record.revoked = sqlite3_column_int(query.get(), 4) != 0;
    record.redeemed = sqlite3_column_int64(query.get(), 5);
    record.created = ColumnText(query.get(), 6);
    records.push_back(std::move(record));
  }
  // The loop also ends on an error, and a partly read list must not pass for the whole one.
  if (step != SQLITE_DONE) Fail("listing the codes");
  return records;
}

// The UPDATE's WHERE clause does the checking. With uses_left at 1, the first call sets it to 0
// and returns the coins; the second matches no row and returns nothing. Dates compare as text,
// which works because they are zero-padded: expiry 2030-01-31 pays on that day and not on
// 2030-02-01.
std::optional<std::int32_t> CodeStore::Redeem(std::string_view code, std::string_view today) {
  const std::lock_guard lock(mutex_);
  // The statement is reused between calls, and SQLite refuses to bind to one that has been stepped
  // and not reset.
  sqlite3_reset(redeem_);
  sqlite3_clear_bindings(redeem_);
  BindText(redeem_, 1, code);
  BindText(redeem_, 2, today);
  const int step = sqlite3_step(redeem_);
  // Done without a row means that no code met the conditions; the caller does not learn which one
  // failed.
  if (step == SQLITE_DONE) return std::nullopt;
  if (step != SQLITE_ROW) {
    sqlite3_reset(redeem_);
    Fail("redeeming a code");
  }
  const std::int32_t coins = sqlite3_column_int(redeem_, 0);
  // RETURNING writes when the statement runs to its end: finish it before answering.
  while (sqlite3_step(redeem_) == SQLITE_ROW) {
  }
  // Reset reports an error from the last step, so a write that failed after the row was read
  // throws here instead of paying.
  if (sqlite3_reset(redeem_) != SQLITE_OK) Fail("redeeming a code");
  return coins;
}

std::string CodeStore::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  // tm_year counts from 1900 and tm_mon from 0: 130, 0 and 31 give "2030-01-31". The padding keeps
  // text order equal to date order, which Redeem relies on.
  return fmt::format("{:04}-{:02}-{:02}", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
}

}  // namespace server
