#pragma once

#include <iosfwd>
#include <vector>

#include "server/web/CodeStore.h"

namespace server {

struct WebOptions;

// The operator's side of the codes: add, list, revoke, and the codes a new database starts
// with.
class CodesTool {
 public:
  // Runs `codes add|list|revoke`; the exit status: 0 done, 2 bad input (a code that exists
  // already, or none to revoke). StoreError passes through.
  static int Run(const WebOptions& options, CodeStore& store, std::ostream& out, std::ostream& err);
  // The codes a first player can redeem on a fresh service ("bemvindo").
  static const std::vector<CodeRecord>& FirstCodes();
  // Adds the first codes to a database this run created; the number added.
  static int Seed(CodeStore& store);
};

}  // namespace server
