/*
 * Turns the command line into a WebOptions value, or into the text of the first error met. Parse
 * walks the arguments once, checks each value as it reads it, and sets aside the words that are
 * not options. Only after the walk does it check that a database was named and read those words as
 * a codes command, so options and words may come in any order. The remaining functions supply the
 * help text, the stored form of a code, the date check and a default path for the game.
 */
#include "server/web/WebOptions.h"

#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <limits>
#include <system_error>

#include "game/i18n/TextCase.h"

namespace server {

namespace {

// Accepts the text only if all of it is a number within low and high, and leaves out untouched
// otherwise. "80x" fails because parsing stops at the x, "70000" fails a port's upper bound, and a
// number too large for T fails through ec. from_chars takes no leading space or plus sign.
template <typename T>
bool ParseNumber(const std::string& text, T low, T high, T& out) {
  T value = 0;
  const char* const end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) {
    return false;
  }
  out = value;
  return true;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// Written by hand, so a new option needs a line here as well as a name in kValued and a branch in
// Parse. The defaults and limits quoted must follow the values the code uses.
std::string WebOptions::Usage() {
  return "Usage: corvantel-web --db FILE [options]            serve\n"
         "       corvantel-web --db FILE codes add CODE --coins N [--uses N] [--expires DATE]\n"
         "       corvantel-web --db FILE codes list\n"
         "       corvantel-web --db FILE codes revoke CODE\n"
         "The game's web service: redeem codes at /zelta/reward?code=..., the privacy policy\n"
         "at /zelta/policies/. The codes live in the SQLite file FILE (created when missing).\n"
         "  --bind ADDR      address to listen on (default 127.0.0.1)\n"
         "  --port N         port (default 22836; 0 picks a free one)\n"
         "  --threads N      network threads (default: half the cores, at most 4)\n"
         "  --request-timeout S  seconds a client has to send a request (default 10)\n"
         "  --no-seed        do not put the first-start codes into a new database\n"
         "Leaderboards (POST /zelta/leaderboard/submit, GET /zelta/leaderboard?event=ID):\n"
         "  --game FILE      the game that replays submissions (default: corvantel beside\n"
         "                   this program, or ../app/corvantel in the build tree)\n"
         "  --verify-workers N   replays checked at once (default: the core count)\n"
         "  --verify-queue N     submissions waiting at most; more get 503 (default 32)\n"
         "  --verify-seconds S   wall time of one check (default 120)\n"
         "  --verify-cpu-seconds S  processor time of one check (default 120)\n"
         "  --verify-memory-mb N    resident memory of one check (default 2048)\n"
         "  --coins N        coins a redemption pays (a 32-bit whole number)\n"
         "  --uses N         redemptions shared by all players (default 1)\n"
         "  --expires DATE   last day the code pays, YYYY-MM-DD in UTC (default: never)\n"
         "  --help           this text\n"
         "Codes are stored lower-cased, as the game sends them. When serving, the first line\n"
         "printed is the bound URL; SIGINT or SIGTERM stops the service.\n"
         "Exit status: 0 done, 1 the database failed, 2 bad input.\n";
}

// An empty result means the code was refused. The length is measured in bytes before lower-casing,
// so an accented letter in UTF-8 counts as two or more.
std::string WebOptions::NormaliseCode(const std::string& text) {
  if (text.empty() || text.size() > kMaxCodeBytes) return {};
  for (const char c : text) {
    // Where char is signed, the bytes of UTF-8 letters are negative and would pass for control
    // characters: 0xC3 would compare as -61. The cast prevents that.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return {};
  }
  return game::ToLowerText(text);
}

// Looks next to the running program first, then in the app directory beside its own: a program in
// /b/web tries /b/web, then /b/app. The result is empty when neither has an executable or the link
// cannot be read.
std::string WebOptions::DefaultGame() {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  for (const fs::path& candidate :
       {self.parent_path() / "corvantel", self.parent_path().parent_path() / "app" / "corvantel"}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

bool WebOptions::IsDate(const std::string& text) {
  // The shape and the digits are checked before the conversions, so std::stoi always gets plain
  // digits and cannot throw.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const std::size_t i : {0U, 1U, 2U, 3U, 5U, 6U, 8U, 9U}) {
    if (!IsDigit(text[i])) return false;
  }
  const int year = std::stoi(text.substr(0, 4));
  const int month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  if (month < 1 || month > 12 || day < 1) return false;
  // 2024 and 2000 are leap years, 1900 is not: divisible by 100 but not by 400.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month was checked to be 1 to 12, so the index stays within the table. A date already past
  // is accepted.
  return day <= days[month - 1];
}

// On failure the result is nullopt and error is set; on success error is left alone. args must not
// include the program name, which would be taken for a command word.
std::optional<WebOptions> WebOptions::Parse(const std::vector<std::string>& args,
                                            std::string& error) {
  WebOptions options;
  std::vector<std::string> words;  // what is not an option: "codes", the verb, the code
  bool coinsGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Returns at once, so help works without --db, though an error in an earlier argument comes
    // first. After an option that takes a value, "--help" is read as that value.
    if (arg == "--help" || arg == "-h") {
      options.mode = Mode::Help;
      return options;
    }
    if (arg == "--no-seed") {
      options.seed = false;
      continue;
    }
    // A word with a single dash, such as "-x", also lands here and is rejected after the loop.
    if (!arg.starts_with("--")) {
      words.push_back(arg);
      continue;
    }
    // This list tells an unknown option from one whose value is missing. A name added here without
    // a branch below would end in the last else and be read as an expiry date.
    static const char* const kValued[] = {"--db",
                                          "--bind",
                                          "--port",
                                          "--threads",
                                          "--coins",
                                          "--uses",
                                          "--expires",
                                          "--request-timeout",
                                          "--game",
                                          "--verify-workers",
                                          "--verify-queue",
                                          "--verify-seconds",
                                          "--verify-cpu-seconds",
                                          "--verify-memory-mb"};
    bool known = false;
    for (const char* name : kValued)
      known = known || arg == name;
    if (!known) {
      error = "unknown option " + arg;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = arg + " needs a value";
      return std::nullopt;
    }
    // Steps over the value, so it is never looked at as an option itself; "--coins -5" works for
    // that reason. When an option is repeated, the last value stays.
    const std::string& value = args[++i];
    // Sets the message and gives nullopt, so a branch can report and leave in one return
    // statement.
    const auto wrong = [&](const std::string& what) {
      error = arg + " takes " + what + ", not \"" + value + "\"";
      return std::nullopt;
    };
    if (arg == "--db") {
      if (value.empty()) return wrong("a file name");
      options.db = value;
    } else if (arg == "--bind") {
      options.bind = value;
    } else if (arg == "--port") {
      if (!ParseNumber(value, 0, 65535, options.port)) return wrong("a port from 0 to 65535");
    } else if (arg == "--threads") {
      if (!ParseNumber(value, 1, 64, options.threads)) return wrong("a number from 1 to 64");
    } else if (arg == "--request-timeout") {
      if (!ParseNumber(value, 1, 600, options.requestTimeout)) {
        return wrong("seconds from 1 to 600");
      }
    } else if (arg == "--game") {
      if (value.empty()) return wrong("a file name");
      options.game = value;
    } else if (arg == "--verify-workers") {
      if (!ParseNumber(value, 1, 256, options.verifyWorkers))
        return wrong("a number from 1 to 256");
    } else if (arg == "--verify-queue") {
      if (!ParseNumber(value, 0, 100000, options.verifyQueue)) {
        return wrong("a number from 0 to 100000");
      }
    } else if (arg == "--verify-seconds" || arg == "--verify-cpu-seconds") {
      // Both options share one range, so a reference picks the field to fill.
      int& seconds = arg == "--verify-seconds" ? options.verifySeconds : options.verifyCpuSeconds;
      if (!ParseNumber(value, 1, 3600, seconds)) return wrong("seconds from 1 to 3600");
    } else if (arg == "--verify-memory-mb") {
      if (!ParseNumber(value, 16, 1 << 20, options.verifyMemoryMb)) {
        return wrong("megabytes from 16 up");
      }
    } else if (arg == "--coins") {
      if (!ParseNumber(value, std::numeric_limits<std::int32_t>::min(),
                       std::numeric_limits<std::int32_t>::max(), options.coins)) {
        return wrong("a 32-bit whole number");
      }
      // Recorded apart from the number, since 0 is a valid amount and could not show that the
      // option was absent.
      coinsGiven = true;
    } else if (arg == "--uses") {
      // The type is spelled out because the two literals have different types and T could not be
      // deduced from them.
      if (!ParseNumber<std::int64_t>(value, 1, 1'000'000'000'000, options.uses)) {
        return wrong("a whole number from 1 up");
      }
    } else {
      if (!IsDate(value)) return wrong("a date YYYY-MM-DD");
      options.expires = value;
    }
  }
  // Checked after the loop so that --db may stand anywhere; every mode but help needs it.
  if (options.db.empty()) {
    error = "--db FILE is needed";
    return std::nullopt;
  }
  if (words.empty()) return options;
  if (words[0] != "codes" || words.size() < 2) {
    error = "unexpected \"" + words[0] + "\"";
    return std::nullopt;
  }
  const std::string& verb = words[1];
  // Counts "codes" itself: list takes 2 words, add and revoke 3. An unknown verb also gets 3, but
  // is refused before the count is used.
  const std::size_t wanted = verb == "list" ? 2 : 3;
  if (verb == "add") {
    options.mode = Mode::CodesAdd;
  } else if (verb == "list") {
    options.mode = Mode::CodesList;
  } else if (verb == "revoke") {
    options.mode = Mode::CodesRevoke;
  } else {
    error = "codes takes add, list or revoke, not \"" + verb + "\"";
    return std::nullopt;
  }
  // "codes add" has 2 of 3 words and asks for a CODE; "codes list X" has 3 of 2, and words[2], the
  // X, is named as unexpected.
  if (words.size() != wanted) {
    error = words.size() < wanted ? "codes " + verb + " needs a CODE"
                                  : "unexpected \"" + words[wanted] + "\"";
    return std::nullopt;
  }
  if (wanted == 3) {
    // Add and revoke both go through the same lower-casing, so a code can be revoked in whatever
    // case it is typed.
    options.code = NormaliseCode(words[2]);
    if (options.code.empty()) {
      error = "a code is 1 to " + std::to_string(kMaxCodeBytes) +
              " bytes without control characters, not \"" + words[2] + "\"";
      return std::nullopt;
    }
  }
  // Only add insists on an amount; list and revoke accept --coins without using it here.
  if (options.mode == Mode::CodesAdd && !coinsGiven) {
    error = "codes add needs --coins N";
    return std::nullopt;
  }
  return options;
}

}  // namespace server
