/*
 * Builds an engine for tests on a repeatable base: a temporary data directory, a fixed device id,
 * a manual clock and a fixed random seed. These are set before the engine is made, and torn down
 * after it is gone.
 */
#include "tests/support/EngineFixture.h"

#include <cstdlib>
#include <iostream>

#include "engine/core/Clock.h"
#include "engine/core/MainThread.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace testing_support {

HeadlessEngine::HeadlessEngine(engine::EngineOptions options)
    : options_(options),
      dataDir_(std::make_unique<TempDir>()),
      log_(std::make_unique<engine::LogCapture>()) {
  engine::Log::SetStderr(std::getenv("CORVANTEL_TEST_LOG") != nullptr);
  setenv("CORVANTEL_DATA_DIR", dataDir_->str().c_str(), 1);
  setenv("CORVANTEL_DEVICE_ID", kDeviceId, 1);
  ResetStatics();
  engine_ = std::make_unique<engine::Engine>(options_);
}

HeadlessEngine::~HeadlessEngine() {
  engine_.reset();
  ResetStatics();
  // Must follow ResetStatics, which puts the clock back to manual.
  engine::Clock::UseSystem();
  log_.reset();
  engine::Log::SetStderr(true);
}

void HeadlessEngine::ResetStatics() {
  engine::MainThread::Clear();
  engine::Prefs::ResetForTests();
  engine::Platform::ResetForTests();
  engine::Clock::SetManual(kStartTicks);
  engine::Random::InitState(12345);
  engine::Time::Reset();
}

// Keeps the data directory, the clock and the random sequence, so a test can see what outlasts one
// engine.
void HeadlessEngine::Restart() {
  engine_.reset();
  engine::Prefs::ResetForTests();
  engine::Platform::ResetForTests();
  engine::Time::Reset();
  engine_ = std::make_unique<engine::Engine>(options_);
}

void HeadlessEngine::Shutdown() {
  engine_.reset();
}

void EngineTest::TearDown() {
  // Shut down before the log is printed, so messages from the shutdown are in it.
  host_.Shutdown();
  if (!HasFailure()) return;
  std::cerr << "---- captured log ----\n";
  for (const auto& entry : log().Entries()) {
    std::cerr << "[" << engine::LogLevelName(entry.level) << "] " << entry.text << "\n";
  }
}

}  // namespace testing_support
