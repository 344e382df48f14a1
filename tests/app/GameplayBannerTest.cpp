#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "content/BuildList.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/Monetise.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/flow/SceneProps.h"
#include "kit/InputModel.h"
#include "tests/support/EngineFixture.h"

namespace {

class GameplayBannerTest : public testing_support::EngineTest {
 protected:
  GameplayBannerTest() {
    kit::InputModel::Reset();
    game::Save::ResetForTests();
    game::Files::ResetForTests();
    game::SceneProps::spawnPoint = 0;
    content::RegisterBuildList();
  }
  ~GameplayBannerTest() override {
    kit::InputModel::Reset();
    game::Files::ResetForTests();
    game::Save::ResetForTests();
    game::SceneProps::spawnPoint = 0;
  }
};

// With the drive's banner across the top, every button of every panel of the drive (the full
// map, the pause panel, the shops, the popups, the tutorial) is drawn below it, none under it.
TEST_F(GameplayBannerTest, EveryPanelKeepsItsButtonsClearOfTheBanner) {
  // The desktop stand-in answers on its own clock: wait in real time. The ad service starts
  // with the first scene; the banner shows from the next drive on, as after the menu.
  const auto wait = [this](const auto& done) {
    for (int frame = 0; frame < 600 && !done(); ++frame) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };
  engine().LoadFirstScene("Gameplay");
  ASSERT_TRUE(wait([] { return game::Monetise::initialized; }));
  engine::SceneManager::LoadScene("Gameplay");
  engine::GameObject* banner = nullptr;
  wait([&banner] {
    engine::GameObject* strip = engine::FindGameObject("AdBanner");
    if (strip != nullptr && strip->activeInHierarchy()) banner = strip;
    return banner != nullptr;
  });
  ASSERT_NE(banner, nullptr) << "the drive shows its banner";
  engine::Transform* band = banner->transform().Find("Strip");
  ASSERT_NE(band, nullptr);
  const float bannerBottom = static_cast<const engine::RectTransform&>(*band).worldCorners()[0].y;
  ASSERT_LT(bannerBottom, static_cast<float>(engine::Platform::screen().height));

  // Canvases drawn over the banner (a full-screen ad, the login dialog) cover it instead.
  const int bannerOrder = banner->GetComponent<engine::Canvas>()->sortOrder();
  std::vector<engine::Canvas*> canvases;
  for (engine::Canvas* canvas : engine::FindObjectsOfType<engine::Canvas>(true)) {
    if (canvas->transform().parent() == nullptr && canvas->sortOrder() < bannerOrder)
      canvases.push_back(canvas);
  }
  ASSERT_GE(canvases.size(), 6U);
  int checked = 0;
  for (engine::Canvas* canvas : canvases) {
    engine::GameObject& panel = canvas->gameObject();
    SCOPED_TRACE(panel.name);
    // Every panel of the canvas shown at once: each button and the objects above it.
    std::vector<engine::GameObject*> shown;
    std::vector<engine::Button*> buttons;
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>(true)) {
      if (!button->transform().IsChildOf(panel.transform())) continue;
      buttons.push_back(button);
      for (engine::Transform* t = &button->transform(); t != nullptr; t = t->parent()) {
        if (t->gameObject().activeSelf()) continue;
        t->gameObject().SetActive(true);
        shown.push_back(&t->gameObject());
      }
    }
    Step(2);  // laid out, and below the banner from their first showing
    for (engine::Button* button : buttons) {
      const auto* rect = dynamic_cast<const engine::RectTransform*>(&button->transform());
      if (rect == nullptr || !button->gameObject().activeInHierarchy()) continue;
      EXPECT_LE(rect->worldCorners()[1].y, bannerBottom + 0.5F)
          << button->gameObject().name << " reaches under the banner";
      ++checked;
    }
    for (engine::GameObject* object : shown)
      object->SetActive(false);
    Step();
  }
  EXPECT_GT(checked, 10);
}

}  // namespace
