#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "game/gameplay/TargetManager.h"
#include "game/net/BytePacket.h"
#include "game/net/CarSync.h"
#include "game/net/ClientServer.h"
#include "game/net/Handlers.h"

namespace {

// Fields go out in the order they are written, without names, so type, code and text must keep
// this sequence.
std::vector<std::uint8_t> Message(std::int32_t type, game::Handlers code, const std::string& text) {
  game::BytePacket packet;
  packet.Write(type);
  packet.Write(game::Code(code));
  packet.Write(text);
  return packet.bytes;
}

// The server's welcome, then `count` objects of another player ("o0", "o1" …) announced.
void AnnounceOthers(game::ClientServer& client, int count) {
  client.OnMessage(Message(4, game::Handlers::ON_CONNECTED, "me"));
  for (int i = 0; i < count; ++i) {
    game::BytePacket add;
    add.Write(std::int32_t{9});
    add.Write(game::Code(game::Handlers::ADD_OBJECT));
    add.Write(std::string("you"));
    add.Write(std::int32_t{0});
    add.Write(std::int32_t{0});
    add.Write("o" + std::to_string(i));
    client.OnMessage(add.bytes);
  }
}

// A room client holding `count` copies of other players' objects.
game::ClientServer& RoomOf(int count) {
  auto& client = engine::GameObject::Create("Room").AddComponent<game::ClientServer>();
  client.url = "ws://127.0.0.1:1/";
  client.autoConnect = false;
  client.store.list.push_back(
      engine::Prefab{"Cube", [](engine::Transform* parent) -> engine::GameObject& {
                       return engine::GameObject::Create("Cube", parent);
                     }});
  engine::Engine::Current().Step();
  AnnounceOthers(client, count);
  engine::Engine::Current().Step();
  return client;
}

// One UPDATE_OBJECT as the receiving thread handles it: history, log line, dispatch, registry
// lookup under its lock and the transform's read. It should grow with the log of the count.
void BM_UpdateObjectReceived(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Engine engine;
  const int count = static_cast<int>(state.range(0));
  game::ClientServer& client = RoomOf(count);
  // Packets are built ahead so that only their handling is timed.
  std::vector<std::vector<std::uint8_t>> updates;
  for (int i = 0; i < count; ++i) {
    game::BytePacket update;
    update.Write(std::int32_t{4});
    update.Write(game::Code(game::Handlers::UPDATE_OBJECT));
    update.Write("o" + std::to_string(i));
    update.Write(engine::Vector3{1, 2, 3});
    update.Write(engine::Vector3{0, 90, 0});
    updates.push_back(update.bytes);
  }
  std::size_t next = 0;
  for (auto _ : state) {
    client.OnMessage(updates[next]);
    // Going round all copies spreads the lookups over the whole registry. The count must be at
    // least 1, or this divides by zero.
    next = (next + 1) % updates.size();
  }
  state.SetItemsProcessed(state.iterations());
  engine::Log::SetStderr(true);
}
BENCHMARK(BM_UpdateObjectReceived)->Arg(8)->Arg(1000)->Arg(10000);

// A frame of a room whose copies all glide towards their last pose.
void BM_FrameOfGlidingCopies(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Engine engine;
  RoomOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    engine.Step();
  }
  // Items are copies, not frames: 10 frames of 1,000 copies count as 10,000.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  engine::Log::SetStderr(true);
}
BENCHMARK(BM_FrameOfGlidingCopies)->Arg(8)->Arg(1000);

// A remote car's state as its owner sends it, after the message header and the id.
void WriteCarState(game::BytePacket& packet, float x, float z, float senderTime) {
  packet.Write(engine::Vector3{x, 0.6F, z});
  packet.Write(engine::Vector3{0.0F, 90.0F, 0.0F});
  packet.Write(engine::Vector3{0.0F, 0.0F, 10.0F});
  packet.Write(senderTime);
  for (int i = 0; i < 3; ++i)
    packet.Write(std::int32_t{-1});  // paint, windows, rims
  packet.Write(std::int32_t{0});
  packet.Write(0.0F);
  packet.Write(std::int32_t{0});
  packet.Write(std::string("Jogador"));
}

