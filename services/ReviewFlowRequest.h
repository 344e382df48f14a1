#pragma once

#include <optional>
#include <string>

#include "engine/core/AsyncOperation.h"

namespace services {

// What the review service hands back for a review flow: an opaque token the dialog would be
// launched with.
struct ReviewInfo {
  std::string token;
};

// A pending request for a review flow; a routine can co_await it.
class ReviewFlowRequest final : public engine::AsyncOperation {
 public:
  bool IsDone() const override { return done_; }
  // Empty when the request worked.
  const std::string& error() const { return error_; }
  // Set once the request finished without error.
  const std::optional<ReviewInfo>& result() const { return result_; }

  void Succeed(ReviewInfo info);
  void Fail(std::string error);

 private:
  bool done_ = false;
  std::string error_;
  std::optional<ReviewInfo> result_;
};

}  // namespace services
