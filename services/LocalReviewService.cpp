/*
 * Returns a review request that has already succeeded before the caller receives it.
 */
#include "services/LocalReviewService.h"

namespace services {

std::shared_ptr<ReviewFlowRequest> LocalReviewService::RequestReviewFlow() {
  auto request = std::make_shared<ReviewFlowRequest>();
  request->Succeed(ReviewInfo{"local"});
  return request;
}

}  // namespace services
