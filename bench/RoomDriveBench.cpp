// Headless frames of the city drive in a room, with 7 other players' cars (the catalog's cars
// as kinematic bodies following ten states a second, their name tags and minimap blips)
// against the same drive offline: what a full room of 8 costs a frame beyond driving alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "content/BuildList.h"
#include "content/gameplay/RoomDrive.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/core/math/Vector3.h"
#include "game/gameplay/TargetManager.h"
#include "game/net/BytePacket.h"
#include "game/net/ClientServer.h"
#include "game/net/Handlers.h"
#include "game/net/RemoteCarsView.h"
#include "kit/VehicleController.h"
#include "tests/support/TempDir.h"

namespace {

std::vector<std::uint8_t> Header(std::int32_t type, game::Handlers code) {
  game::BytePacket packet;
  packet.Write(type);
  packet.Write(game::Code(code));
  return packet.bytes;
}

void BM_CityDriveFrame(benchmark::State& state) {
  engine::Log::SetStderr(false);
  const testing_support::TempDir data;
  ::setenv("CORVANTEL_DATA_DIR", data.str().c_str(), 1);
  engine::Platform::ResetForTests();
  const int remote = static_cast<int>(state.range(0));
  // Nothing listens there: the client keeps trying while the bench plays the server's part.
  content::RoomDriveSettings() = {remote > 0, "ws://127.0.0.1:1/socket.io/", {}, {}};
  engine::Engine engine;
  content::RegisterBuildList();
  engine.LoadFirstScene("Gameplay");
  engine.StepSeconds(1.0);
  game::ClientServer* client = game::ClientServer::instance;
  if (remote > 0) {
    if (client == nullptr) {
      state.SkipWithError("the room drive has no room client");
      return;
    }
    game::BytePacket id(Header(4, game::Handlers::ON_CONNECTED), true);
    id.Write(std::string("me"));
    client->OnMessage(id.bytes);
    for (int i = 0; i < remote; ++i) {
      game::BytePacket add(Header(9, game::Handlers::ADD_OBJECT), true);
      add.Write("p" + std::to_string(i));
      add.Write(std::int32_t{i % 3});
      add.Write(std::int32_t{0});
      add.Write("o" + std::to_string(i));
      client->OnMessage(add.bytes);
    }
    engine.Step();
  }
  const game::TargetManager* manager = game::TargetManager::instance();
  const kit::VehicleController* own = manager != nullptr ? manager->target.Get() : nullptr;
  const engine::Vector3 around = own != nullptr ? own->transform().position() : engine::Vector3{};
  int frame = 0;
  for (auto _ : state) {
    // Each car sends ten states a second: one in six frames, spread over the frames.
    const double now = engine::Time::unscaledTimeAsDouble();
    for (int i = 0; i < remote; ++i) {
      if ((frame + i) % 6 != 0) continue;
      game::BytePacket update(Header(4, game::Handlers::UPDATE_OBJECT), true);
      update.Write("o" + std::to_string(i));
      const float t = static_cast<float>(now);
      update.Write(around + engine::Vector3{-20.0F + 6.0F * static_cast<float>(i), 0.0F,
                                            15.0F + 4.0F * std::sin(t)});
      update.Write(engine::Vector3{0.0F, 0.0F, 0.0F});
      update.Write(engine::Vector3{0.0F, 0.0F, 4.0F * std::cos(t)});
      update.Write(t);
      for (int c = 0; c < 3; ++c)
        update.Write(std::int32_t{-1});
      update.Write(std::int32_t{0});
      update.Write(0.0F);
      update.Write(std::int32_t{0});
      update.Write("Jogador " + std::to_string(i));
      client->OnMessage(update.bytes);
    }
    ++frame;
    engine.Step();
  }
  state.counters["remoteCars"] = static_cast<double>(game::RemoteCarsView::RemoteCars().size());
  content::RoomDriveSettings() = {};
  ::unsetenv("CORVANTEL_DATA_DIR");
  engine::Platform::ResetForTests();
  engine::Log::SetStderr(true);
}
BENCHMARK(BM_CityDriveFrame)->Arg(0)->Arg(7)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