// A frame of a room of `count` remote cars (kinematic boxes), each of which received a state
// since the last frame: the receive, the buffer, the interpolation and the kinematic move.
void BM_FrameOfRemoteCars(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Engine engine;
  const int count = static_cast<int>(state.range(0));
  // As in the drive, where the cars look for the player's car to keep clear of.
  engine::GameObject::Create("TargetManager").AddComponent<game::TargetManager>();
  auto& client = engine::GameObject::Create("Room").AddComponent<game::ClientServer>();
  client.url = "ws://127.0.0.1:1/";
  client.autoConnect = false;
  client.store.list.push_back(
      engine::Prefab{"Car", [](engine::Transform* parent) -> engine::GameObject& {
                       engine::GameObject& car = engine::GameObject::Create("Car", parent);
                       auto& body = car.AddComponent<engine::Rigidbody>();
                       body.isKinematic = true;
                       body.useGravity = false;
                       car.AddComponent<engine::BoxCollider>().size = {1.8F, 1.2F, 4.2F};
                       car.AddComponent<game::CarSync>();
                       return car;
                     }});
  engine.Step();
  AnnounceOthers(client, count);
  engine.Step();
  int frame = 0;
  const auto send = [&] {
    const float t = static_cast<float>(frame++) / 60.0F;
    for (int i = 0; i < count; ++i) {
      game::BytePacket update;
      update.Write(std::int32_t{4});
      update.Write(game::Code(game::Handlers::UPDATE_OBJECT));
      update.Write("o" + std::to_string(i));
      // Cars 6 m apart along x, all driving along z.
      WriteCarState(update, 6.0F * static_cast<float>(i), 10.0F * t, t);
      client.OnMessage(update.bytes);
    }
  };
  // Placed and settled before the frames that count.
  for (int i = 0; i < 3; ++i) {
    send();
    engine.Step();
  }
  for (auto _ : state) {
    send();
    engine.Step();
  }
  state.SetItemsProcessed(state.iterations() * count);
  engine::Log::SetStderr(true);
}
BENCHMARK(BM_FrameOfRemoteCars)->Arg(7)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A remote car as far as the physics world is concerned: a kinematic body with its box and
// the four wheels every catalog car has. Each one built stands 6 m beside the last, as the cars
// of a room are spread over the city, not stacked in one place.
engine::Prefab WheeledCarTemplate() {
  auto built = std::make_shared<int>(0);
  return engine::Prefab{
      "Car", [built](engine::Transform* parent) -> engine::GameObject& {
        engine::GameObject& car = engine::GameObject::Create("Car", parent);
        car.transform().SetPosition({6.0F * static_cast<float>((*built)++), 0.6F, 0.0F});
        auto& body = car.AddComponent<engine::Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        car.AddComponent<engine::BoxCollider>().size = {1.8F, 1.2F, 4.2F};
        for (int w = 0; w < 4; ++w) {
          engine::GameObject& wheel = engine::GameObject::Create("Wheel", &car.transform());
          wheel.transform().SetLocalPosition(
              {w % 2 == 0 ? -0.8F : 0.8F, -0.3F, w < 2 ? 1.3F : -1.3F});
          wheel.AddComponent<engine::WheelCollider>();
        }
        car.AddComponent<game::CarSync>();
        return car;
      }};
}

// Everyone leaves a room of `count` remote cars at once: one REMOVE_OBJECT each, then the frame
// that destroys them and takes their bodies, colliders and wheels out of the physics world.
// Linear in the count: 1,000 cost about a hundred times what 10 do.
void BM_RemoveRemoteCars(benchmark::State& state) {
  engine::Log::SetStderr(false);
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    {
      engine::Engine engine;
      auto& client = engine::GameObject::Create("Room").AddComponent<game::ClientServer>();
      client.url = "ws://127.0.0.1:1/";
      client.autoConnect = false;
      client.store.list.push_back(WheeledCarTemplate());
      engine.Step();
      AnnounceOthers(client, count);
      engine.Step();
      engine.Step();  // in the world, stepped once
      state.ResumeTiming();
      for (int i = 0; i < count; ++i)
        client.OnMessage(Message(9, game::Handlers::REMOVE_OBJECT, "o" + std::to_string(i)));
      engine.Step();
      engine.Step();  // the world without them
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  engine::Log::SetStderr(true);
}
BENCHMARK(BM_RemoveRemoteCars)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
