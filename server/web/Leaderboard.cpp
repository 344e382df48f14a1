/*
 * Turns leaderboard requests into JSON replies. Submit runs the cheap checks on the calling
 * thread, then queues the replay with the verifier pool; the callback compares the outcome with
 * the claim and records the run in the store. Query reads the table and answers directly. The
 * caller's answer function travels with the job, so whichever step settles the submission sends
 * the reply. Refusals of the submission use 4xx statuses, while database trouble, a failed
 * verification or a full queue give 503 "busy".
 */
#include "server/web/Leaderboard.h"

#include <cmath>
#include <exception>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "game/replay/EventEntry.h"
#include "game/replay/ReplayFile.h"
#include "server/web/LeaderboardStore.h"
#include "server/web/ReplayVerifier.h"

namespace server {

namespace {

using Json = nlohmann::ordered_json;

// A result as the game shows it: to the thousandth (a float's own digits are noise past that).
double Shown(float result) {
  // Widened to double before scaling, so the rounding is not done in float. 61.23456 becomes
  // 61234.56, then 61235, then 61.235.
  return std::round(static_cast<double>(result) * 1000.0) / 1000.0;
}

WebReply JsonReply(int status, const Json& body, std::string outcome) {
  WebReply reply;
  reply.status = status;
  reply.contentType = "application/json; charset=utf-8";
  // Names are checked UTF-8; anything else that slipped through is replaced, never thrown on.
  reply.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  reply.route = "leaderboard";
  reply.outcome = std::move(outcome);
  return reply;
}

// `reason` goes into the body for the player. `outcome` is kept out of the body and travels only
// in the reply's outcome field, so it may carry internal detail.
WebReply Refused(int status, std::string_view reason, std::string outcome) {
  return JsonReply(status, Json{{"status", "refused"}, {"reason", std::string(reason)}},
                   "refused: " + outcome);
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(std::string_view text) {
  // Decodes one character per round. The lead byte gives the number of continuation bytes and the
  // first bits of the code point, and each continuation byte adds six more. For C3 A9, the lead
  // leaves 3, and 3 << 6 | 0x29 gives 0xE9.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t code = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if ((c & 0xE0U) == 0xC0U) {
      extra = 1;
      code = c & 0x1FU;
    } else if ((c & 0xF0U) == 0xE0U) {
      extra = 2;
      code = c & 0x0FU;
    } else if ((c & 0xF8U) == 0xF0U) {
      extra = 3;
      code = c & 0x07U;
    } else {
      // A continuation byte with no lead before it, or a byte from F8 up, starts no character.
      return false;
    }
    // i + extra is the index of the character's last byte, so it must lie inside the text. A lone
    // C3 at the end gives i + 1 == size and is refused before the loop reads past the end.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0U) != 0x80U) return false;
      code = (code << 6U) | (next & 0x3FU);
    }
    // The least code point that needs each length, indexed by the number of continuation bytes. C0
    // 80 decodes to 0, below 0x80, and is refused as overlong.
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// The build version at the head of a replay file ("CVREPLAY", format, the version as a
// length-prefixed text), or nothing when the bytes do not start as a replay of our format.
std::optional<std::string> ReplayBuild(std::string_view bytes) {
  constexpr std::string_view kMagic{"CVREPLAY", 8};
  constexpr std::size_t kMaxVersion = 256;
  // Reads four bytes as a little-endian number whatever the host's byte order: 05 01 00 00 gives
  // 261. It checks no bounds, so callers make sure that at + 4 is within the bytes.
  const auto word = [&bytes](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return value;
  };
  // The fixed head is 16 bytes: 8 of magic, 4 of format and 4 of text length. Checking for all of
  // them first makes both word() calls valid and keeps bytes.size() - start from wrapping below
  // zero.
  if (bytes.size() < kMagic.size() + 8 || bytes.substr(0, kMagic.size()) != kMagic) {
    return std::nullopt;
  }
  if (word(kMagic.size()) != game::ReplayFile::kFormat) return std::nullopt;
  const std::uint32_t size = word(kMagic.size() + 4);
  const std::size_t start = kMagic.size() + 8;
  // The length comes from the submission, so it is held to the limit and to the bytes really
  // present before the text is copied.
  if (size > kMaxVersion || size > bytes.size() - start) return std::nullopt;
  return std::string(bytes.substr(start, size));
}

}  // namespace

Leaderboard::Leaderboard(LeaderboardStore& store, VerifierPool& verifier,
                         std::function<std::string()> today)
    : store_(store), verifier_(verifier), today_(std::move(today)) {}

// Also used for the car key in Submit. The limit counts bytes, not characters, so a name of
// accented letters at two bytes each holds 32 of them.
bool Leaderboard::ValidName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes || !IsUtf8(name)) return false;
  // Testing single bytes is enough here: in valid UTF-8 each byte of a longer character is 0x80 or
  // above, so none can be mistaken for one of these controls.
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

