#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace engine {

// HTTP(S) GET and POST for the game. Transfers run on one worker thread (curl's multi interface);
// each request completes on the main thread at the start of a frame, so polling or co_awaiting it
// never blocks the frame loop. Every function here is safe from any thread.
class Http {
 public:
  static constexpr double kDefaultConnectTimeout = 10.0;  // seconds
  static constexpr double kDefaultTotalTimeout = 30.0;    // seconds
  static constexpr long kMaxRedirects = 5;
  static constexpr std::size_t kMaxBodyBytes = std::size_t{8} * 1024 * 1024;

  // Starts a GET of `url` (http or https only; TLS peer and host are verified). A malformed
  // URL gives a request that fails with the reason; nothing throws. Raw UTF-8 in the path or
  // query is sent percent-encoded (request->url() keeps the text as given); a non-ASCII host
  // name is refused.
  static std::shared_ptr<HttpRequest> Get(std::string url);
  // Starts a POST of `body` (sent as it is, binary safe) to `url`, checked as Get checks it,
  // with extra header lines ("Name: value"). A redirect is not followed: a submission goes
  // where it was sent or nowhere. A header line with a line break fails the request before
  // anything is sent. `totalSeconds` above zero replaces the total timeout for this request
  // (an answer the server works on for long).
  static std::shared_ptr<HttpRequest> Post(std::string url, std::string body,
                                           std::vector<std::string> headers = {},
                                           double totalSeconds = 0.0);
  // Timeouts for requests started after this call; both must be above zero.
  static void SetTimeouts(double connectSeconds, double totalSeconds);
  // Percent-encodes a UTF-8 query value: RFC 3986 unreserved characters stay, every other byte
  // becomes %XX.
  static std::string EscapeQueryValue(std::string_view value);
  // Cancels pending requests (they fail with a cancellation error) and joins the worker. Safe
  // to call twice; a later Get starts a fresh worker. Also runs at process exit.
  static void Shutdown();

 private:
  class Worker;
  struct State;

  static State& TheState();
  static std::shared_ptr<HttpRequest> Send(std::string url, bool post, std::string body,
                                           std::vector<std::string> headers, double totalSeconds);
  // Hands a result to the main thread, where it completes the request.
  static void PostResult(std::shared_ptr<HttpRequest> request, bool success, int statusCode,
                         std::string body, std::string error);
};

}  // namespace engine
