#include "content/scenes/GameplayScene.h"

#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "game/ads/AdBannerLayoutResizer.h"
#include "game/ads/GameplayAds.h"
#include "game/data/Save.h"
#include "game/flow/GameManager.h"
#include "game/flow/LoadingScreen.h"
#include "game/flow/OrientationManager.h"
#include "game/store/AnimatedCoinsUI.h"
#include "game/ui/CustomButton.h"
#include "kit/CameraController.h"

namespace content {

namespace {

constexpr auto& Rect = engine::RectTransform::CreateChild;

engine::Text& Label(engine::RectTransform& rect, int fontSize, engine::Color color) {
  auto& text = rect.gameObject().AddComponent<engine::Text>();
  text.fontSize() = fontSize;
  text.alignment() = engine::TextAnchor::kMiddleCenter;
  text.raycastTarget() = false;
  text.color() = color;
  return text;
}

// Back to the menu through the loading screen carried over from it; without one (the scene
// started on its own) the first scene of the build is loaded directly.
void GoToMenu() {
  try {
    if (auto* loading = engine::FindObjectOfType<game::LoadingScreen>()) {
      loading->LoadMenu();
      return;
    }
  } catch (const std::exception& error) {
    engine::Log::Exception(error);
  }
  engine::SceneManager::LoadScene(0);
  engine::Time::timeScale() = 1.0F;
}

}  // namespace

void BuildGameplayScene(engine::Scene& /*scene*/) {
  // Every later scene's save component reloads the files and takes over the facade.
  auto& save = engine::GameObject::Create("Save").AddComponent<game::Save>();
  engine::GameObject::Create("Orientation").AddComponent<game::OrientationManager>();

  engine::GameObject& cameraObject = engine::GameObject::Create("Main Camera");
  cameraObject.tag = "MainCamera";
  cameraObject.transform().SetPosition(engine::Vector3{0.0F, 2.2F, -6.0F});
  cameraObject.AddComponent<engine::Camera>();
  auto& chase = cameraObject.AddComponent<kit::CameraController>();

  auto& manager = engine::GameObject::Create("GameManager").AddComponent<game::GameManager>();
  manager.manager = engine::Ref<game::SaveManager>(save);
  manager.carCamera = engine::Ref<kit::CameraController>(chase);

  engine::GameObject& canvasObject = engine::GameObject::CreateWith<engine::RectTransform>("HUD");
  canvasObject.AddComponent<engine::Canvas>();
  engine::Transform& canvas = canvasObject.transform();

  // The top strip of the HUD sits below the ad banner.
  engine::RectTransform& top = Rect("Top", canvas, {0.0F, 0.0F}, {0.0F, 0.0F});
  top.SetAnchors({0.0F, 0.0F}, {1.0F, 1.0F});
  top.gameObject().AddComponent<game::AdBannerLayoutResizer>().rectTransform =
      engine::Ref<engine::RectTransform>(top);
  auto& ads = engine::GameObject::Create("Ads").AddComponent<game::GameplayAds>();
  ads.useBanner = true;

  engine::RectTransform& coinsRect = Rect("Coins", top, {-170.0F, -70.0F}, {280.0F, 90.0F});
  coinsRect.SetAnchors({1.0F, 1.0F}, {1.0F, 1.0F});
  coinsRect.gameObject().AddComponent<engine::Image>().color() =
      engine::Color{0.0F, 0.0F, 0.0F, 0.5F};
  engine::RectTransform& figure = Rect("Figure", coinsRect, {0.0F, 0.0F}, {280.0F, 90.0F});
  auto& coins = coinsRect.gameObject().AddComponent<game::AnimatedCoinsUI>();
  coins.coinsTxt =
      engine::Ref<engine::Text>(Label(figure, 48, engine::Color{1.0F, 0.84F, 0.25F, 1.0F}));

  engine::RectTransform& menuRect = Rect("MenuButton", top, {140.0F, -70.0F}, {240.0F, 90.0F});
  menuRect.SetAnchors({0.0F, 1.0F}, {0.0F, 1.0F});
  auto& menuImage = menuRect.gameObject().AddComponent<engine::Image>();
  menuImage.color() = engine::Color{0.22F, 0.3F, 0.45F, 1.0F};
  engine::RectTransform& menuLabel = Rect("Label", menuRect, {0.0F, 0.0F}, {240.0F, 90.0F});
  Label(menuLabel, 44, engine::Color::White()).text() = "Menu";
  auto& menuButton = menuRect.gameObject().AddComponent<game::CustomButton>();
  menuButton.targetGraphic() = engine::Ref<engine::Graphic>(menuImage);
  menuButton.onClick().AddListener([] { GoToMenu(); });
}

}  // namespace content
