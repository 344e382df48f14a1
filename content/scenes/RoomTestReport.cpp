/*
 * Logs a line for each object in the client's table on a repeating timer that Start sets going,
 * the first time after one full period.
 */
#include "content/scenes/RoomTestReport.h"

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/net/ClientServer.h"
#include "game/net/GameObjectSync.h"

namespace content {

void RoomTestReport::Start() {
  InvokeRepeating(
      "Report", [this] { Report(); }, period, period);
}

void RoomTestReport::Report() const {
  const game::ClientServer* const client = game::ClientServer::instance;
  // Without a client there is nothing to list, so this round writes nothing and the timer tries
  // again next period.
  if (client == nullptr) return;
  for (const std::string& id : client->serverObjects.Ids()) {
    const game::GameObjectSync* const object = client->serverObjects.Find(id);
    // An id that no longer leads to an object is passed over.
    if (object == nullptr) continue;
    const engine::Vector3 p = object->transform().position();
    engine::Log::Info(fmt::format("room object {} {} {:.3f} {:.3f} {:.3f}", id,
                                  object->isLocal() ? "local" : "remote", p.x, p.y, p.z));
  }
}

}  // namespace content
