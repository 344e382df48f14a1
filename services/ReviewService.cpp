/*
 * Makes review services through a replaceable factory kept in one function-local static, falling
 * back to LocalReviewService while that factory is empty.
 */
#include "services/ReviewService.h"

#include <utility>

#include "services/LocalReviewService.h"

namespace services {

namespace {
std::function<std::unique_ptr<ReviewService>()>& Factory() {
  static std::function<std::unique_ptr<ReviewService>()> factory;
  return factory;
}
}  // namespace

std::unique_ptr<ReviewService> ReviewService::Create() {
  // Looked up on each call, so a swap leaves services already made alone.
  if (Factory()) return Factory()();
  return std::make_unique<LocalReviewService>();
}

void ReviewService::SetFactoryForTests(std::function<std::unique_ptr<ReviewService>()> factory) {
  Factory() = std::move(factory);
}

}  // namespace services
