/*
 * Turns the leaderboard service's JSON into plain structs, tolerating missing or mistyped fields.
 * Small readers fetch one field each and fall back to an empty string or zero, so a bad field
 * costs only itself, while an answer without a "top" list is rejected whole. Text passes through
 * ShownText() to bound its length, and submit answers are classified by HTTP status first, then by
 * body.
 */
#include "game/events/LeaderboardBoard.h"

#include <cmath>
#include <limits>

#include "engine/core/Record.h"

namespace game {

namespace {

constexpr std::size_t kMaxNameBytes = 40;
constexpr std::size_t kMaxReasonBytes = 120;

std::string StringAt(const engine::Json& object, const char* key, std::size_t maxBytes) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return {};
  return ShownText(it->get_ref<const std::string&>(), maxBytes);
}

int IntAt(const engine::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return 0;
  const double value = it->get<double>();
  // The range is checked on the double because converting an out-of-range value to int is
  // undefined behaviour. Fractions are truncated: 3.9 becomes 3.
  if (!std::isfinite(value) || value < 0.0 || value > std::numeric_limits<int>::max()) return 0;
  return static_cast<int>(value);
}

float FloatAt(const engine::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return 0.0F;
  const double value = it->get<double>();
  // The bound lies well below float's maximum of about 3.4e38, so the conversion can't overflow.
  return std::isfinite(value) && std::abs(value) < 1e30 ? static_cast<float>(value) : 0.0F;
}

// The id may come as text or as a number.
std::string IdAt(const engine::Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) return {};
  if (it->is_string()) return ShownText(it->get_ref<const std::string&>(), kMaxNameBytes);
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  return {};
}

}  // namespace

std::string ShownText(std::string_view text, std::size_t maxBytes) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above pass, which keeps accented UTF-8 letters whole.
    if (byte < 0x20 || byte == 0x7F) continue;
    shown.push_back(c);
  }
  if (shown.size() <= maxBytes) return shown;
  // shown[cut] is the first byte to be dropped. If it continues a character, that character would
  // be split, so the cut moves back to its lead byte: "é" in bytes 9 and 10 with maxBytes 10
  // leaves 9 bytes.
  std::size_t cut = maxBytes;
  // Back to the start of a character: continuation bytes are 10xxxxxx.
  while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0U) == 0x80U)
    --cut;
  shown.resize(cut);
  return shown;
}

bool IsSendableKey(std::string_view key) {
  if (key.empty() || key.size() > 256) return false;
  for (const char c : key) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second.
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
}

std::optional<LeaderboardBoard> LeaderboardBoard::Parse(std::string_view json,
                                                        std::string& problem) {
  // The false argument makes malformed text give a discarded value instead of an exception.
  const engine::Json root = engine::Json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    problem = "the leaderboard's answer is not a JSON object";
    return std::nullopt;
  }
  const auto top = root.find("top");
  if (top == root.end() || !top->is_array()) {
    problem = "the leaderboard's answer has no \"top\" list";
    return std::nullopt;
  }
  LeaderboardBoard board;
  board.event = IdAt(root, "event");
  board.kind = StringAt(root, "kind", kMaxNameBytes);
  for (const engine::Json& entry : *top) {
    // Only accepted rows count towards the limit; entries that aren't objects are skipped without
    // using up a place.
    if (board.top.size() == kTop) break;
    if (!entry.is_object()) continue;
    LeaderboardRow row;
    row.rank = IntAt(entry, "rank");
    row.name = StringAt(entry, "name", kMaxNameBytes);
    row.car = StringAt(entry, "car", kMaxNameBytes);
    row.result = FloatAt(entry, "result");
    // Ten bytes hold exactly "YYYY-MM-DD", so a longer timestamp loses its time part.
    row.date = StringAt(entry, "date", 10);
    board.top.push_back(std::move(row));
  }
  const auto player = root.find("player");
  if (player != root.end() && player->is_object()) {
    LeaderboardRow row;
    row.rank = IntAt(*player, "rank");
    row.result = FloatAt(*player, "result");
    // Ranks start at 1, so 0 means absent or unreadable and the player counts as not placed.
    if (row.rank > 0) board.player = row;
  }
  return board;
}

SubmitAnswer SubmitAnswer::From(bool transportOk, int statusCode, std::string_view body) {
  SubmitAnswer answer;
  // The status stays kFailed here, as for any code and body not matched below.
  if (!transportOk && statusCode == 0) return answer;
  const engine::Json root = engine::Json::parse(body, nullptr, false);
  const bool object = !root.is_discarded() && root.is_object();
  const std::string status = object ? StringAt(root, "status", kMaxNameBytes) : std::string();
  if (object) answer.reason = StringAt(root, "reason", kMaxReasonBytes);
  // Both must agree: a 200 whose body doesn't say "accepted" stays kFailed.
  if (statusCode == 200 && status == "accepted") {
    answer.status = Status::kAccepted;
    answer.rank = IntAt(root, "rank");
    const auto best = root.find("best");
    answer.best = best != root.end() && best->is_boolean() && best->get<bool>();
    const auto key = root.find("key");
    // A key that couldn't go into a request header is dropped, leaving the answer accepted but
    // keyless.
    if (key != root.end() && key->is_string() && IsSendableKey(key->get_ref<const std::string&>()))
      answer.key = key->get<std::string>();
  } else if (statusCode == 422) {
    answer.status = Status::kRefused;
  } else if (statusCode == 403) {
    answer.status = Status::kNameTaken;
  } else if (statusCode == 503) {
    answer.status = Status::kBusy;
  }
  return answer;
}

}  // namespace game
