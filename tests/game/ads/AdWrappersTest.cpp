/*
 * Runs the ad wrappers against a fake network in which the test decides when a load completes or
 * fails and when an ad is closed, earns its reward or raises an event. The tests then check what
 * was requested, stored, shown, paid or logged. Events raised on another thread are queued and
 * take effect when the main thread's queue is drained, so those tests look both before and after
 * Drain. The stored interstitial is a static member shared by its wrappers, while a rewarded
 * wrapper keeps its own ad.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "game/ads/Monetise.h"
#include "game/ads/m_AppOpen.h"
#include "game/ads/m_Banner.h"
#include "game/ads/m_Interstitial.h"
#include "game/ads/m_RewardedInterstitial.h"
#include "game/ads/m_RewardedVideo.h"
#include "tests/game/ads/AdsFixture.h"

namespace {

using services::AdFormat;
using services::AppState;

// Starts with the service marked as up, because interstitial requests depend on that flag. A test
// that needs the other case clears it before it constructs the wrapper.
class InterstitialTest : public ads_test::AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    game::Monetise::initialized = true;
  }
};

TEST_F(InterstitialTest, ConstructorLoadsNothingBeforeTheServiceIsUp) {
  // Must come before the constructor, which already tries to load. With the flag down, the
  // constructor, Show and Load all leave the network without a request.
  game::Monetise::initialized = false;
  game::m_Interstitial ad("inter");
  ad.Show();
  ad.Load(false);
  EXPECT_EQ(network->PendingLoads(), 0);
}

TEST_F(InterstitialTest, ShowWithNothingStoredFetchesAndShowsOnArrivalWithoutStoring) {
  game::m_Interstitial ad("inter");
  ASSERT_EQ(network->PendingLoads(), 1);  // the constructor's Load(false), service already up
  network->CompleteLoad(AdFormat::Interstitial);
  // Empties the shared store by hand, so that Show finds nothing to use.
  game::m_Interstitial::_interstitialAd.reset();

  ad.Show();
  ASSERT_EQ(network->PendingLoads(AdFormat::Interstitial), 1);
  // Completing the load also shows the ad, since this request came from Show. It is not kept, so
  // the store remains empty.
  const auto shown = network->CompleteLoad(AdFormat::Interstitial);
  EXPECT_EQ(shown->shows, 1);
  EXPECT_EQ(game::m_Interstitial::_interstitialAd, nullptr);
}

TEST_F(InterstitialTest, UsedOrExpiredStoredAdStopsShow) {
  game::m_Interstitial ad("inter");
  const auto stored = network->CompleteLoad(AdFormat::Interstitial);
  ASSERT_EQ(game::m_Interstitial::_interstitialAd, stored);
  // A stored ad that cannot be shown ends Show at once: it is not shown and no fresh one is
  // requested in its place. The rewarded video wrapper behaves differently and fetches a new ad.
  stored->canShow = false;  // used or expired on the network's side
  ad.Show();
  EXPECT_EQ(network->PendingLoads(), 0);
  EXPECT_EQ(stored->shows, 0);
}

TEST_F(InterstitialTest, ClosingLoadsAndStoresAReplacement) {
  game::m_Interstitial ad("inter");
  network->CompleteLoad(AdFormat::Interstitial);
  // Show makes a request here even though a usable ad is stored; the ad that arrives for it is the
  // one closed below.
  ad.Show();
  const auto shown = network->CompleteLoad(AdFormat::Interstitial);
  shown->Close();
  // Closing asks for exactly one ad. It goes into the store and waits there, unlike an ad
  // requested by Show, which goes straight to the screen.
  ASSERT_EQ(network->PendingLoads(AdFormat::Interstitial), 1);
  const auto replacement = network->CompleteLoad(AdFormat::Interstitial);
  EXPECT_EQ(game::m_Interstitial::_interstitialAd, replacement);
  EXPECT_EQ(replacement->shows, 0);
}

TEST_F(InterstitialTest, ShowErrorIsLoggedAndLoadErrorDropped) {
  game::m_Interstitial ad("inter");
  network->FailLoad(AdFormat::Interstitial, "no fill");
  EXPECT_EQ(game::m_Interstitial::_interstitialAd, nullptr);
  EXPECT_EQ(network->PendingLoads(), 0);  // no retry

  ad.Show();
  // Set before the load completes, because the ad is shown during that completion. The exception
  // is caught and logged there, so it does not reach the test.
  network->nextAdThrowsOnShow = true;
  const auto failing = network->CompleteLoad(AdFormat::Interstitial);
  EXPECT_TRUE(log().Contains("fake show failure"));
  EXPECT_EQ(failing->shows, 0);
}

class RewardedTest : public ads_test::AdsTest {};

// Follows one wrapper from its preloaded ad, through a reward, to a second ad fetched on demand.
// The count of payments shows that each ad pays its own callback once.
TEST_F(RewardedTest, StaleStoredAdFetchesFreshOneAndPaysOnceWhenEarned) {
  game::m_RewardedVideo rewarded("rwd");
  const auto first = network->CompleteLoad(AdFormat::Rewarded);
  ASSERT_EQ(rewarded.rewardedAd, first);

  int paid = 0;
  // The stored ad is usable, so it is shown at once without a request.
  rewarded.Show([&paid] { ++paid; });
  ASSERT_EQ(first->shows, 1);
  first->EarnReward();
  EXPECT_EQ(paid, 1);
  // Earning destroys the ad but leaves the pointer set, so a stored pointer alone does not mean
  // that the ad can be shown.
  EXPECT_TRUE(first->destroyed);
  EXPECT_EQ(rewarded.rewardedAd, first);  // kept until the close replaces it

  rewarded.Load([&paid] { ++paid; });  // stale stored ad: Show falls through to a fetch
  ASSERT_EQ(network->PendingLoads(AdFormat::Rewarded), 1);
  const auto fresh = network->CompleteLoad(AdFormat::Rewarded);
  EXPECT_EQ(fresh->shows, 1);
  EXPECT_EQ(paid, 1);
  // The count goes from 1 to 2 on the first call and stays there on the second.
  fresh->EarnReward();
  fresh->EarnReward();  // a repeated callback pays nothing more
  EXPECT_EQ(paid, 2);
  EXPECT_EQ(rewarded.rewardedAd, first);  // shown on arrival: never stored
  // Neither ad was closed, so no replacement has been requested.
  EXPECT_EQ(network->PendingLoads(), 0);
}

TEST_F(RewardedTest, ClosedWithoutEarningPaysNothingAndIsReplaced) {
  game::m_RewardedVideo rewarded("rwd");
  const auto first = network->CompleteLoad(AdFormat::Rewarded);
  int paid = 0;
  // Load with a callback shows a usable stored ad directly, just as Show does.
  rewarded.Load([&paid] { ++paid; });
  ASSERT_EQ(first->shows, 1);
  // Closing pays nothing by itself, but it still starts the load that refills the store.
  first->Close();
  EXPECT_EQ(paid, 0);
  const auto replacement = network->CompleteLoad(AdFormat::Rewarded);
  EXPECT_EQ(rewarded.rewardedAd, replacement);
}

TEST_F(RewardedTest, RewardFromAnotherThreadRunsOnTheMainThread) {
  game::m_RewardedVideo rewarded("rwd");
  const auto first = network->CompleteLoad(AdFormat::Rewarded);
  int paid = 0;
  bool onMain = false;
  rewarded.Show([&] {
    ++paid;
    onMain = engine::MainThread::IsMainThread();
  });
  // The join makes sure that the reward has been queued before the count is read, and that the two
  // threads do not touch it at the same time.
  std::thread([first] { first->EarnReward(); }).join();
  EXPECT_EQ(paid, 0);  // not run on the network's thread
  engine::MainThread::Drain();
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(onMain);
}

TEST_F(RewardedTest, LoadCompletedOnAnotherThreadIsStoredOnTheMainThread) {
  game::m_RewardedVideo rewarded("rwd");
  std::shared_ptr<services::FakeFullScreenAd> ad;
  // The load finishes on the other thread, but the wrapper's pointer is still null after the join;
  // it changes during Drain.
  std::thread([this, &ad] { ad = network->CompleteLoad(AdFormat::Rewarded); }).join();
  EXPECT_EQ(rewarded.rewardedAd, nullptr);
  engine::MainThread::Drain();
  EXPECT_EQ(rewarded.rewardedAd, ad);
}

TEST_F(RewardedTest, CallbackAfterTheWrapperIsGoneTouchesNothing) {
  // Held by pointer so that the wrapper can be destroyed between the completed load and the drain.
  auto rewarded = std::make_unique<game::m_RewardedVideo>("rwd");
  std::thread([this] { network->CompleteLoad(AdFormat::Rewarded); }).join();
  rewarded.reset();
  // The queued hand-over runs but finds its wrapper gone (the sanitizer catches a touch).
  EXPECT_EQ(engine::MainThread::Drain(), 1);
}

TEST_F(RewardedTest, EmptyUnitDoesNothing) {
  game::m_RewardedVideo rewarded("");
  game::m_RewardedInterstitial rewardedInterstitial("");
  game::m_Banner banner("", services::AdSize::SmartBanner(), services::AdPosition::Top);
  rewarded.Load([] {});
  rewarded.Show([] {});
  banner.Show();
  EXPECT_EQ(network->PendingLoads(), 0);
  EXPECT_TRUE(network->banners.empty());
}

TEST_F(RewardedTest, RewardedInterstitialPreloadsKeepsLoadedAndPaysWhenEarned) {
  game::m_RewardedInterstitial ad("rwdinter");
  const auto first = network->CompleteLoad(AdFormat::RewardedInterstitial);
  EXPECT_EQ(ad.rewardedAd, first);
  int paid = 0;
  ad.Show([&paid] { ++paid; });
  first->EarnReward();
  EXPECT_EQ(paid, 1);
  // The first ad has already paid. Closing it requests the next one, so the wrapper is stocked
  // again without a call to Load.
  first->Close();  // KeepLoaded
  const auto second = network->CompleteLoad(AdFormat::RewardedInterstitial);
  EXPECT_EQ(ad.rewardedAd, second);
  ad.Show([&paid] { ++paid; });
  // Closed without a reward, so the second callback is not run and the count stays at 1.
  second->Close();
  EXPECT_EQ(paid, 1);
}

class AppOpenTest : public ads_test::AdsTest {};

// Going to the background loads an ad and returning to the foreground shows it, provided it is
// less than four hours old.
TEST_F(AppOpenTest, BackgroundLoadsForegroundShowsUnderFourHours) {
  game::m_AppOpen appOpen("open");
  EXPECT_EQ(network->PendingLoads(), 0);  // a first launch loads nothing
  network->RaiseAppState(AppState::Background);
  EXPECT_TRUE(log().Contains("Loading the app open ad."));
  const auto ad = network->CompleteLoad(AdFormat::AppOpen);
  EXPECT_TRUE(log().Contains("App open ad loaded with response : fake response for open"));
  // The lifetime counts from the moment the load completes; the clock has not moved since.
  EXPECT_EQ(appOpen.expireTime(), engine::Clock::Now() + 4 * engine::Clock::kTicksPerHour);

  // One tick short of the limit, the last moment at which the ad may still be shown.
  engine::Clock::Advance(4 * engine::Clock::kTicksPerHour - 1);
  network->RaiseAppState(AppState::Foreground);
  EXPECT_EQ(ad->shows, 1);
  network->RaiseAppState(AppState::Foreground);
  EXPECT_EQ(ad->shows, 1);  // a shown ad is not shown again
}

TEST_F(AppOpenTest, FourHoursOrMoreIsNotShown) {
  game::m_AppOpen appOpen("open");
  network->RaiseAppState(AppState::Background);
  const auto ad = network->CompleteLoad(AdFormat::AppOpen);
  // Exactly four hours is already too old, so the limit itself is excluded.
  engine::Clock::Advance(4 * engine::Clock::kTicksPerHour);
  network->RaiseAppState(AppState::Foreground);
  EXPECT_EQ(ad->shows, 0);
}

TEST_F(AppOpenTest, NextBackgroundDestroysAndReplacesAndEventsAreLogged) {
  game::m_AppOpen appOpen("open");
  network->RaiseAppState(AppState::Background);
  const auto first = network->CompleteLoad(AdFormat::AppOpen);
  // The callbacks are invoked directly on the fake ad, in place of a real ad being displayed. The
  // ones checked below just have to reach the log, with the failure to open at error level.
  first->onPaid(1234567890123LL, "BRL");
  first->onImpression();
  first->onClicked();
  first->Close();
  first->onFailedToOpen("boom");
  EXPECT_TRUE(log().Contains("App open ad paid 1234567890123 BRL."));
  EXPECT_TRUE(log().Contains("App open ad recorded an impression."));
  EXPECT_TRUE(log().Contains("App open ad was clicked."));
  EXPECT_TRUE(log().Contains("App open ad full screen content closed."));
  EXPECT_TRUE(log().Contains(engine::LogLevel::kError,
                             "App open ad failed to open full screen content with error : boom"));

  // The old ad is destroyed when the new request starts, not when it succeeds. After the failed
  // load there is nothing left to show, so the return to the foreground must not bring the old ad
  // back.
  network->RaiseAppState(AppState::Background);
  EXPECT_TRUE(first->destroyed);
  network->FailLoad(AdFormat::AppOpen, "timeout");
  EXPECT_TRUE(log().Contains(engine::LogLevel::kError,
                             "App open ad failed to load an ad with error : timeout"));
  network->RaiseAppState(AppState::Foreground);
  EXPECT_EQ(first->shows, 0);
}

TEST_F(AppOpenTest, StateChangeFromAnotherThreadIsHandledOnTheMainThread) {
  game::m_AppOpen appOpen("open");
  std::thread([this] { network->RaiseAppState(AppState::Background); }).join();
  // The other thread has finished by now, yet no load has begun: the state change is waiting in
  // the main thread's queue.
  EXPECT_EQ(network->PendingLoads(), 0);
  engine::MainThread::Drain();
  EXPECT_EQ(network->PendingLoads(AdFormat::AppOpen), 1);
}

class BannerTest : public ads_test::AdsTest {};

TEST_F(BannerTest, ShowTwiceLeavesOneBannerShownOnLoad) {
  game::m_Banner banner("ban", services::AdSize::SmartBanner(), services::AdPosition::Top);
  EXPECT_TRUE(network->banners.empty());  // nothing before Show
  // Show creates the view and starts its load, but the view stays invisible until the load has
  // finished.
  banner.Show();
  ASSERT_EQ(network->banners.size(), 1U);
  const auto view = network->banners[0];
  EXPECT_EQ(view->loads, 1);
  EXPECT_EQ(view->position, services::AdPosition::Top);
  EXPECT_FALSE(view->visible);
  view->FinishLoading();
  EXPECT_TRUE(view->visible);
  // A banner already exists, so the second call creates no other and leaves the first one visible.
  banner.Show();
  EXPECT_EQ(network->banners.size(), 1U);
  EXPECT_TRUE(view->visible);
}

TEST_F(BannerTest, HideDestroysEvenWhenTheNetworkThrows) {
  game::m_Banner banner("ban", services::AdSize::SmartBanner(), services::AdPosition::Top);
  banner.Show();
  const auto view = network->banners[0];
  view->throwOnHide = true;
  // The failure to hide is logged and must not stop the clean-up: the view is still destroyed and
  // the pointer cleared. Otherwise the next Show would find the old banner and create none.
  banner.Hide();
  EXPECT_TRUE(view->destroyed);
  EXPECT_EQ(banner.ad, nullptr);
  EXPECT_TRUE(log().Contains("fake hide failure"));
  banner.Show();  // a new banner after a hide
  // The fake's list keeps destroyed banners too, so the new one makes two.
  EXPECT_EQ(network->banners.size(), 2U);
}

TEST_F(BannerTest, LateLoadedEventOfAReplacedBannerShowsNothing) {
  game::m_Banner banner("ban", services::AdSize::SmartBanner(), services::AdPosition::Top);
  banner.Show();
  const auto first = network->banners[0];
  banner.Hide();
  // The load finishes after its banner was hidden. The event must not make a view visible that the
  // wrapper has already let go.
  first->FinishLoading();
  EXPECT_FALSE(first->visible);
}

}  // namespace
