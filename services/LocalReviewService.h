#pragma once

#include <memory>

#include "services/ReviewService.h"

namespace services {

// The desktop stand-in for the store's review service: every request finishes at once with a
// result and no error, and no dialog is ever shown.
class LocalReviewService final : public ReviewService {
 public:
  std::shared_ptr<ReviewFlowRequest> RequestReviewFlow() override;
};

}  // namespace services
