#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

class CodeStore;
class Leaderboard;

// One answer of the web service, before it goes on the wire.
struct WebReply {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // besides type and length
  // For the log: what the request was for and how it ended, never what it carried.
  std::string route;
  std::string outcome;
};

// What the service answers, apart from the network: the redeem-code endpoint and the
// policies page. Any thread.
class WebService {
 public:
  static constexpr std::string_view kRewardPath = "/zelta/reward";
  static constexpr std::string_view kPoliciesPath = "/zelta/policies/";
  // The game's "code is unknown" answer, exact.
  static constexpr std::string_view kUndefined = "undefined";

  // `today` gives the UTC date ("YYYY-MM-DD") that expiry is checked against.
  WebService(CodeStore& store, std::function<std::string()> today);

  // `target` is the request's path and query as sent. Only GET and HEAD are served.
  WebReply Handle(std::string_view method, std::string_view target) const;

  // The leaderboard's endpoints, when the service has one (it outlives the service's use).
  void SetLeaderboard(const Leaderboard* leaderboard) { leaderboard_ = leaderboard; }
  // The bytes of body a request may carry: 0 for all but a leaderboard submission.
  std::size_t BodyLimit(std::string_view method, std::string_view target) const;
  // The largest BodyLimit of any request.
  std::size_t LargestBody() const;
  // A request that carries a body (BodyLimit above 0): answered through `answer` exactly once,
  // perhaps from another thread. `key` is its X-Player-Key header, empty when absent.
  void HandleWithBody(std::string_view method, std::string_view target, std::string body,
                      std::string key, std::function<void(WebReply)> answer) const;

  // The value of `key` in a query string, percent-decoded ('+' is a space); empty when the
  // key is absent. False when an escape in the query is broken.
  static bool QueryValue(std::string_view query, std::string_view key, std::string& value);
  // The privacy policy, a whole HTML page in Portuguese.
  static const std::string& PoliciesPage();

 private:
  WebReply Reward(std::string_view query) const;

  CodeStore& store_;
  std::function<std::string()> today_;
  const Leaderboard* leaderboard_ = nullptr;
};

}  // namespace server
