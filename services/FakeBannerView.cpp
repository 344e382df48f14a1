/*
 * Counts banner loads and hides the banner, or throws on request.
 */
#include "services/FakeBannerView.h"

#include <stdexcept>
#include <utility>

namespace services {

FakeBannerView::FakeBannerView(std::string unit, AdSize size, AdPosition position)
    : unit(std::move(unit)), size(size), position(position) {}

void FakeBannerView::Load(const AdRequest& /*request*/) {
  ++loads;
}

void FakeBannerView::Hide() {
  // Throws before visible changes, so a failed Hide leaves it as it was.
  if (throwOnHide) throw std::runtime_error("fake hide failure");
  visible = false;
}

}  // namespace services
