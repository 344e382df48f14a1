/*
 * Records one outcome, clearing the opposite one, before marking the request done.
 */
#include "services/ReviewFlowRequest.h"

#include <utility>

namespace services {

void ReviewFlowRequest::Succeed(ReviewInfo info) {
  result_ = std::move(info);
  error_.clear();
  done_ = true;
}

void ReviewFlowRequest::Fail(std::string error) {
  result_.reset();
  // An empty message is replaced so that a failure has text.
  error_ = error.empty() ? std::string("Review request failed") : std::move(error);
  done_ = true;
}

}  // namespace services
