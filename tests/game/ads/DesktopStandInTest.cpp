/*
 * Runs the desktop ad network and its overlay with real threads and short delays, checking which
 * thread each answer arrives on and what the player would see. Load answers come in off the main
 * thread, so the tests post them to the engine's main-thread queue and pump that queue with
 * DrainUntil before they assert. Frame-driven behaviour, such as the reward countdown, is advanced
 * with Step and StepSeconds instead. Focus reports go through static state, so the fixture clears
 * it after each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/Objects.h"
#include "engine/ui/Text.h"
#include "services/AppFocus.h"
#include "services/DesktopAdNetwork.h"
#include "services/DesktopAdOverlay.h"
#include "tests/support/EngineFixture.h"

namespace {

using services::AdFormat;

// Waits for the stand-in's thread to hand its answer over, then runs it on this thread.
template <class Pred>
bool DrainUntil(Pred done) {
  // At most 400 rounds of 5 ms, about two seconds of sleep, so an answer that never comes fails
  // the test instead of hanging it.
  for (int i = 0; i < 400 && !done(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    engine::MainThread::Drain();
  }
  return done();
}

class DesktopStandInTest : public testing_support::EngineTest {
 protected:
  void TearDown() override {
    services::AppFocus::ResetForTests();
    EngineTest::TearDown();
  }
  static services::AdStandInSettings Quick(double failureRate) {
    return services::AdStandInSettings{0.01, failureRate, 1.0};
  }
};

TEST_F(DesktopStandInTest, LoadsAnswerFromAnotherThreadAndFailByTheRate) {
  struct Case {
    double failureRate;
    bool loaded;
  };
  // Rates 0 and 1 leave nothing to chance, so each case has one certain outcome.
  for (const Case c : {Case{0.0, true}, Case{1.0, false}}) {
    services::DesktopAdNetwork network(Quick(c.failureRate));
    std::atomic<bool> answered{false};
    std::atomic<bool> offMain{false};
    std::shared_ptr<services::FullScreenAd> ad;
    std::string error;
    network.Load(AdFormat::Interstitial, "unit", services::AdRequest{},
                 [&](std::shared_ptr<services::FullScreenAd> loaded, std::string failure) {
                   offMain = !engine::MainThread::IsMainThread();
                   // The ad and the message are captured by value because the callback's
                   // parameters are gone by the time the queue runs. The plain locals are written
                   // only on the main thread, so just the two flags are atomic.
                   engine::MainThread::Post([&, loaded, failure] {
                     ad = loaded;
                     error = failure;
                     answered = true;
                   });
                 });
    ASSERT_TRUE(DrainUntil([&] { return answered.load(); }));
    EXPECT_TRUE(offMain);
    EXPECT_EQ(ad != nullptr, c.loaded);
    EXPECT_EQ(error.empty(), c.loaded);
  }
}

TEST_F(DesktopStandInTest, RewardedOverlayCountsDownPaysOnceAndReportsItsClose) {
  services::DesktopAdNetwork network(Quick(0.0));
  std::shared_ptr<services::FullScreenAd> ad;
  network.Load(AdFormat::Rewarded, "unit", services::AdRequest{},
               [&ad](std::shared_ptr<services::FullScreenAd> loaded, const std::string&) {
                 engine::MainThread::Post([&ad, loaded] { ad = loaded; });
               });
  ASSERT_TRUE(DrainUntil([&] { return ad != nullptr; }));
  int rewards = 0;
  int closes = 0;
  ad->onClosed = [&closes] { ++closes; };
  ad->Show([&rewards] { ++rewards; });
  EXPECT_FALSE(ad->CanShowAd());
  auto* overlay = engine::FindObjectOfType<services::DesktopAdOverlay>();
  ASSERT_NE(overlay, nullptr);
  ASSERT_TRUE(overlay->countdown);
  EXPECT_EQ(overlay->countdown->text(), "Recompensa em 1 s");
  // The countdown lasts one second: 0.5 s is still inside it, and 0.5 + 0.6 = 1.1 s is past it.
  // The further second below shows that the finished countdown does not pay again.
  StepSeconds(0.5);
  EXPECT_EQ(rewards, 0);
  StepSeconds(0.6);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(overlay->countdown->text(), "Recompensa recebida");
  StepSeconds(1.0);
  EXPECT_EQ(rewards, 1);
  overlay->Close();
  // A repeated Close must not raise onClosed a second time.
  overlay->Close();
  Step();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(engine::FindObjectOfType<services::DesktopAdOverlay>(), nullptr);
}

// The banner wrapper subscribes to the loaded event after it calls Load, as with a phone SDK.
TEST_F(DesktopStandInTest, BannerLoadedEventReachesAHandlerSetAfterLoad) {
  services::DesktopAdNetwork network(Quick(0.0));
  const std::shared_ptr<services::BannerView> banner =
      network.CreateBanner("unit", services::AdSize::SmartBanner(), services::AdPosition::Top);
  banner->Load(services::AdRequest{});
  bool loaded = false;
  // Storing the thread check itself means that an event raised off the main thread leaves the flag
  // false, and the wait runs out.
  banner->onLoaded = [&loaded] { loaded = engine::MainThread::IsMainThread(); };
  EXPECT_TRUE(DrainUntil([&] { return loaded; })) << "raised on the main thread";
}

TEST_F(DesktopStandInTest, WindowFocusIsTheAppState) {
  services::DesktopAdNetwork network(Quick(0.0));
  std::vector<services::AppState> states;
  const int id =
      network.SubscribeAppState([&states](services::AppState s) { states.push_back(s); });
  services::AppFocus::Report(false);
  // A repeated report is not a change, so it adds no second Background entry.
  services::AppFocus::Report(false);
  services::AppFocus::Report(true);
  network.UnsubscribeAppState(id);
  services::AppFocus::Report(false);
  EXPECT_EQ(states, (std::vector<services::AppState>{services::AppState::Background,
                                                     services::AppState::Foreground}));
}

}  // namespace
