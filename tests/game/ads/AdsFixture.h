#pragma once

#include <memory>

#include "engine/core/MainThread.h"
#include "game/ads/Monetise.h"
#include "services/AdNetwork.h"
#include "services/FakeAdNetwork.h"
#include "tests/support/EngineFixture.h"

namespace ads_test {

// A headless engine with the scripted ad network installed and the ad facade of a fresh run.
class AdsTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    game::Monetise::ResetForTests();
    services::AdNetwork::SetCurrent(network);
  }
  void TearDown() override {
    game::Monetise::ResetForTests();
    services::AdNetwork::SetCurrent(nullptr);
    EngineTest::TearDown();
  }

  std::shared_ptr<services::FakeAdNetwork> network = std::make_shared<services::FakeAdNetwork>();
};

}  // namespace ads_test
