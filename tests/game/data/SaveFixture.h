#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "tests/support/EngineFixture.h"

namespace game_data_tests {

// A headless engine over a fresh data directory, with the save statics cleared around each
// test and helpers to look at the files as bytes.
class SaveTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    game::Save::ResetForTests();
    game::Files::ResetForTests();
  }
  void TearDown() override {
    game::Files::ResetForTests();
    game::Save::ResetForTests();
    EngineTest::TearDown();
  }

  // A save component created as a scene would: `configure` runs after AddComponent and
  // before the creation step, where a scene sets fields and binds the load event.
  game::Save& CreateSave(const std::function<void(game::Save&)>& configure = {}) {
    game::Save* created = nullptr;
    engine::Instantiate(
        engine::Prefab{"Save", [&](engine::Transform* parent) -> engine::GameObject& {
                         engine::GameObject& go = engine::GameObject::Create("Save", parent);
                         created = &go.AddComponent<game::Save>();
                         created->onLoad.AddUnownedListener([this] { ++loadEvents; });
                         if (configure) configure(*created);
                         return go;
                       }});
    return *created;
  }

  // The device identifier of the next run (the key is rebuilt from it).
  static void SwitchDevice(const std::string& id) {
    game::Files::ResetForTests();
    ::setenv("CORVANTEL_DEVICE_ID", id.c_str(), 1);
    engine::Platform::ResetForTests();
  }

  static std::string RawFile(const std::string& name) {
    game::Files::Flush();
    std::ifstream in(game::Files::GetPath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteRawFile(const std::string& name, const std::string& bytes) {
    game::Files::Flush();
    std::ofstream(game::Files::GetPath(name), std::ios::binary | std::ios::trunc) << bytes;
  }
  static bool FileOnDisk(const std::string& name) {
    game::Files::Flush();
    return std::filesystem::exists(game::Files::GetPath(name));
  }

  int loadEvents = 0;
};

}  // namespace game_data_tests
