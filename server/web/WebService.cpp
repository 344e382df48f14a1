/*
 * Turns a request's method and target into an answer, apart from any socket. Handle picks by path
 * between redeeming a code, a leaderboard query, the policies page, a redirect and an error, and
 * answers at once. HandleWithBody passes a submission on to the leaderboard and gives the rest to
 * Handle; BodyLimit is the test that separates the two, for the caller as well. Requests may come
 * from several threads and the leaderboard pointer is read without a lock, so SetLeaderboard
 * belongs before serving starts.
 */
#include "server/web/WebService.h"

#include <exception>

#include "game/i18n/TextCase.h"
#include "game/replay/EventEntry.h"
#include "server/web/CodeStore.h"
#include "server/web/Leaderboard.h"
#include "server/web/WebOptions.h"

namespace server {

namespace {

// The value of one hex digit in either case, or -1, which Decode takes as a broken escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One pass, so a decoded '%' is not decoded again: "a%2Bb+c" gives "a+b c" and "%2541" gives
// "%41". On false, `out` holds the part decoded so far.
bool Decode(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c != '%') {
      out.push_back(c);
    } else {
      // Both digits must exist: "%41" has size 3 and passes at i = 0, "%4" has size 2 and fails.
      if (i + 2 >= text.size()) return false;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return false;
      out.push_back(static_cast<char>(high * 16 + low));
      i += 2;
    }
  }
  return true;
}

WebReply Plain(int status, std::string body, std::string route, std::string outcome) {
  WebReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.route = std::move(route);
  reply.outcome = std::move(outcome);
  return reply;
}

}  // namespace

WebService::WebService(CodeStore& store, std::function<std::string()> today)
    : store_(store), today_(std::move(today)) {}

// Reads to the end even after a match, so a broken escape anywhere fails the whole query.
// "code=a&code=b" gives "a"; "code" without '=' gives an empty value.
bool WebService::QueryValue(std::string_view query, std::string_view key, std::string& value) {
  value.clear();
  bool found = false;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    const std::size_t eq = pair.find('=');
    std::string name;
    std::string decoded;
    // Names are decoded too, so "c%6Fde=x" matches "code".
    if (!Decode(pair.substr(0, eq), name)) return false;
    if (!Decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1), decoded)) {
      return false;
    }
    // The first one counts, as in the game's own query helper.
    if (!found && name == key) {
      value = std::move(decoded);
      found = true;
    }
  }
  return true;
}

WebReply WebService::Handle(std::string_view method, std::string_view target) const {
  const std::size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  const std::string_view query =
      question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  const bool known = path == kRewardPath || path == kPoliciesPath || path == "/zelta/policies";
  const bool board = leaderboard_ != nullptr &&
                     (path == Leaderboard::kQueryPath || path == Leaderboard::kSubmitPath);
  // A fixed label for the log; an unknown path becomes "other" and is not itself logged.
  const std::string route = path == kRewardPath ? "reward"
                            : known             ? "policies"
                            : board             ? "leaderboard"
                                                : "other";
  // Comes before the general method check because this path allows only POST, and a POST here is
  // taken by HandleWithBody.
  if (board && path == Leaderboard::kSubmitPath) {
    WebReply reply = Plain(405, "only POST\n", route, "method not allowed");
    reply.headers.emplace_back("Allow", "POST");
    return reply;
  }
  // Checked before the path is looked up, so a POST to an unknown path gets 405, not 404.
  if (method != "GET" && method != "HEAD") {
    WebReply reply = Plain(405, "only GET and HEAD\n", route, "method not allowed");
    reply.headers.emplace_back("Allow", "GET, HEAD");
    return reply;
  }
  if (path == kRewardPath) return Reward(query);
  if (board) return leaderboard_->Query(query);
  if (path == kPoliciesPath) {
    WebReply reply = Plain(200, PoliciesPage(), route, "page");
    reply.contentType = "text/html; charset=utf-8";
    return reply;
  }
  if (path == "/zelta/policies") {
    WebReply reply = Plain(301, "", route, "moved");
    reply.headers.emplace_back("Location", std::string(kPoliciesPath));
    return reply;
  }
  return Plain(404, "not found\n", route, "not found");
}

// The query is cut off first, so "?x=1" after the submit path changes nothing.
std::size_t WebService::BodyLimit(std::string_view method, std::string_view target) const {
  const std::string_view path = target.substr(0, target.find('?'));
  return leaderboard_ != nullptr && method == "POST" && path == Leaderboard::kSubmitPath
             ? game::EventEntry::kMaxBytes
             : 0;
}

std::size_t WebService::LargestBody() const {
  return leaderboard_ != nullptr ? game::EventEntry::kMaxBytes : 0;
}

void WebService::HandleWithBody(std::string_view method, std::string_view target, std::string body,
                                std::string key, std::function<void(WebReply)> answer) const {
  // Lets a caller send any request here: one without a body is answered before this call returns.
  if (BodyLimit(method, target) == 0) {
    answer(Handle(method, target));
    return;
  }
  leaderboard_->Submit(std::move(body), std::move(key), std::move(answer));
}

WebReply WebService::Reward(std::string_view query) const {
  std::string code;
  // Only a broken escape is a 400; a missing code decodes to empty and ends as "undefined".
  if (!QueryValue(query, "code", code)) return Plain(400, "bad query\n", "reward", "bad query");
  // The game lower-cases before sending; a hand-typed URL gets the same treatment. A text
  // that cannot be a code is unknown without asking the database.
  const std::string key = WebOptions::NormaliseCode(code);
  try {
    const std::optional<std::int32_t> coins =
        key.empty() ? std::nullopt : store_.Redeem(key, today_());
    // Still status 200: the game recognises an unknown code by the body text.
    if (!coins) return Plain(200, std::string(kUndefined), "reward", "undefined");
    return Plain(200, std::to_string(*coins), "reward", "paid");
  } catch (const std::exception& failure) {
    // The game shows "Falha ao resgatar!" and the player may retry; the use was not taken.
    return Plain(503, "try again later\n", "reward",
                 std::string("database failed: ") + failure.what());
  }
}

}  // namespace server