// Checks run from cheap to costly, and each refusal returns at once, so the verifier sees only
// submissions of this build whose name was not taken by another key. The callback uses `this`, so
// the Leaderboard must outlive the jobs it has queued.
void Leaderboard::Submit(std::string body, std::string key,
                         std::function<void(WebReply)> answer) const {
  std::string why;
  std::optional<game::EventEntry> decoded = game::EventEntry::Decode(body, why);
  if (!decoded) return answer(Refused(422, kDamaged, why));
  if (!ValidName(decoded->player)) return answer(Refused(422, kBadName, "bad name"));
  // The car is the player's word (the replay does not say which catalog key it drove): it is
  // shown, so it must at least be text.
  if (!ValidName(decoded->car)) return answer(Refused(422, kDamaged, "bad car key"));
  // The version is read before anything runs: another build's game may step it differently.
  // Only the replay's head is read here: its frames (millions, in 16 MiB) are the game's to
  // step, not the network thread's to unpack.
  const std::optional<std::string> build = ReplayBuild(decoded->replay);
  if (!build) return answer(Refused(422, kDamaged, "not a replay"));
  if (*build != game::ReplayFile::ThisBuild()) {
    return answer(Refused(422, kOtherBuild, "build " + *build));
  }
  try {
    // An early test that spares a replay for a name this key does not own. It reserves nothing:
    // the name may be claimed while the job waits, so Record checks it again.
    if (store_.CheckName(decoded->player, key) == LeaderboardStore::NameCheck::kTaken) {
      return answer(Refused(403, kNameTaken, "name taken"));
    }
  } catch (const std::exception& failure) {
    return answer(JsonReply(503, Json{{"status", "busy"}},
                            std::string("database failed: ") + failure.what()));
  }
  // Shared because the callback is stored as a copyable function and needs the claim later. The
  // replay bytes move to the verifier, so a waiting job does not hold them twice.
  auto entry = std::make_shared<game::EventEntry>(std::move(*decoded));
  std::string bytes = std::move(entry->replay);
  entry->replay.clear();
  // `answer` is shared: Submit either takes the job (and its `done` answers) or does not.
  auto reply = std::make_shared<std::function<void(WebReply)>>(std::move(answer));
  const bool queued = verifier_.Submit(
      std::move(bytes), entry->eventId,
      [this, entry, key = std::move(key), reply](const VerifyOutcome& outcome) {
        using Status = VerifyOutcome::Status;
        // Only kFinished goes on to the comparison below; each other status answers and returns.
        // kFailed gives 503 and not 422, since it does not count against the submission.
        switch (outcome.status) {
          case Status::kFinished:
            break;
          case Status::kNoResult:
            return (*reply)(Refused(422, kNotReproduced, "the event did not finish"));
          case Status::kRefused:
            return (*reply)(Refused(422, kDamaged, "the game refused it: " + outcome.reason));
          case Status::kTimedOut:
          case Status::kCpuLimit:
            return (*reply)(Refused(422, kTimedOut, outcome.reason));
          case Status::kMemoryLimit:
            return (*reply)(Refused(422, kTooMuchMemory, outcome.reason));
          case Status::kFailed:
            return (*reply)(
                JsonReply(503, Json{{"status", "busy"}}, "verification failed: " + outcome.reason));
        }
        // The claim is compared as one line of text, so any difference in what the two lines
        // contain refuses the run.
        if (outcome.line != entry->ClaimLine()) {
          return (*reply)(Refused(422, kNotReproduced, "a different result"));
        }
        try {
          const LeaderboardRun run{entry->eventId, entry->kind,      entry->player,
                                   entry->car,     entry->completed, entry->result};
          const auto accepted = store_.Record(run, key, today_());
          // Nothing back means that the name was claimed with another key after the check made
          // before queueing.
          if (!accepted) return (*reply)(Refused(403, kNameTaken, "name taken"));
          Json body{{"status", "accepted"},
                    {"event", entry->eventId},
                    {"rank", accepted->rank ? Json(*accepted->rank) : Json(nullptr)},
                    {"best", accepted->best}};
          // Present only when this run claimed the name. The store keeps just a hash, so this
          // reply is the one chance to hand the key over.
          if (!accepted->key.empty()) body["key"] = accepted->key;
          (*reply)(JsonReply(200, body, accepted->key.empty() ? "accepted" : "accepted, claimed"));
        } catch (const std::exception& failure) {
          (*reply)(JsonReply(503, Json{{"status", "busy"}},
                             std::string("database failed: ") + failure.what()));
        }
      });
  // A job that was not taken never runs its callback, so the reply has to be sent here.
  if (!queued) (*reply)(JsonReply(503, Json{{"status", "busy"}}, "queue full"));
}

// An event without rows is not an error: it gives 200 with a null kind, an empty top list and a
// null player. The player part is also null when no name is given or that name has no row.
WebReply Leaderboard::Query(std::string_view query) const {
  std::string event;
  std::string player;
  if (!WebService::QueryValue(query, "event", event) ||
      !WebService::QueryValue(query, "player", player) || event.empty() ||
      event.size() > game::EventEntry::kMaxTextBytes) {
    return JsonReply(400, Json{{"status", "bad query"}}, "bad query");
  }
  try {
    Json top = Json::array();
    for (const LeaderboardRow& row : store_.Top(event)) {
      top.push_back(Json{{"rank", row.rank},
                         {"name", row.name},
                         {"car", row.car},
                         {"result", Shown(row.result)},
                         {"date", row.date}});
    }
    Json mine = nullptr;
    if (!player.empty()) {
      if (const auto row = store_.Find(event, player)) {
        // Rounded with Shown like the top rows, so a player listed in both places sees the same
        // figure.
        mine = Json{{"rank", row->rank}, {"result", Shown(row->result)}};
      }
    }
    const std::string kind = store_.KindOf(event);
    return JsonReply(200,
                     Json{{"event", event},
                          {"kind", kind.empty() ? Json(nullptr) : Json(kind)},
                          {"top", std::move(top)},
                          {"player", std::move(mine)}},
                     "table");
  } catch (const std::exception& failure) {
    return JsonReply(503, Json{{"status", "busy"}},
                     std::string("database failed: ") + failure.what());
  }
}

}  // namespace server
