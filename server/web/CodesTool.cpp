/*
 * Carries out the operator's code commands on a CodeStore and supplies the codes a fresh database
 * starts with. Run picks the command from the parsed options, writes results to `out` and
 * complaints to `err`, and returns the exit status. Seed passes the built-in list through the same
 * Add that the command uses, so a code already present is left as it is.
 */
#include "server/web/CodesTool.h"

#include <algorithm>
#include <ostream>

#include <fmt/format.h>

#include "server/web/WebOptions.h"

namespace server {

namespace {

// The first match wins: a code both revoked and past its date shows as "revoked". The tests mirror
// the conditions in CodeStore::Redeem, so "active" means it would pay today. A code expiring today
// is still active, since only an earlier date counts as expired.
std::string StateOf(const CodeRecord& record, const std::string& today) {
  if (record.revoked) return "revoked";
  if (record.usesLeft <= 0) return "used up";
  if (record.expires && *record.expires < today) return "expired";
  return "active";
}

}  // namespace

// Built on the first call and shared afterwards, so the returned reference stays valid for the
// rest of the program.
const std::vector<CodeRecord>& CodesTool::FirstCodes() {
  // A welcome gift for every player: each device redeems it once (the game remembers), so it
  // needs uses for a whole player base.
  static const std::vector<CodeRecord> kCodes = [] {
    CodeRecord welcome;
    welcome.code = "bemvindo";
    welcome.coins = 1000;
    welcome.usesLeft = 1'000'000;
    return std::vector<CodeRecord>{welcome};
  }();
  return kCodes;
}

// Safe to repeat: a code that exists adds 0 to the count and keeps its remaining uses.
int CodesTool::Seed(CodeStore& store) {
  int added = 0;
  for (const CodeRecord& record : FirstCodes())
    added += store.Add(record) ? 1 : 0;
  return added;
}

int CodesTool::Run(const WebOptions& options, CodeStore& store, std::ostream& out,
                   std::ostream& err) {
  switch (options.mode) {
    case WebOptions::Mode::CodesAdd: {
      CodeRecord record;
      record.code = options.code;
      record.coins = options.coins;
      record.usesLeft = options.uses;
      record.expires = options.expires;
      if (!store.Add(record)) {
        err << fmt::format("corvantel-web: the code \"{}\" exists already\n", options.code);
        return 2;
      }
      out << fmt::format("added \"{}\": {} coins, {} uses, {}\n", record.code, record.coins,
                         record.usesLeft,
                         record.expires ? "until " + *record.expires : "never expires");
      // Only a note: the code is stored already, so the status stays 0.
      if (record.expires && *record.expires < CodeStore::Today()) {
        err << "corvantel-web: note: that date has passed, the code pays nothing\n";
      }
      return 0;
    }
    case WebOptions::Mode::CodesRevoke:
      if (!store.Revoke(options.code)) {
        err << fmt::format("corvantel-web: there is no code \"{}\"\n", options.code);
        return 2;
      }
      out << fmt::format("revoked \"{}\"\n", options.code);
      return 0;
    case WebOptions::Mode::CodesList: {
      const std::vector<CodeRecord> records = store.List();
      // Read once, so that every row is judged against the same day even when midnight passes
      // during the listing.
      const std::string today = CodeStore::Today();
      // Starts at 4, the length of the heading "code", and grows to the longest code. Codes of 6
      // and 8 bytes give a width of 8.
      std::size_t width = 4;
      for (const CodeRecord& record : records)
        width = std::max(width, record.code.size());
      // Each nested {} takes its width from the argument after the value. The heading and the rows
      // use the same format so that the columns line up.
      out << fmt::format("{:<{}}  {:>11}  {:>9}  {:>9}  {:<10}  {}\n", "code", width, "coins",
                         "uses left", "redeemed", "expires", "state");
      for (const CodeRecord& record : records) {
        out << fmt::format("{:<{}}  {:>11}  {:>9}  {:>9}  {:<10}  {}\n", record.code, width,
                           record.coins, record.usesLeft, record.redeemed,
                           record.expires.value_or("-"), StateOf(record, today));
      }
      return 0;
    }
    default:
      err << "corvantel-web: not a codes command\n";
      return 2;
  }
}

}  // namespace server
