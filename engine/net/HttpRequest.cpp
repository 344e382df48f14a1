/*
 * Fills in a request's result fields, then marks it done.
 */
#include "engine/net/HttpRequest.h"

#include <utility>

namespace engine {

HttpRequest::HttpRequest(std::string url) : url_(std::move(url)) {}

void HttpRequest::Complete(bool success, int statusCode, std::string body, std::string error) {
  success_ = success;
  statusCode_ = statusCode;
  body_ = std::move(body);
  error_ = std::move(error);
  // Stored last: an IsDone that returns true also makes the fields above visible.
  done_.store(true, std::memory_order_release);
}

}  // namespace engine
