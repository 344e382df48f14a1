/*
 * Drives the ad facade, its scene components and the reward button against a scripted network, so
 * start-up and loads finish only when a test says so. Monetise::Initialize asks the network to
 * start; the wrappers and the initialized flag appear once CompleteInitialize has run, and the
 * pending-load counts then show which wrappers asked for an ad. The facade's state is static, so
 * the fixture resets it around each test and installs its own network after the reset. Completions
 * and rewards from another thread take effect at the next MainThread::Drain.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefab.h"
#include "engine/core/Resources.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdBannerLayoutResizer.h"
#include "game/ads/AdsCodes.h"
#include "game/ads/GameplayAds.h"
#include "game/ads/Monetise.h"
#include "game/ads/MonetiseInitializer.h"
#include "game/data/Economy.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/ui/MenuUI.h"
#include "services/AdNetwork.h"
#include "services/FakeAdNetwork.h"
#include "tests/game/data/SaveFixture.h"

namespace {

using game::Monetise;
using services::AdFormat;

// The prefix makes each identifier unique, so a check for "android-inter" proves both the set and
// the kind of unit. The values are matched to the fields of Codes by position, so reordering those
// fields would silently mix up the units.
game::Codes Units(const std::string& prefix) {
  return game::Codes{prefix + "-app", prefix + "-banner", prefix + "-inter",
                     prefix + "-rwd", prefix + "-open",   prefix + "-rwdinter"};
}

// Only currentAppID decides which of the sets is used: "debug-app" equals the debug set's own app
// identifier and selects it.
game::AdsCodes Asset(const std::string& currentAppID) {
  game::AdsCodes codes;
  codes.currentAppID = currentAppID;
  codes.android = Units("android");
  codes.ios = Units("ios");
  codes.debug = Units("debug");
  return codes;
}

TEST(AdsCodes, DebugIdentifiersOnlyForAnExactMatch) {
  struct Case {
    const char* currentAppID;
    bool debug;
  };
  // Different case, a trailing space and an empty string all count as no match and fall back to
  // the android set, so a near miss never turns debug units on.
  for (const Case c : {Case{"debug-app", true}, Case{"android-app", false},
                       Case{"DEBUG-APP", false}, Case{"debug-app ", false}, Case{"", false}}) {
    const game::AdsCodes codes = Asset(c.currentAppID);
    EXPECT_EQ(codes.DEBUG_MODE_ACTIVE(), c.debug) << c.currentAppID;
    EXPECT_EQ(codes.codes().interstitial, c.debug ? "debug-inter" : "android-inter");
  }
}

// Reads the real asset and looks only at the set that codes() selects. Emptiness is what matters,
// because an empty unit leaves its wrapper unbuilt.
TEST(AdsCodes, TheShippedAssetReadsWithEveryUnit) {
  const std::optional<game::AdsCodes> codes = game::AdsCodes::LoadAsset();
  ASSERT_TRUE(codes);
  for (const std::string* unit :
       {&codes->codes().banner, &codes->codes().interstitial, &codes->codes().rewarded,
        &codes->codes().app_open, &codes->codes().rewarded_interstitial}) {
    EXPECT_FALSE(unit->empty());
  }
}

class MonetiseTest : public game_data_tests::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    Monetise::ResetForTests();
    services::AdNetwork::SetCurrent(network);
  }
  void TearDown() override {
    Monetise::ResetForTests();
    services::AdNetwork::SetCurrent(nullptr);
    SaveTest::TearDown();
  }

  // Completion is delivered on the test's own thread, so the wrappers exist when this returns and
  // no Drain is needed.
  void InitializeWith(const game::AdsCodes& codes) {
    Monetise::Initialize(codes);
    network->CompleteInitialize(std::string("ready"));
  }

  std::shared_ptr<services::FakeAdNetwork> network = std::make_shared<services::FakeAdNetwork>();
};

TEST_F(MonetiseTest, CompletionBuildsEveryWrapperFromTheChosenSetThenRaisesTheFlag) {
  Monetise::Initialize(Asset("android-app"));
  EXPECT_FALSE(Monetise::initialized);
  EXPECT_EQ(Monetise::rewardedVideo, nullptr);
  // A missing status still counts as a finished start.
  network->CompleteInitialize(std::nullopt);
  EXPECT_TRUE(Monetise::initialized);
  ASSERT_NE(Monetise::intersticial, nullptr);
  EXPECT_EQ(Monetise::intersticial->unit(), "android-inter");
  ASSERT_NE(Monetise::banner, nullptr);
  EXPECT_EQ(Monetise::banner->adUnitId, "android-banner");
  EXPECT_EQ(Monetise::banner->position, services::AdPosition::Top);
  EXPECT_EQ(Monetise::banner->size, services::AdSize::SmartBanner());
  ASSERT_NE(Monetise::appOpen, nullptr);
  EXPECT_EQ(Monetise::appOpen->unit(), "android-open");
  // The rewarded kinds preload; the interstitial's own load ran before the flag and did nothing.
  EXPECT_EQ(network->PendingLoads(AdFormat::Rewarded), 1);
  EXPECT_EQ(network->PendingLoads(AdFormat::RewardedInterstitial), 1);
  EXPECT_EQ(network->PendingLoads(AdFormat::Interstitial), 0);
  // The banner wrapper exists by now, but the network is not asked for a banner until something
  // shows it.
  EXPECT_TRUE(network->banners.empty());
  EXPECT_FALSE(log().Contains("ad init"));  // quiet without enableDebug
}

TEST_F(MonetiseTest, InitializeAgainChangesNothing) {
  InitializeWith(Asset("android-app"));
  // The address is kept to prove that the second call did not replace the wrapper. Passing the
  // debug set to that call would also show up as a changed unit name.
  const game::m_RewardedVideo* rewarded = Monetise::rewardedVideo.get();
  Monetise::Initialize(Asset("debug-app"));
  EXPECT_EQ(network->initializeCalls, 1);
  EXPECT_EQ(Monetise::rewardedVideo.get(), rewarded);
  EXPECT_EQ(Monetise::intersticial->unit(), "android-inter");
}

TEST_F(MonetiseTest, TwoRequestsBeforeCompletionBuildTheWrappersOnce) {
  Monetise::Initialize(Asset("android-app"));
  // Both requests are made before the network answers, so the initialized flag cannot yet turn the
  // second one away. The first call's units must win, and the second completion must neither
  // rebuild the wrappers nor add another preload.
  Monetise::Initialize(Asset("debug-app"));
  network->CompleteInitialize(std::nullopt);
  const game::m_RewardedVideo* rewarded = Monetise::rewardedVideo.get();
  network->CompleteInitialize(std::nullopt);
  EXPECT_EQ(Monetise::rewardedVideo.get(), rewarded);
  EXPECT_EQ(Monetise::intersticial->unit(), "android-inter");
  EXPECT_EQ(network->PendingLoads(AdFormat::Rewarded), 1);
}

TEST_F(MonetiseTest, EmptyUnitsLeaveWrappersAbsentAndPlacementsInactive) {
  game::AdsCodes codes = Asset("android-app");
  // Three units of the set in use are emptied while app-open keeps its own, which shows that each
  // wrapper is decided separately and one gap does not stop the rest.
  codes.android.banner.clear();
  codes.android.interstitial.clear();
  codes.android.rewarded.clear();
  InitializeWith(codes);
  EXPECT_EQ(Monetise::banner, nullptr);
  EXPECT_EQ(Monetise::intersticial, nullptr);
  EXPECT_EQ(Monetise::rewardedVideo, nullptr);
  EXPECT_NE(Monetise::appOpen, nullptr);

  auto& ads = engine::GameObject::Create("Ads").AddComponent<game::GameplayAds>();
  ads.useBanner = true;
  // Start, unload and the reward button all run with their wrappers null; each must do nothing
  // rather than dereference them.
  Step();
  ads.OnUnload();
  auto& initializer =
      engine::GameObject::Create("Monetise").AddComponent<game::MonetiseInitializer>();
  initializer._3KButton();
  EXPECT_TRUE(network->banners.empty());
  EXPECT_EQ(network->PendingLoads(AdFormat::Interstitial), 0);
  EXPECT_EQ(network->PendingLoads(AdFormat::Rewarded), 0);
}

TEST_F(MonetiseTest, DebugLogLinesNameEveryUnit) {
  Monetise::enableDebug = true;
  Monetise::Initialize(Asset("debug-app"));
  network->CompleteInitialize(std::nullopt);
  // The first line is what a completion without a status logs; after the reset, the same start
  // with the status "ready" logs that text instead.
  for (const char* line : {"Initialize Status Null", "debug-app", "ad init inter > debug-inter",
                           "ad init rwd > debug-rwd", "ad init interrwd > debug-rwdinter",
                           "ad init banner > debug-banner", "ad init appopen > debug-open"}) {
    EXPECT_TRUE(log().Contains(line)) << line;
  }
  Monetise::ResetForTests();
  Monetise::enableDebug = true;
  InitializeWith(Asset("debug-app"));
  EXPECT_TRUE(log().Contains("Mobile ADS Initialized ready"));
}

TEST_F(MonetiseTest, FailedStartIsLoggedAndLeavesTheServiceDown) {
  // The network throws from inside Initialize, so the facade has to catch it: an escaping
  // exception would fail the test at the next line.
  network->throwOnInitialize = true;
  Monetise::Initialize(Asset("android-app"));
  EXPECT_FALSE(Monetise::initialized);
  EXPECT_TRUE(log().Contains(engine::LogLevel::kError, "fake initialisation failure"));
}

TEST_F(MonetiseTest, CompletionOnAnotherThreadBuildsOnTheMainThread) {
  Monetise::Initialize(Asset("android-app"));
  // The join guarantees that the completion has been delivered before the flag is read. The flag
  // is still false because the building was queued for the main thread, and Drain then runs it.
  std::thread([this] { network->CompleteInitialize(std::nullopt); }).join();
  EXPECT_FALSE(Monetise::initialized);
  engine::MainThread::Drain();
  EXPECT_TRUE(Monetise::initialized);
}

// The menu with its controller, a save component and the ad service's initializer.
class RewardButtonTest : public MonetiseTest {
 protected:
  void SetUp() override {
    MonetiseTest::SetUp();
    CreateSave();
    sfx = &engine::GameObject::Create("SFX").AddComponent<engine::AudioSource>();
    // Both components are attached and configured inside the builder, so the codes, the clip and
    // the sound source are set before Instantiate returns.
    engine::Instantiate(engine::Prefab{"Menu", [this](engine::Transform*) -> engine::GameObject& {
                                         engine::GameObject& go =
                                             engine::GameObject::Create("Menu");
                                         auto& menu = go.AddComponent<game::MenuUI>();
                                         menu.SFX = sfx;
                                         auto& init = go.AddComponent<game::MonetiseInitializer>();
                                         init.codes = Asset("android-app");
                                         init.cash = cash;
                                         initializer = &init;
                                         return go;
                                       }});
    // No test code calls Monetise::Initialize here. The initializer component does so with the
    // codes set above, which is why completing the network now brings the service up.
    network->CompleteInitialize(std::nullopt);
    ASSERT_TRUE(Monetise::initialized);
    network->CompleteLoad(AdFormat::Rewarded);  // the preloaded ad is stored
  }

  // Reads the coins back from the file rather than from memory. Flush comes first so that a write
  // still waiting is on disk before the read.
  static int SavedCoins() {
    game::Files::Flush();
    return game::Files::ReadFile<game::Economy>(".MVN_ECO").coins;
  }

  std::shared_ptr<engine::AudioClip> cash = engine::AudioClip::Create("cash", 4410, 1, 44100);
  engine::AudioSource* sfx = nullptr;
  game::MonetiseInitializer* initializer = nullptr;
};

TEST_F(RewardButtonTest, PaysThreeThousandSavesAndPlaysCashOnlyWhenEarned) {
  EXPECT_EQ(game::MonetiseInitializer::instance(), initializer);
  const int before = game::Save::coins();
  const int savedBefore = SavedCoins();
  initializer->_3KButton();
  // Holding the ad here keeps it alive for the later calls even if the wrapper lets go of it.
  const auto shown =
      std::static_pointer_cast<services::FakeFullScreenAd>(Monetise::rewardedVideo->rewardedAd);
  ASSERT_EQ(shown->shows, 1);
  // Showing the ad is not enough: coins and sound stay untouched until the reward is earned.
  EXPECT_EQ(game::Save::coins(), before);
  EXPECT_EQ(sfx->clip, nullptr);

  // The reward is raised on another thread, and the coins and the clip are checked only after
  // Drain has run the queued work here.
  std::thread([shown] { shown->EarnReward(); }).join();
  engine::MainThread::Drain();
  EXPECT_EQ(game::Save::coins(), before + 3000);
  EXPECT_EQ(SavedCoins(), before + 3000);
  // Rules out a file that already held the expected total before the reward.
  EXPECT_NE(SavedCoins(), savedBefore);
  EXPECT_EQ(sfx->clip, cash);
}

TEST_F(RewardButtonTest, ClosingEarlyPaysNothing) {
  const int before = game::Save::coins();
  initializer->_3KButton();
  const auto shown =
      std::static_pointer_cast<services::FakeFullScreenAd>(Monetise::rewardedVideo->rewardedAd);
  // The ad closes without EarnReward, so even after the queue has run there must be no coins and
  // no sound.
  shown->Close();
  engine::MainThread::Drain();
  EXPECT_EQ(game::Save::coins(), before);
  EXPECT_EQ(sfx->clip, nullptr);
}

class GameplayAdsTest : public MonetiseTest {};

TEST_F(GameplayAdsTest, StartShowsBannerAndInterstitialUnloadDestroysTheBanner) {
  InitializeWith(Asset("android-app"));
  auto& ads = engine::GameObject::Create("Ads").AddComponent<game::GameplayAds>();
  ads.useBanner = true;
  Step();
  ASSERT_EQ(network->banners.size(), 1U);
  EXPECT_EQ(network->PendingLoads(AdFormat::Interstitial), 1);  // Show with nothing stored
  // This copy keeps the banner readable after the wrapper has dropped its own pointer.
  const auto banner = network->banners[0];
  ads.OnUnload();
  EXPECT_TRUE(banner->destroyed);
  EXPECT_EQ(Monetise::banner->ad, nullptr);
  // The first load was never completed, so the leave hook again finds nothing stored and asks once
  // more: 1 + 1 = 2.
  EXPECT_EQ(network->PendingLoads(AdFormat::Interstitial), 2);
  // Destroying the object would run the leave hook a second time; the count staying at 2 shows
  // that it acts once per object.
  engine::Destroy(ads.gameObject());
  Step();
  EXPECT_EQ(network->PendingLoads(AdFormat::Interstitial), 2);  // left once, shown once
}

TEST_F(GameplayAdsTest, SceneUnloadRunsTheLeaveHookAndFlagsAreHonoured) {
  InitializeWith(Asset("android-app"));
  auto& ads = engine::GameObject::Create("Ads").AddComponent<game::GameplayAds>();
  ads.useBanner = true;
  ads.showInterstitialOnLoad = false;
  ads.showInterstitialOnUnload = false;
  Step();
  ASSERT_EQ(network->banners.size(), 1U);
  EXPECT_EQ(network->PendingLoads(AdFormat::Interstitial), 0);
  // OnUnload is not called by hand here, so destroying the object must trigger it. With both
  // interstitial flags off, the banner is still shown and removed but no interstitial is
  // requested.
  engine::Destroy(ads.gameObject());
  Step();
  EXPECT_TRUE(network->banners[0]->destroyed);
  EXPECT_EQ(network->PendingLoads(AdFormat::Interstitial), 0);
}

TEST_F(GameplayAdsTest, NothingBeforeTheServiceIsUp) {
  Monetise::Initialize(Asset("android-app"));  // never completes
  auto& ads = engine::GameObject::Create("Ads").AddComponent<game::GameplayAds>();
  ads.useBanner = true;
  Step();
  // The wrappers do not exist yet, so both the start and the leave hook must pass quietly.
  ads.OnUnload();
  EXPECT_TRUE(network->banners.empty());
  EXPECT_EQ(network->PendingLoads(), 0);
}

TEST_F(GameplayAdsTest, ResizerMovesThePanelTopBelowTheBanner) {
  engine::GameObject& panel = engine::GameObject::CreateWith<engine::RectTransform>("Panel");
  auto& rect = static_cast<engine::RectTransform&>(panel.transform());
  // With anchors stretched over the whole parent, offsetMax is measured from the parent's top
  // right corner, so a negative y lowers the panel's top edge. The x of -12 is there to show that
  // the resizer changes only y. The ad service is never started here, so the move does not depend
  // on it.
  rect.SetAnchors({0.0F, 0.0F}, {1.0F, 1.0F});
  rect.SetOffsetMax({-12.0F, 0.0F});
  auto& resizer = panel.AddComponent<game::AdBannerLayoutResizer>();
  resizer.rectTransform = engine::Ref<engine::RectTransform>(rect);
  Step();
  EXPECT_FLOAT_EQ(rect.offsetMax().x, -12.0F);
  EXPECT_FLOAT_EQ(rect.offsetMax().y, -70.0F);
  EXPECT_FLOAT_EQ(resizer.offset.y, -70.0F);
}

}  // namespace
