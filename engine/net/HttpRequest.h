#pragma once

#include <atomic>
#include <string>

#include "engine/core/AsyncOperation.h"

namespace engine {

class Http;

// One HTTP(S) GET made by Http::Get. The transfer runs on the HTTP worker thread; the result
// is filled in on the main thread (through MainThread::Post), so a routine can co_await the
// request and then read every field without locks. Read the fields on the main thread only.
class HttpRequest final : public AsyncOperation {
 public:
  explicit HttpRequest(std::string url);

  bool IsDone() const override { return done_.load(std::memory_order_acquire); }

  const std::string& url() const { return url_; }
  // The transfer worked and the server answered with a 2xx status.
  bool success() const { return success_; }
  // The final HTTP status after redirects; 0 when no response arrived.
  int statusCode() const { return statusCode_; }
  // The response body, also kept for error statuses; empty when the transfer failed.
  const std::string& body() const { return body_; }
  // Why the request failed; empty on success.
  const std::string& error() const { return error_; }

 private:
  friend class Http;

  // Fills in the result and marks the request done; main thread only.
  void Complete(bool success, int statusCode, std::string body, std::string error);

  std::string url_;
  std::atomic<bool> done_{false};
  bool success_ = false;
  int statusCode_ = 0;
  std::string body_;
  std::string error_;
};

}  // namespace engine
