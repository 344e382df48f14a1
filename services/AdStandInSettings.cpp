#include "services/AdStandInSettings.h"

#include <algorithm>
#include <optional>

#include "engine/core/Resources.h"

namespace services {

AdStandInSettings AdStandInSettings::Load() {
  AdStandInSettings settings;
  const std::optional<engine::Json> json = engine::Resources::LoadJson("Services/ServiceSettings");
  if (!json || !json->is_object()) return settings;
  const auto number = [&json](const char* key, double fallback) {
    const auto it = json->find(key);
    return it != json->end() && it->is_number() ? it->get<double>() : fallback;
  };
  // Out-of-range values are pulled in, not rejected: a delay of -2 becomes 0 and a failure rate of
  // 1.5 becomes 1.
  settings.loadDelaySeconds = std::max(0.0, number("adsLoadDelay", settings.loadDelaySeconds));
  settings.failureRate = std::clamp(number("adsFailureRate", settings.failureRate), 0.0, 1.0);
  settings.rewardSeconds = std::max(0.0, number("adsRewardSeconds", settings.rewardSeconds));
  return settings;
}

}  // namespace services
