#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/math/Vector3.h"
#include "game/net/BytePacket.h"
#include "game/net/ClientServer.h"
#include "game/net/Handlers.h"
#include "tests/support/EngineFixture.h"

namespace game::testing {

using Bytes = std::vector<std::uint8_t>;

// A received message as the server writes it: engine type, handler code, then the fields.
class Message {
 public:
  Message(std::int32_t type, Handlers code) {
    packet_.Write(type);
    packet_.Write(Code(code));
  }
  Message& Str(const std::string& value) {
    packet_.Write(value);
    return *this;
  }
  Message& Int(std::int32_t value) {
    packet_.Write(value);
    return *this;
  }
  Message& Vec(engine::Vector3 value) {
    packet_.Write(value);
    return *this;
  }
  const Bytes& bytes() const { return packet_.bytes; }
  operator const Bytes&() const { return packet_.bytes; }  // NOLINT(google-explicit-constructor)

 private:
  BytePacket packet_;
};

inline Message Add(const std::string& owner, std::int32_t templateIndex, std::int32_t position,
                   const std::string& id) {
  return std::move(
      Message(9, Handlers::ADD_OBJECT).Str(owner).Int(templateIndex).Int(position).Str(id));
}

inline Message Update(const std::string& id, engine::Vector3 position, engine::Vector3 angles) {
  return std::move(Message(4, Handlers::UPDATE_OBJECT).Str(id).Vec(position).Vec(angles));
}

inline engine::Prefab CubeTemplate() {
  return engine::Prefab{"Cube", [](engine::Transform* parent) -> engine::GameObject& {
                          return engine::GameObject::Create("Cube", parent);
                        }};
}

class RoomClientTest : public testing_support::EngineTest {
 protected:
  // A room client with one template that connects only when told, started by one frame.
  ClientServer& MakeClient(const std::string& url = "ws://127.0.0.1:1/", bool connect = false) {
    auto& client = engine::GameObject::Create("ClientServer").AddComponent<ClientServer>();
    client.url = url;
    client.autoConnect = connect;
    client.store.list.push_back(CubeTemplate());
    Step();
    return client;
  }
  // Gives the client its id and a room, as the server would.
  void Join(ClientServer& client, const std::string& id = "me") {
    client.OnMessage(Message(4, Handlers::ON_CONNECTED).Str(id));
    client.OnMessage(Message(4, Handlers::JOIN_RANDOM_ROOM).Str("sala-1"));
  }
  // Steps frames until `done` holds, for at most `seconds` of wall time.
  bool StepUntil(const std::function<bool()>& done, double seconds = 10.0) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
};

}  // namespace game::testing
