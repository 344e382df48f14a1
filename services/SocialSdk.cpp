#include "services/SocialSdk.h"

#include <mutex>
#include <utility>

#include "services/DesktopSocialSdk.h"

namespace services {

namespace {

struct Installed {
  std::mutex mutex;
  std::shared_ptr<SocialSdk> sdk;
};

Installed& Slot() {
  // Never destroyed, like the ad network's slot: late callbacks may still reach it at exit.
  static auto* slot = new Installed();  // NOLINT(cppcoreguidelines-owning-memory)
  return *slot;
}

}  // namespace

SocialSdk& SocialSdk::Current() {
  Installed& slot = Slot();
  const std::lock_guard lock(slot.mutex);
  if (!slot.sdk) slot.sdk = std::make_shared<DesktopSocialSdk>();
  return *slot.sdk;
}

void SocialSdk::SetCurrent(std::shared_ptr<SocialSdk> sdk) {
  std::shared_ptr<SocialSdk> old;
  Installed& slot = Slot();
  const std::lock_guard lock(slot.mutex);
  old = std::exchange(slot.sdk, std::move(sdk));
}

}  // namespace services
