#include "services/AdNetwork.h"

#include <cstdlib>
#include <mutex>
#include <utility>

#include "services/DesktopAdNetwork.h"

namespace services {

namespace {

struct Installed {
  std::mutex mutex;
  std::shared_ptr<AdNetwork> network;
};

Installed& Slot() {
  // Never destroyed: wrappers held by run-wide statics reach it until the very end.
  static auto* slot = new Installed();  // NOLINT(cppcoreguidelines-owning-memory)
  return *slot;
}

}  // namespace

std::shared_ptr<AdNetwork> AdNetwork::Shared() {
  Installed& slot = Slot();
  const std::lock_guard lock(slot.mutex);
  if (!slot.network) {
    slot.network = std::make_shared<DesktopAdNetwork>();
    // The stand-in lives to the very end; its thread must not answer into the engine's queue
    // while static destructors run, so it stops first (exit handlers run before the
    // destructors of statics made earlier, like the main-thread queue).
    static const bool stopAtExit = [] {
      return std::atexit([] {
               Installed& s = Slot();
               const std::lock_guard exitLock(s.mutex);
               if (auto* desktop = dynamic_cast<DesktopAdNetwork*>(s.network.get()))
                 desktop->Shutdown();
             }) == 0;
    }();
    (void)stopAtExit;
  }
  return slot.network;
}

AdNetwork& AdNetwork::Current() {
  return *Shared();
}

void AdNetwork::SetCurrent(std::shared_ptr<AdNetwork> network) {
  std::shared_ptr<AdNetwork> old;
  Installed& slot = Slot();
  const std::lock_guard lock(slot.mutex);
  old = std::exchange(slot.network, std::move(network));
}

}  // namespace services
