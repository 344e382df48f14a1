#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/TempDir.h"

namespace testing_support {

// A headless engine for one test: a temporary data directory, a fixed device id, a manual
// wall clock, a seeded random generator, a captured log and a simulated 60 Hz frame clock.
// Everything is reset on construction and on destruction so tests never see each other.
class HeadlessEngine {
 public:
  static constexpr const char* kDeviceId = "test-device-0001";
  // 2026-06-15 12:00:00 local time, as 100-nanosecond ticks since 0001-01-01.
  static constexpr long long kStartTicks = 639171216000000000LL;

  explicit HeadlessEngine(engine::EngineOptions options = {});
  ~HeadlessEngine();
  HeadlessEngine(const HeadlessEngine&) = delete;
  HeadlessEngine& operator=(const HeadlessEngine&) = delete;

  engine::Engine& engine() { return *engine_; }
  engine::LogCapture& log() { return *log_; }
  const TempDir& dataDir() const { return *dataDir_; }

  void Step(int frames = 1) { engine_->StepFrames(frames); }
  void StepSeconds(double seconds) { engine_->StepSeconds(seconds); }
  // Throws the engine away and makes a fresh one over the same data directory, the way a
  // player quits and starts the game again.
  void Restart();
  // Tears the engine down now (objects get OnDisable/OnDestroy); later calls do nothing.
  void Shutdown();

 private:
  void ResetStatics();
  engine::EngineOptions options_;
  std::unique_ptr<TempDir> dataDir_;
  std::unique_ptr<engine::LogCapture> log_;
  std::unique_ptr<engine::Engine> engine_;
};

// GoogleTest base with a HeadlessEngine per test. The engine is shut down in TearDown, while the
// derived fixture's members still exist (locals of the test body are gone by then: components
// must not point at them from their OnDisable/OnDestroy). Prints the captured log on failure.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() = default;
  void TearDown() override;

  engine::Engine& engine() { return host_.engine(); }
  engine::LogCapture& log() { return host_.log(); }
  const TempDir& dataDir() const { return host_.dataDir(); }
  void Step(int frames = 1) { host_.Step(frames); }
  void StepSeconds(double seconds) { host_.StepSeconds(seconds); }
  void Restart() { host_.Restart(); }

  HeadlessEngine host_;
};

}  // namespace testing_support
