#pragma once

#include <functional>
#include <memory>

#include "services/ReviewFlowRequest.h"

namespace services {

// The platform's in-app review service: asks for a review flow the store dialog would run in.
class ReviewService {
 public:
  virtual ~ReviewService() = default;
  virtual std::shared_ptr<ReviewFlowRequest> RequestReviewFlow() = 0;

  // The service of this platform (the desktop has none: a stand-in that completes at once
  // without error). Tests may swap the maker; an empty function restores the stand-in.
  static std::unique_ptr<ReviewService> Create();
  static void SetFactoryForTests(std::function<std::unique_ptr<ReviewService>()> factory);
};

}  // namespace services
