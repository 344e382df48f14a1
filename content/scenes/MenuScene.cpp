/*
 * Builds the main menu scene in code: the canvas with its panels and popups, the account area, the
 * loading cover, the music and a small showroom with two car stands. The file-local helpers each
 * make one part and hand back pointers or references, and BuildMenuScene joins the parts by giving
 * button listeners handles to the components they drive. Three things are shared between screens:
 * the panel list of MenuAnimations, whose positions are the numbers passed to TogglePanel; the
 * director transform, which carries the camera from stand to stand; and the backdrop, which hides
 * the showroom while the home screen is up. Build order matters, because later children of the
 * canvas draw over earlier ones and several builders need objects made before them.
 */
#include "content/scenes/MenuScene.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/cars/CarFactory.h"
#include "content/cars/CarModel.h"
#include "content/cars/StoreCatalog.h"
#include "content/city/CityLayout.h"
#include "content/menu/DrivePanel.h"
#include "content/menu/MenuWidgets.h"
#include "content/menu/RoomsPanel.h"
#include "content/menu/SelectedCarLabel.h"
#include "content/menu/SettingsPopups.h"
#include "content/menu/SpawnChoices.h"
#include "content/menu/TimeOfDayOptions.h"
#include "content/menu/WalletLog.h"
#include "content/meshes/Primitives.h"
#include "content/scenes/CityScene.h"
#include "content/scenes/LanguageTestScene.h"
#include "content/scenes/PaintPanel.h"
#include "content/scenes/RoomTestScene.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/core/Prefs.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/Toggle.h"
#include "game/ads/MonetiseInitializer.h"
#include "game/data/Save.h"
#include "game/flow/GameOptions.h"
#include "game/flow/LoadingScreen.h"
#include "game/flow/OrientationManager.h"
#include "game/gameplay/TargetManager.h"
#include "game/i18n/LanguageManager.h"
#include "game/navigation/BlipPoint.h"
#include "game/navigation/BlipsBehaviour.h"
#include "game/net/ClientServer.h"
#include "game/net/RoomDebugOverlay.h"
#include "game/net/RoomSettings.h"
#include "game/social/FacebookSDK.h"
#include "game/social/LoginManager.h"
#include "game/social/Profile.h"
#include "game/store/Aviso.h"
#include "game/store/CarAspects.h"
#include "game/store/CarShopUI.h"
#include "game/store/Codiguin.h"
#include "game/store/DailyRewards.h"
#include "game/store/GameStoreScriptable.h"
#include "game/store/GarageCar.h"
#include "game/store/GarageCarItem.h"
#include "game/store/MenuFlowManager.h"
#include "game/store/RewardAnimation.h"
#include "game/store/RewardIndicator.h"
#include "game/store/SaveProblemPopup.h"
#include "game/store/StoreUI.h"
#include "game/store/UnlockPanel.h"
#include "game/ui/ChildFitSize.h"
#include "game/ui/ClickSound.h"
#include "game/ui/CustomButton.h"
#include "game/ui/GradientPanel.h"
#include "game/ui/IntroductionAnim.h"
#include "game/ui/MainPanel.h"
#include "game/ui/MenuAnimations.h"
#include "game/ui/MenuClickSound.h"
#include "game/ui/MenuPanel.h"
#include "game/ui/MenuUI.h"
#include "game/ui/MusicManager.h"
#include "game/ui/MuteMusicButton.h"
#include "game/ui/PadNavigator.h"
#include "game/ui/PersistRotation.h"
#include "game/ui/PopupAnimations.h"
#include "game/ui/RandomMusicMenu.h"
#include "game/ui/TopPanel.h"

namespace content {

namespace {

using engine::Color;
using engine::Vector2;

using menu::BuildRoomsPanel;
using menu::kButtonColor;
using menu::kCoinColor;
using menu::kPanelColor;
using menu::kPopupColor;
using menu::kRubyColor;
using menu::kSecondaryButton;
using menu::Label;
using menu::MenuButton;
using menu::Panel;
using menu::PopupLayers;
using menu::Rect;
using menu::Stretch;

// The Toggle component goes on the whole 520 by 80 row, not on the box, so the box and the caption
// belong to one control. The box becomes its target graphic and the mark its on-state graphic. The
// caller gets the toggle back without a value listener and adds its own.
engine::Toggle& MenuToggle(const std::string& name, engine::Transform& parent, Vector2 position,
                           const std::string& text) {
  engine::RectTransform& rect = Rect(name, parent, position, {520.0F, 80.0F});
  engine::RectTransform& box = Rect("Box", rect, {-220.0F, 0.0F}, {64.0F, 64.0F});
  engine::Image& boxImage = Panel(box, kSecondaryButton);
  engine::RectTransform& check = Rect("Check", box, {0.0F, 0.0F}, {40.0F, 40.0F});
  engine::Image& mark = Panel(check, kButtonColor);
  // The mark lies over the middle of the box. With raycasts off it takes no presses itself, so
  // they reach the box behind it.
  mark.raycastTarget() = false;
  Label("Label", rect, {50.0F, 0.0F}, {400.0F, 80.0F}, 40, text, engine::TextAnchor::kMiddleLeft);
  auto& toggle = rect.gameObject().AddComponent<engine::Toggle>();
  toggle.targetGraphic() = engine::Ref<engine::Graphic>(boxImage);
  toggle.graphic() = engine::Ref<engine::Graphic>(mark);
  rect.gameObject().AddComponent<game::MenuClickSound>();
  return toggle;
}

// Looks the asset up and loads it. An asset that is not found is logged and gives null, so
// building the menu goes on without that sound. The music loop in BuildMenuScene tests for this
// null; the other callers pass the pointer on as it is.
std::shared_ptr<engine::AudioClip> Clip(const std::string& asset) {
  const std::optional<std::filesystem::path> path = engine::Resources::Find(asset);
  if (!path) {
    engine::Log::Error("Missing audio asset " + asset);
    return nullptr;
  }
  return engine::AudioClip::Load(*path);
}

// A wallet figure on a pill that grows with its text.
engine::Text& WalletPill(const std::string& name, engine::Transform& parent, Vector2 position,
                         Color color) {
  // The returned text is the figure and not the pill, because the caller hands it to MenuUI as a
  // wallet label. The "0" stands there until something writes the real amount.
  engine::RectTransform& pill = Rect(name, parent, position, {240.0F, 80.0F});
  Panel(pill, Color{0.0F, 0.0F, 0.0F, 0.45F});
  engine::Text& figure = Label("Figure", pill, {0.0F, 0.0F}, {240.0F, 80.0F}, 44, "0");
  figure.color() = color;
  auto& fit = pill.gameObject().AddComponent<game::ChildFitSize>();
  fit.fitWidth = true;
  // The minimum is narrower than the 240 units the pill is built with, so it is the lower bound
  // for a short figure such as "0", not the starting size.
  fit.min = {200.0F, 80.0F};
  return figure;
}

// A small speaker drawn in code, with sound waves when on and a cross when off.
std::shared_ptr<engine::Texture> SpeakerIcon(const std::string& name, bool on) {
  constexpr int kSize = 48;
  // Zero in all four bytes means transparent black, so whatever the shapes below leave untouched
  // lets the button show through.
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kSize * kSize * 4), 0);
  auto put = [&rgba](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (x < 0 || y < 0 || x >= kSize || y >= kSize) return;
    // Rows are stored one after the other with four bytes to a pixel. For x = 10, y = 2 the first
    // byte is at (2 * 48 + 10) * 4 = 424, and the alpha byte is at 427.
    const std::size_t i = (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
    rgba[i] = r;
    rgba[i + 1] = g;
    rgba[i + 2] = b;
    rgba[i + 3] = 255;
  };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Distance from the middle row, so the shapes can be written symmetrically: y = 24 gives 0,
      // and the whole range runs from -24 to 23.
      const int dy = y - kSize / 2;
      const bool box = x >= 8 && x < 16 && dy >= -6 && dy < 6;
      // The cone opens by one pixel up and down with each column. At x = 16 its half height is 16
      // - 10 = 6, which meets the box exactly, and at x = 25 it has reached 15.
      const bool cone = x >= 16 && x < 26 && dy >= -(x - 10) && dy < (x - 10);
      if (box || cone) put(x, y, 245, 245, 245);
      if (on) {
        // The waves are two rings around the point x = 20 on the middle row. On that row x = 33
        // and 34 fall in the inner ring (d = 13 and 14), and x = 39 and 40 in the outer one. The
        // test against x - 18 cuts the rings to a wedge that opens to the right, and x > 28 keeps
        // them off the cone.
        const float d = std::hypot(static_cast<float>(x - 20), static_cast<float>(dy));
        const bool wave = x > 28 && ((d > 12.0F && d < 15.0F) || (d > 18.0F && d < 21.0F)) &&
                          std::abs(dy) < x - 18;
        if (wave) put(x, y, 120, 230, 140);
      } else {
        // The cross is centred on x = 36. Each test accepts a diagonal that is three pixels wide
        // in every row, and the limit of 8 on dy keeps both strokes within the 17 rows from y = 16
        // to y = 32.
        const int cx = x - 36;
        if (std::abs(cx - dy) <= 1 && std::abs(dy) <= 8) put(x, y, 240, 80, 80);
        if (std::abs(cx + dy) <= 1 && std::abs(dy) <= 8) put(x, y, 240, 80, 80);
      }
    }
  }
  return engine::Texture::FromPixels(kSize, kSize, std::move(rgba), name);
}

// The level in use is the one button that cannot be pressed; it is drawn in the highlight
// colour so the row shows the choice.
void PaintLevels(const game::GameOptions& options) {
  // The colours are worked out from interactable() at the moment of the call and do not follow
  // later changes. Whatever changes the quality level has to run this again afterwards.
  for (const engine::Ref<engine::Button>& button : options.qualityButtons) {
    engine::Button* b = button.Get();
    // A handle may no longer lead to a button; such an entry is passed over and the rest of the
    // row is still painted.
    if (b == nullptr) continue;
    if (auto* image = b->GetComponent<engine::Image>()) {
      image->color() = b->interactable() ? kSecondaryButton : kButtonColor;
    }
  }
}

// Plain pointers to components that live on the canvas's objects; this struct owns nothing. Both
// are set by the time BuildPopups returns, and BuildStore turns them into handles.
struct Popups {
  game::Aviso* aviso = nullptr;
  game::UnlockPanel* unlock = nullptr;
};

// Both popups are filled in and wired first and deactivated last, so they start hidden. The store
// and garage panels join the canvas after them, which is why BuildMenuScene has to move these two
// to the end of the sibling order later.
Popups BuildPopups(engine::Transform& canvas,
                   const std::shared_ptr<engine::AudioClip>& unlockClip) {
  Popups popups;
  engine::RectTransform& avisoRect = Stretch("Aviso", canvas);
  auto& aviso = avisoRect.gameObject().AddComponent<game::Aviso>();
  // PopupLayers gives back the rect that the popup's content is parented to; the stretched root
  // only carries the component.
  engine::RectTransform& box = PopupLayers(avisoRect.gameObject(), aviso, {900.0F, 460.0F});
  aviso.description =
      engine::Ref<engine::Text>(Label("Description", box, {0.0F, 70.0F}, {820.0F, 220.0F}, 46, ""));
  game::CustomButton& ok = MenuButton("OK", box, {200.0F, -150.0F}, {300.0F, 100.0F}, "OK");
  game::CustomButton& deny =
      MenuButton("Cancel", box, {-200.0F, -150.0F}, {300.0F, 100.0F}, "Cancelar", kSecondaryButton);
  aviso.denyButton = engine::Ref<engine::Button>(deny);
  // The listeners run long after this function has returned, so each keeps its own copy of the
  // handle. The other builders here follow the same pattern.
  const engine::Ref<game::Aviso> avisoRef(aviso);
  ok.onClick().AddUnownedListener([avisoRef] { avisoRef->OK(); });
  deny.onClick().AddUnownedListener([avisoRef] { avisoRef->CANCEL(); });
  avisoRect.gameObject().SetActive(false);
  popups.aviso = &aviso;

  engine::RectTransform& unlockRect = Stretch("UnlockPanel", canvas);
  auto& unlock = unlockRect.gameObject().AddComponent<game::UnlockPanel>();
  engine::RectTransform& stage = PopupLayers(unlockRect.gameObject(), unlock, {700.0F, 620.0F});
  engine::RectTransform& flare = Rect("Flare", stage, {0.0F, 60.0F}, {520.0F, 520.0F});
  // The glow is created before the icon and so lies behind it. It reaches down to y = 60 - 260 =
  // -200, just over the top edge of the close button at -190, and with raycasts off it takes no
  // presses there.
  Panel(flare, Color{1.0F, 0.85F, 0.35F, 0.25F}).raycastTarget() = false;
  unlock.flare = engine::Ref<engine::Transform>(flare);
  // 384 by 192 is exactly twice the 192 by 96 picture that CarSilhouette draws, so a drawn icon
  // keeps its proportions.
  engine::RectTransform& icon = Rect("Icon", stage, {0.0F, 60.0F}, {384.0F, 192.0F});
  unlock.icon = engine::Ref<engine::Image>(Panel(icon, Color::White()));
  Label("Title", stage, {0.0F, 255.0F}, {640.0F, 80.0F}, 52, "Novo carro!").color() = kCoinColor;
  unlock.unlockClip = unlockClip;
  game::CustomButton& close = MenuButton("Close", stage, {0.0F, -240.0F}, {300.0F, 100.0F}, "OK");
  const engine::Ref<game::UnlockPanel> unlockRef(unlock);
  close.onClick().AddUnownedListener([unlockRef] { unlockRef->Dismis(); });
  unlockRect.gameObject().SetActive(false);
  popups.unlock = &unlock;
  return popups;
}

// The daily reward popup with its ladder, and the badge on the home panel that opens it.
void BuildRewards(engine::Transform& canvas, engine::RectTransform& home, game::MenuUI& menu,
                  const std::shared_ptr<engine::AudioClip>& claimClip) {
  engine::RectTransform& popupRect = Stretch("DailyRewards", canvas);
  popupRect.gameObject().SetActive(false);  // its first showing reads the schedule
  // The component is added to an object that is already inactive. Swapping this with the
  // deactivation above would attach it to an active object, before the rungs, texts and buttons
  // below are assigned.
  auto& rewards = popupRect.gameObject().AddComponent<game::DailyRewards>();
  engine::RectTransform& box = PopupLayers(popupRect.gameObject(), rewards, {1500.0F, 700.0F});
  Label("Title", box, {0.0F, 280.0F}, {1200.0F, 90.0F}, 54, "Recompensas");
  engine::RectTransform& ladder = Rect("Ladder", box, {0.0F, 60.0F}, {1400.0F, 240.0F});
  // Coins grow along the week; the last rung pays rubies.
  constexpr int kRungs = 7;
  for (int i = 0; i < kRungs; ++i) {
    // Rung 3 stands in the middle: the first rung is at -3 * 195 = -585 and the last at 585. At
    // 180 wide the rungs have 15 units between them, and the row ends at 675, inside the ladder's
    // half width of 700.
    const float x = (static_cast<float>(i) - 3.0F) * 195.0F;
    engine::RectTransform& rungRect =
        Rect("Rung" + std::to_string(i), ladder, {x, 0.0F}, {180.0F, 230.0F});
    Panel(rungRect, kSecondaryButton);
    auto& rung = rungRect.gameObject().AddComponent<game::RewardIndicator>();
    rung.index = i;
    // Rungs 0 to 5 get the same amount of coins here, so `index` is what tells them apart. Rung 6
    // alone gets 1 and the ruby kind. The caption further down repeats the same test and has to be
    // changed together with it.
    rung.rewardAmount = i == kRungs - 1 ? 1 : 2;
    rung.coinKind =
        i == kRungs - 1 ? game::RewardIndicator::Kind::Rubies : game::RewardIndicator::Kind::Coins;
    rung.value =
        engine::Ref<engine::Text>(Label("Value", rungRect, {0.0F, 50.0F}, {170.0F, 70.0F}, 40, ""));
    Label("Currency", rungRect, {0.0F, -10.0F}, {170.0F, 50.0F}, 28,
          i == kRungs - 1 ? "rubis" : "moedas");
    engine::RectTransform& mark = Rect("Mark", rungRect, {0.0F, -75.0F}, {50.0F, 50.0F});
    rung.checkedIcon = engine::Ref<engine::Image>(Panel(mark, Color::Black()));
    auto& rungButton = rungRect.gameObject().AddComponent<engine::Button>();
    rung.btn = engine::Ref<engine::Button>(rungButton);
    const engine::Ref<game::DailyRewards> popupRef(rewards);
    // No index is passed: pressing a rung makes the same Redeem call as the claim button, so the
    // choice of what is paid lies with DailyRewards and not with the rung pressed.
    rungButton.onClick().AddUnownedListener([popupRef] { popupRef->Redeem(); });
    // Added in loop order, so a rung's place in this list equals its `index`.
    rewards.rewards.emplace_back(rung);
  }
  rewards.time =
      engine::Ref<engine::Text>(Label("Time", box, {0.0F, -150.0F}, {1000.0F, 120.0F}, 42, ""));
  game::CustomButton& claim =
      MenuButton("Claim", box, {-220.0F, -280.0F}, {400.0F, 100.0F}, "Resgatar");
  rewards.btn = engine::Ref<game::CustomButton>(claim);
  game::CustomButton& close =
      MenuButton("Close", box, {220.0F, -280.0F}, {400.0F, 100.0F}, "Fechar", kSecondaryButton);
  rewards.menu = engine::Ref<game::MenuUI>(menu);
  rewards.sfx = claimClip;
  const engine::Ref<game::DailyRewards> popupRef(rewards);
  claim.onClick().AddUnownedListener([popupRef] { popupRef->Redeem(); });

  // Above the reward-ad button on the right: the login area holds the bottom-left corner, and
  // the badge's pulse grows it to 1.6 times its size.
  game::CustomButton& badgeButton =
      MenuButton("RewardsBadge", home, {700.0F, -230.0F}, {320.0F, 90.0F}, "",
                 Color{0.85F, 0.55F, 0.1F, 1.0F});
  auto& badge = badgeButton.gameObject().AddComponent<game::RewardAnimation>();
  // The pulse scales the button itself, and the counter is its child, so the text grows and
  // shrinks with it.
  badge.animated = engine::Ref<engine::Transform>(badgeButton.transform());
  badge.counter = engine::Ref<engine::Text>(
      Label("Counter", badgeButton.transform(), {0.0F, 0.0F}, {310.0F, 86.0F}, 32, ""));
  badgeButton.onClick().AddUnownedListener([popupRef] { popupRef->Show(); });
  // The badge reads the next claim's time when it is shown: shown afresh as the popup closes,
  // it counts down to a claim just made instead of still inviting one.
  const engine::Ref<engine::GameObject> badgeRef(badgeButton.gameObject());
  // The order counts: the popup is dismissed, then the badge is switched off, set back to its full
  // scale and switched on again. Without the off and on steps the badge would not be shown afresh.
  close.onClick().AddUnownedListener([popupRef, badgeRef] {
    popupRef->Dismis();
    badgeRef->SetActive(false);
    badgeRef->transform().SetLocalScale(engine::Vector3::One());  // the pulse starts afresh
    badgeRef->SetActive(true);
  });
}

// The redeem-code panel, opened from the home panel.
void BuildRedeemCode(engine::Transform& canvas, engine::RectTransform& home) {
  engine::RectTransform& panelRect = Stretch("RedeemCode", canvas);
  panelRect.gameObject().SetActive(false);
  // This panel has its own dark sheet and box instead of going through PopupLayers. It has no show
  // or dismiss animation either, so its buttons simply switch the object on and off.
  Panel(panelRect, Color{0.0F, 0.0F, 0.0F, 0.6F});
  engine::RectTransform& box = Rect("Box", panelRect, {0.0F, 0.0F}, {1100.0F, 560.0F});
  Panel(box, kPopupColor);
  auto& codes = panelRect.gameObject().AddComponent<game::Codiguin>();
  codes.alert =
      engine::Ref<engine::Text>(Label("Alert", box, {0.0F, 190.0F}, {1000.0F, 90.0F}, 42, ""));
  engine::RectTransform& inputRect = Rect("Input", box, {0.0F, 40.0F}, {800.0F, 110.0F});
  Panel(inputRect, Color::White());
  // The typed text and the hint share one rect on purpose, so that the code appears exactly where
  // the hint stood. The input field is given both, one as its text and the other as its hint.
  engine::Text& typed = Label("Text", inputRect, {0.0F, 0.0F}, {780.0F, 100.0F}, 44, "");
  typed.color() = Color::Black();
  engine::Text& hint = Label("Hint", inputRect, {0.0F, 0.0F}, {780.0F, 100.0F}, 44, "Código");
  hint.color() = Color{0.5F, 0.5F, 0.5F, 1.0F};
  auto& input = inputRect.gameObject().AddComponent<engine::InputField>();
  input.textComponent() = engine::Ref<engine::Text>(typed);
  input.hint() = engine::Ref<engine::Graphic>(hint);
  input.characterLimit() = 64;
  codes.inputCode = engine::Ref<engine::InputField>(input);
  // A refused code reuses the menu's click and an accepted one the cash sound. Either can be null
  // when its asset is missing, because Clip only logs that.
  codes.error = Clip("Sounds/Click");
  codes.success = Clip("Sounds/Cash");
  game::CustomButton& redeem =
      MenuButton("Redeem", box, {-220.0F, -170.0F}, {400.0F, 100.0F}, "Resgatar");
  game::CustomButton& close =
      MenuButton("Close", box, {220.0F, -170.0F}, {400.0F, 100.0F}, "Fechar", kSecondaryButton);
  const engine::Ref<game::Codiguin> codesRef(codes);
  redeem.onClick().AddUnownedListener([codesRef] { codesRef->Redeem(); });
  engine::GameObject* panelObject = &panelRect.gameObject();
  const engine::Ref<engine::GameObject> panelRef(*panelObject);
  close.onClick().AddUnownedListener([panelRef] { panelRef->SetActive(false); });

  game::CustomButton& open = MenuButton("RedeemCodeButton", home, {-700.0F, -220.0F},
                                        {420.0F, 100.0F}, "Código", kSecondaryButton, 38);
  open.onClick().AddUnownedListener([panelRef] { panelRef->SetActive(true); });
}

// The loading canvas: the cover with its progress bar, and the menu music, which fades out
// with the cover after it has carried itself into the next scene.
game::LoadingScreen& BuildLoadingScreen() {
  engine::GameObject& root = engine::GameObject::CreateWith<engine::RectTransform>("LoadingScreen");
  // The menu canvas keeps its default order, so the value 100 places the cover over everything on
  // it, the popups included.
  root.AddComponent<engine::Canvas>().sortOrder() = 100;
  auto& music = root.AddComponent<engine::AudioSource>();
  music.loop = true;
  // The source has no clip yet. BuildMenuScene gives this same source to RandomMusicMenu, which
  // holds the tracks, so nothing should start by itself here.
  music.playOnAwake = false;
  music.volume = 0.6F;
  music.group = engine::AudioGroup::kMusic;
  auto& loading = root.AddComponent<game::LoadingScreen>();
  loading.source = engine::Ref<engine::AudioSource>(music);

  engine::RectTransform& cover = Stretch("Cover", root.transform());
  Panel(cover, Color{0.03F, 0.04F, 0.08F, 1.0F});
  auto& group = cover.gameObject().AddComponent<engine::CanvasGroup>();
  // The cover starts fully transparent as well as inactive. LoadingScreen is handed the group so
  // that it can fade the cover as one piece.
  group.alpha() = 0.0F;
  loading.loadingBackground = engine::Ref<engine::CanvasGroup>(group);
  Label("Title", cover, {0.0F, 80.0F}, {1200.0F, 120.0F}, 64, "Carregando...");
  engine::RectTransform& track = Rect("Track", cover, {0.0F, -60.0F}, {1000.0F, 36.0F});
  Panel(track, Color{0.2F, 0.22F, 0.3F, 1.0F});
  engine::RectTransform& bar = Rect("Fill", track, {0.0F, 0.0F}, {1000.0F, 36.0F});
  engine::Image& fill = Panel(bar, kButtonColor);
  // A filled image draws only a share of itself, so progress is a number from 0 to 1 and the rect
  // stays as it is. A value of 0.25 shows the left or right 250 of the bar's 1000 units, depending
  // on the fill origin.
  fill.type() = engine::ImageType::kFilled;
  fill.fillMethod() = engine::FillMethod::kHorizontal;
  fill.SetFillAmount(0.0F);
  loading.fill = engine::Ref<engine::Image>(fill);
  loading.errorMessage =
      engine::Ref<engine::Text>(Label("Error", cover, {0.0F, -160.0F}, {1200.0F, 80.0F}, 36, ""));
  // Only the cover is switched off. The root stays active with its audio source and the
  // LoadingScreen component, so the menu music can play while no cover is visible.
  cover.gameObject().SetActive(false);
  return loading;
}

// The login area: who is playing (guest or social account), with the profile popup; the login
// panel covers the menu only until a login completes.
void BuildAccount(engine::Transform& canvas, engine::RectTransform& home) {
  // The login object stands outside the canvas, so hiding the interface does not switch it off. It
  // gets the SDK component first, because the buttons built below need a handle to it, and
  // LoginManager last, once the widgets it is given exist.
  engine::GameObject& loginObject = engine::GameObject::Create("Login");
  auto& face = loginObject.AddComponent<game::FacebookSDK>();
  const engine::Ref<game::FacebookSDK> faceRef(face);

  engine::RectTransform& account = Rect("Account", home, {-620.0F, -380.0F}, {600.0F, 200.0F});
  Panel(account, kPanelColor);
  engine::RectTransform& avatarRect = Rect("Avatar", account, {-220.0F, 0.0F}, {120.0F, 120.0F});
  engine::Image& avatar = Panel(avatarRect, Color{0.3F, 0.36F, 0.5F, 1.0F});
  avatar.raycastTarget() = false;
  engine::Text& name = Label("Name", account, {80.0F, 45.0F}, {420.0F, 60.0F}, 38, "",
                             engine::TextAnchor::kMiddleLeft);
  game::CustomButton& profileButton = MenuButton("ProfileButton", account, {10.0F, -45.0F},
                                                 {200.0F, 70.0F}, "Perfil", kSecondaryButton, 32);
  game::CustomButton& social = MenuButton("SocialLogin", account, {200.0F, -45.0F}, {160.0F, 70.0F},
                                          "Entrar", kButtonColor, 32);
  social.onClick().AddUnownedListener([faceRef] { faceRef->LoginWithFacebook(); });

  // The profile popup: the name and id of the login, refreshed each time it is shown.
  engine::RectTransform& profileRect = Stretch("ProfilePanel", canvas);
  // Switched off before its components are added; the profile button shows it through
  // PopupAnimations. Profile sits on the same object, so the two are active and inactive together.
  profileRect.gameObject().SetActive(false);
  auto& popup = profileRect.gameObject().AddComponent<game::PopupAnimations>();
  engine::RectTransform& box = PopupLayers(profileRect.gameObject(), popup, {1100.0F, 620.0F});
  Label("Title", box, {0.0F, 240.0F}, {1000.0F, 90.0F}, 56, "Perfil");
  engine::RectTransform& bigAvatar = Rect("Avatar", box, {-330.0F, 40.0F}, {200.0F, 200.0F});
  engine::Image& profileAvatar = Panel(bigAvatar, Color{0.3F, 0.36F, 0.5F, 1.0F});
  profileAvatar.raycastTarget() = false;
  engine::Text& profileName =
      Label("Name", box, {120.0F, 90.0F}, {640.0F, 70.0F}, 46, "", engine::TextAnchor::kMiddleLeft);
  Label("IdCaption", box, {120.0F, 30.0F}, {640.0F, 40.0F}, 28, "Identificador",
        engine::TextAnchor::kMiddleLeft)
      .color() = Color{0.7F, 0.75F, 0.85F, 1.0F};
  engine::Text& profileId =
      Label("Id", box, {120.0F, -15.0F}, {640.0F, 50.0F}, 26, "", engine::TextAnchor::kMiddleLeft);
  profileId.color() = Color{0.85F, 0.88F, 0.95F, 1.0F};
  auto& profile = profileRect.gameObject().AddComponent<game::Profile>();
  profile.name = engine::Ref<engine::Text>(profileName);
  profile.id = engine::Ref<engine::Text>(profileId);
  game::CustomButton& profileSocial =
      MenuButton("SocialLogin", box, {-340.0F, -200.0F}, {320.0F, 100.0F}, "Entrar com rede social",
                 kButtonColor, 28);
  // This button, the one in the account box and the one on the login panel all make the same call.
  // A login started from any of them comes back through the single onLogin listener below.
  profileSocial.onClick().AddUnownedListener([faceRef] { faceRef->LoginWithFacebook(); });
  game::CustomButton& policies = MenuButton("Policies", box, {0.0F, -200.0F}, {320.0F, 100.0F},
                                            "Políticas", kSecondaryButton, 34);
  policies.onClick().AddUnownedListener([faceRef] { faceRef->PoliciesLink(); });
  game::CustomButton& close =
      MenuButton("Close", box, {340.0F, -200.0F}, {320.0F, 100.0F}, "Fechar", kSecondaryButton, 34);
  const engine::Ref<game::PopupAnimations> popupRef(popup);
  close.onClick().AddUnownedListener([popupRef] { popupRef->Dismis(); });
  profileButton.onClick().AddUnownedListener([popupRef] { popupRef->Show(); });

  // Unlike the popups, this panel is left active, so the menu starts behind it. LoginManager
  // receives it below as its login panel.
  engine::RectTransform& loginRect = Stretch("LoginPanel", canvas);
  Panel(loginRect, Color{0.02F, 0.03F, 0.08F, 0.95F});
  Label("Title", loginRect, {0.0F, 200.0F}, {1200.0F, 120.0F}, 72, "Entrar");
  game::CustomButton& guest =
      MenuButton("Guest", loginRect, {0.0F, 20.0F}, {640.0F, 120.0F}, "Jogar como visitante");
  guest.onClick().AddUnownedListener([faceRef] { faceRef->LoginAsGuest(); });
  game::CustomButton& socialPanel =
      MenuButton("Social", loginRect, {0.0F, -130.0F}, {640.0F, 120.0F}, "Entrar com rede social",
                 kSecondaryButton);
  socialPanel.onClick().AddUnownedListener([faceRef] { faceRef->LoginWithFacebook(); });

  auto& manager = loginObject.AddComponent<game::LoginManager>();
  manager.avatar = engine::Ref<engine::Image>(avatar);
  manager.name = engine::Ref<engine::Text>(name);
  manager.loginPanel = engine::Ref<engine::GameObject>(loginRect.gameObject());
  // This is only the account box in the corner and not the whole home panel, so what LoginManager
  // does to its menu panel leaves the other home buttons alone.
  manager.menuPanel = engine::Ref<engine::GameObject>(account.gameObject());
  manager.faceSdk = faceRef;
  const engine::Ref<game::LoginManager> managerRef(manager);
  const engine::Ref<game::Profile> profileRef(profile);
  const engine::Ref<engine::Image> profileAvatarRef(profileAvatar);
  const engine::Ref<engine::Image> avatarRef(avatar);
  // ValidateLogin has to come first: the manager holds the avatar image and the name, and the
  // lines after it read what it has left there. Refresh then updates the popup's own texts. The
  // manager is passed as the listener's owner, unlike the unowned listeners on the buttons.
  face.onLogin.AddListener(manager, [managerRef, profileRef, profileAvatarRef,
                                     avatarRef](const std::shared_ptr<game::LoginInfo>& info) {
    managerRef->ValidateLogin(info);
    if (profileRef) profileRef->Refresh();
    // The popup shows the same picture as the login area once a social login brings one.
    if (profileAvatarRef && avatarRef && info && info->userImg) {
      // The sprite is taken from the account box and not from the login data, so both places show
      // the same one. The avatar starts as a plain bluish square; the colour must turn white, or
      // that tint would be multiplied into the picture.
      profileAvatarRef->sprite() = avatarRef->sprite();
      profileAvatarRef->color() = Color::White();
    }
  });
}

// A side view of a car model drawn from its dimensions in its own paint, facing right: the
// picture the garage rows and the unlock popup show for a catalog car that has no icon.
std::shared_ptr<engine::Texture> CarSilhouette(const CarModel& model) {
  constexpr int kW = 192;
  constexpr int kH = 96;
  constexpr float kGround = 84.0F;                            // px from the top
  // The car takes 176 of the 192 pixels, which leaves 8 free at each end. A length of 4.4 m gives
  // 40 px per metre and a body from x = 8 to x = 184. The lower limit of 1 m prevents a division
  // by zero for a model without a length.
  const float scale = 176.0F / std::max(model.length, 1.0F);  // px per metre
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kW * kH * 4), 0);
  // This helper relies on its callers to stay inside the picture, which both loops do by running
  // from 0 to kW and kH. The channels are clamped before the cast, since converting a float
  // outside the byte's range is undefined in C++.
  auto put = [&rgba](int x, int y, Color c) {
    const std::size_t i = (static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4;
    rgba[i] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0F, 1.0F) * 255.0F);
    rgba[i + 1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0F, 1.0F) * 255.0F);
    rgba[i + 2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0F, 1.0F) * 255.0F);
    rgba[i + 3] = 255;
  };
  const Color paint = model.items.colors.paint;
  const Color glass{0.16F, 0.2F, 0.28F, 1.0F};
  const float half = 0.5F * model.length;
  const float slope = 0.45F;  // m the windscreens lean over
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      // Pixels are turned into metres so that the tests below can use the model's own dimensions.
      // At 40 px per metre, x = 136 lies (136 - 96) / 40 = 1 m ahead of the middle. Rows count
      // downwards, so y = 44 is (84 - 44) / 40 = 1 m above the ground.
      const float along = (static_cast<float>(x) - 0.5F * kW) / scale;  // m, + towards the front
      const float up = (kGround - static_cast<float>(y)) / scale;       // m above the ground
      // Everything beyond the bumpers or under the floor of the body is skipped and stays
      // transparent.
      if (std::abs(along) > half || up < model.bodyBottom) continue;
      // Ahead of the cabin the outline follows the hood, behind it the trunk. Between the two
      // cabin ends this value is replaced by the roof line just below.
      float top = along > model.cabinFront ? model.hoodHeight : model.trunkHeight;
      if (along >= model.cabinRear && along <= model.cabinFront) {
        // `edge` is the distance to the nearer cabin end, and the roof rises with it over the
        // first 0.45 m. With a belt at 0.9 m and a roof at 1.4 m, a point 0.225 m in is halfway
        // up: 0.9 + 0.5 * 0.5 = 1.15 m. Beyond 0.45 m the min holds it at roof height.
        const float edge = std::min(along - model.cabinRear, model.cabinFront - along);
        top =
            model.beltHeight + (model.roofHeight - model.beltHeight) * std::min(edge / slope, 1.0F);
      }
      if (up > top) continue;
      // The margins leave a painted frame around the glass: 6 cm above the belt line, 5 cm under
      // the roof and 8 cm at each end. Because `top` slopes at the ends, the glass follows the
      // lean of the windscreens.
      const bool window = up > model.beltHeight + 0.06F && up < top - 0.05F &&
                          along > model.cabinRear + 0.08F && along < model.cabinFront - 0.08F;
      put(x, y, window ? glass : paint);
    }
  }
  // The wheels are drawn after the body so that they cover it. They are placed evenly around the
  // middle of the picture, half a wheelbase to each side.
  for (const float axle : {-model.halfWheelbase, model.halfWheelbase}) {
    const float cx = 0.5F * kW + axle * scale;
    // Lifting the centre by one radius makes the tyre touch the ground line. A 0.32 m wheel at 40
    // px per metre has a radius of 12.8 px and its centre at 84 - 12.8 = 71.2.
    const float cy = kGround - model.wheelRadius * scale;
    const float r = model.wheelRadius * scale;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy);
        // The inner 55 % of the radius becomes the pale rim and the ring around it the dark tyre:
        // for a radius of 12.8 px the rim ends at about 7 px.
        if (d <= r)
          put(x, y,
              d < 0.55F * r ? Color{0.75F, 0.77F, 0.8F, 1.0F} : Color{0.06F, 0.06F, 0.07F, 1.0F});
      }
    }
  }
  return engine::Texture::FromPixels(kW, kH, std::move(rgba), model.name + "Icon");
}

// The shipped catalog, with a drawn side view for every car its data gives no icon.
std::shared_ptr<const game::GameStoreScriptable> MenuCatalog(
    const std::shared_ptr<const CarFactory>& factory) {
  // The catalog is copied before the icons are filled in, so the object that LoadStoreCatalog
  // returned stays unchanged. The copy leaves here as a pointer to const, and the store and the
  // garage share it.
  auto catalog = std::make_shared<game::GameStoreScriptable>(*LoadStoreCatalog(factory));
  for (game::SellingCar& car : catalog->cars) {
    // An icon that comes with the data wins; only cars without a texture go on to the drawing.
    if (car.icon.texture) continue;
    for (const CarModel& model : factory->models()) {
      // Car and model are matched by name. A car whose name fits no model keeps its empty icon.
      // The loop does not stop at a match, so if two models had the same name the later one would
      // give the picture.
      if (model.name == car.model.name) car.icon = engine::Sprite(CarSilhouette(model));
    }
  }
  return catalog;
}

// The showroom behind the store and garage screens: a floor with a turntable under each stand,
// the sun, and the camera on the opening shot's director, which looks at one stand at a time.
constexpr engine::Vector3 kStorePivot{0.0F, 0.9F, 0.0F};
// The garage stand is 40 units from the store's along x, and both share the same floor and sun.
// The 0.9 is the height the camera aims at; Turntable uses only x and z and puts the stand itself
// on the ground.
constexpr engine::Vector3 kGaragePivot{40.0F, 0.9F, 0.0F};
// The paint shop's panel holds the right half: the camera looks past the stand so the car shows
// on the left.
constexpr engine::Vector3 kPaintPivot{2.2F, 0.9F, 0.0F};
constexpr float kStandHeading = 145.0F;  // degrees: a three-quarter view of the car's front

// Returns the stand and not the disc. The disc is scaled to 6.5 by 0.02 by 6.5, and anything
// parented to it would be flattened along with it, so the stand is a separate object at the same
// spot with its own heading and no scale.
engine::Transform& Turntable(const std::string& name, engine::Vector3 at,
                             const std::shared_ptr<engine::Material>& paint) {
  engine::GameObject& disc = engine::GameObject::Create(name + "Turntable");
  disc.AddComponent<engine::MeshFilter>().sharedMesh() = CylinderMesh(48);
  disc.AddComponent<engine::MeshRenderer>().SetSharedMaterial(paint);
  disc.transform().SetPosition({at.x, 0.0F, at.z});
  disc.transform().SetLocalScale({6.5F, 0.02F, 6.5F});
  engine::GameObject& stand = engine::GameObject::Create(name);
  stand.transform().SetPositionAndRotation({at.x, 0.0F, at.z},
                                           engine::Quaternion::Euler(0.0F, kStandHeading, 0.0F));
  return stand.transform();
}

// Borrowed pointers to the two stand transforms, which belong to their game objects. Both are set
// when BuildShowroom returns.
struct Showroom {
  engine::Transform* storeStand = nullptr;
  engine::Transform* garageStand = nullptr;
};

// Fills the scene behind the interface and hangs the camera on the given director. After this
// call, moving the director is all a screen has to do to look at another place.
Showroom BuildShowroom(engine::Transform& director) {
  engine::GameObject& sun = engine::GameObject::Create("Sun");
  sun.transform().SetRotation(engine::Quaternion::Euler(50.0F, 120.0F, 0.0F));
  auto& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::kDirectional;
  light.intensity = 1.2F;
  light.shadows = engine::LightShadows::kSoft;

  auto floorPaint = std::make_shared<engine::Material>("Default", "ShowroomFloor");
  floorPaint->SetColor(Color{0.16F, 0.18F, 0.24F, 1.0F});
  engine::GameObject& floor = engine::GameObject::Create("ShowroomFloor");
  floor.AddComponent<engine::MeshFilter>().sharedMesh() = PlaneMesh(160.0F, 16.0F);
  floor.AddComponent<engine::MeshRenderer>().SetSharedMaterial(floorPaint);
  // The floor is centred midway between the stands at x = 0 and x = 40. With a collider 160 wide
  // it runs from -60 to 100, so each stand has at least 60 units of ground on every side.
  floor.transform().SetPosition({20.0F, 0.0F, 0.0F});
  auto& ground = floor.AddComponent<engine::BoxCollider>();
  ground.size = engine::Vector3{160.0F, 1.0F, 160.0F};
  // The box is 1 unit thick and its centre is half a unit down, which puts its top at y = 0, level
  // with the visible floor and the bottom of the stands.
  ground.center = engine::Vector3{0.0F, -0.5F, 0.0F};

  auto discPaint = std::make_shared<engine::Material>("Default", "Turntable");
  discPaint->SetColor(Color{0.32F, 0.36F, 0.46F, 1.0F});
  Showroom room;
  room.storeStand = &Turntable("StoreStand", kStorePivot, discPaint);
  room.garageStand = &Turntable("GarageStand", kGaragePivot, discPaint);

  // The view starts on the store's stand, which is also where the garage's back button returns it
  // to.
  director.SetPosition(kStorePivot);
  engine::GameObject& cameraObject = engine::GameObject::Create("Main Camera", &director);
  cameraObject.tag = engine::Camera::kMainCameraTag;
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = 38.0F;
  camera.clearFlags = engine::CameraClearFlags::kSolidColor;
  camera.backgroundColor = Color{0.11F, 0.13F, 0.19F, 1.0F};  // close to the far floor
  // The camera sits 9 units behind the director in the director's own space. Moving the director
  // slides the view without turning it, while tilting the director swings the camera around the
  // pivot.
  cameraObject.transform().SetLocalPosition({0.0F, 0.0F, -9.0F});
  return room;
}

// A fill bar in a dark track, the way the loading screen draws its progress.
engine::Image& Gauge(engine::Transform& parent, Vector2 position, Vector2 size) {
  // The fill gets the same size as its track, and both ignore raycasts because a gauge is only
  // looked at. The fill image is returned, since the reading is set through its fill amount.
  engine::RectTransform& track = Rect("Track", parent, position, size);
  Panel(track, Color{0.2F, 0.22F, 0.3F, 1.0F}).raycastTarget() = false;
  engine::RectTransform& bar = Rect("Fill", track, {0.0F, 0.0F}, size);
  engine::Image& fill = Panel(bar, kButtonColor);
  fill.type() = engine::ImageType::kFilled;
  fill.fillMethod() = engine::FillMethod::kHorizontal;
  fill.raycastTarget() = false;
  fill.SetFillAmount(0.0F);
  return fill;
}

// The panel comes back inactive. The StoreUI and GarageCar components that the builders then add
// therefore join an inactive object, and all their fields can be set before the first showing. An
// active panel would break that order.
game::MainPanel& ScreenPanel(const std::string& name, engine::Transform& canvas) {
  engine::RectTransform& rect = Stretch(name, canvas);
  auto& panel = rect.gameObject().AddComponent<game::MainPanel>();
  panel.group =
      engine::Ref<engine::CanvasGroup>(rect.gameObject().AddComponent<engine::CanvasGroup>());
  panel.keepHeader = true;
  // Its first showing runs the screen's refresh, after the scene has started.
  rect.gameObject().SetActive(false);
  return panel;
}

// What BuildMenuScene needs from the store once it is built; nothing is owned. The back button
// comes back without a listener, because leaving the store also involves the backdrop and the
// panel list, which BuildStore does not know.
struct StoreScreen {
  game::MainPanel* panel = nullptr;
  game::StoreUI* store = nullptr;
  game::CustomButton* back = nullptr;
};

// The car store over the store stand: the car's name on top, browse arrows at the sides, the
// capacity gauge bottom left, and price with "Comprar" (or "Selecionar" for an owned car)
// bottom right. The middle stays clear for the car.
StoreScreen BuildStore(engine::Transform& canvas,
                       const std::shared_ptr<const game::GameStoreScriptable>& catalog,
                       const Popups& popups, engine::Transform& stand) {
  StoreScreen screen;
  game::MainPanel& panel = ScreenPanel("StorePanel", canvas);
  engine::Transform& root = panel.transform();
  auto& store = panel.gameObject().AddComponent<game::StoreUI>();
  store.database = catalog;
  store.spawnPoint = engine::Ref<engine::Transform>(stand);
  // Both popups must already exist here, which is why BuildPopups runs well before this function.
  store.aviso = engine::Ref<game::Aviso>(popups.aviso);
  store.unlock = engine::Ref<game::UnlockPanel>(popups.unlock);

  engine::RectTransform& nameBox = Rect("NameBox", root, {0.0F, 330.0F}, {900.0F, 110.0F});
  Panel(nameBox, kPanelColor).raycastTarget() = false;
  store.carName =
      engine::Ref<engine::Text>(Label("CarName", nameBox, {0.0F, 0.0F}, {880.0F, 110.0F}, 68, ""));
  game::CustomButton& prev =
      MenuButton("Prev", root, {-780.0F, 0.0F}, {150.0F, 150.0F}, "<", kSecondaryButton, 80);
  game::CustomButton& next =
      MenuButton("Next", root, {780.0F, 0.0F}, {150.0F, 150.0F}, ">", kSecondaryButton, 80);
  store.prevBtn = engine::Ref<engine::Button>(prev);
  store.nextBtn = engine::Ref<engine::Button>(next);

  engine::RectTransform& aspectsBox = Rect("Aspects", root, {-600.0F, -360.0F}, {560.0F, 150.0F});
  Panel(aspectsBox, kPanelColor).raycastTarget() = false;
  Label("Title", aspectsBox, {0.0F, 35.0F}, {520.0F, 60.0F}, 38, "Capacidade",
        engine::TextAnchor::kMiddleLeft);
  auto& aspects = aspectsBox.gameObject().AddComponent<game::CarAspects>();
  aspects.capacity = engine::Ref<engine::Image>(Gauge(aspectsBox, {0.0F, -30.0F}, {520.0F, 36.0F}));
  store.aspects = engine::Ref<game::CarAspects>(aspects);

  // This box and the "BoughtOption" box further down have the same place and size. They are
  // alternatives, one for a car still on sale and one for an owned car, and StoreUI is given both
  // objects so it can choose between them.
  engine::RectTransform& buy = Rect("BuyOption", root, {600.0F, -360.0F}, {560.0F, 150.0F});
  Panel(buy, kPanelColor).raycastTarget() = false;
  engine::Text& priceLabel = Label("Price", buy, {-130.0F, 20.0F}, {280.0F, 70.0F}, 52, "",
                                   engine::TextAnchor::kMiddleRight);
  priceLabel.color() = kCoinColor;
  Label("Coins", buy, {-130.0F, -35.0F}, {280.0F, 40.0F}, 30, "moedas",
        engine::TextAnchor::kMiddleRight);
  store.carPrice = engine::Ref<engine::Text>(priceLabel);
  game::CustomButton& buyButton =
      MenuButton("Comprar", buy, {140.0F, 0.0F}, {240.0F, 110.0F}, "Comprar", kButtonColor, 40);
  store.buyOption = engine::Ref<engine::GameObject>(buy.gameObject());

  engine::RectTransform& bought = Rect("BoughtOption", root, {600.0F, -360.0F}, {560.0F, 150.0F});
  game::CustomButton& select = MenuButton("Selecionar", bought, {0.0F, 0.0F}, {520.0F, 120.0F},
                                          "Selecionar", Color{0.2F, 0.62F, 0.32F, 1.0F}, 44);
  store.boughtOption = engine::Ref<engine::GameObject>(bought.gameObject());
  auto& selectedLabel = select.gameObject().AddComponent<menu::SelectedCarLabel>();
  selectedLabel.store = engine::Ref<game::StoreUI>(store);
  // MenuButton creates its text as a child, which is found here by the name "Label". If that child
  // were renamed the caption would simply stay unconnected; if it had no Text component, the
  // dereference below would have nothing to point to.
  if (engine::Transform* label = select.transform().Find("Label")) {
    selectedLabel.label =
        engine::Ref<engine::Text>(*label->gameObject().GetComponent<engine::Text>());
  }

  screen.back = &MenuButton("Back", root, {-740.0F, 330.0F}, {300.0F, 100.0F}, "Voltar",
                            kSecondaryButton, 40);

  const engine::Ref<game::StoreUI> storeRef(store);
  // The argument is the direction: false goes to the previous car and true to the next.
  prev.onClick().AddUnownedListener([storeRef] { storeRef->ChooseCar(false); });
  next.onClick().AddUnownedListener([storeRef] { storeRef->ChooseCar(true); });
  buyButton.onClick().AddUnownedListener([storeRef] { storeRef->Comprar(); });
  select.onClick().AddUnownedListener([storeRef] { storeRef->SelectCar(); });
  screen.panel = &panel;
  screen.store = &store;
  return screen;
}

// The garage's counterpart of StoreScreen, on the same terms: borrowed pointers, with the back
// button still to be wired by the caller.
struct GarageScreen {
  game::MainPanel* panel = nullptr;
  game::GarageCar* garage = nullptr;
  game::CustomButton* back = nullptr;
};

// A garage row: the car's icon and name on a button.
engine::GameObject& GarageRow(engine::Transform* parent) {
  // Used as the factory of the "CarRow" prefab, so it runs once for each row wanted. The parent is
  // dereferenced at once and must not be null. The position of zero is a placeholder, since the
  // grid on the parent places its children.
  engine::RectTransform& rect = Rect("CarRow", *parent, {0.0F, 0.0F}, {540.0F, 120.0F});
  engine::Image& face = Panel(rect, kSecondaryButton);
  auto& row = rect.gameObject().AddComponent<game::GarageCarItem>();
  // The picture area is 192 by 96, the same as the texture from CarSilhouette, so a drawn icon
  // appears here without being stretched.
  engine::RectTransform& iconRect = Rect("Icon", rect, {-165.0F, 0.0F}, {192.0F, 96.0F});
  engine::Image& icon = Panel(iconRect, Color::White());
  icon.raycastTarget() = false;
  row.icon = engine::Ref<engine::Image>(icon);
  row.title = engine::Ref<engine::Text>(Label("Title", rect, {110.0F, 0.0F}, {320.0F, 100.0F}, 42,
                                              "", engine::TextAnchor::kMiddleLeft));
  auto& button = rect.gameObject().AddComponent<game::CustomButton>();
  button.targetGraphic() = engine::Ref<engine::Graphic>(face);
  rect.gameObject().AddComponent<game::MenuClickSound>();
  row.button = engine::Ref<engine::Button>(button);
  return rect.gameObject();
}

// The garage: the owned cars listed on the left, the picked one on the garage stand.
GarageScreen BuildGarage(engine::Transform& canvas,
                         const std::shared_ptr<const game::GameStoreScriptable>& catalog,
                         engine::Transform& stand) {
  GarageScreen screen;
  game::MainPanel& panel = ScreenPanel("GaragePanel", canvas);
  engine::Transform& root = panel.transform();
  auto& garage = panel.gameObject().AddComponent<game::GarageCar>();
  garage.spawnPoint = engine::Ref<engine::Transform>(stand);
  garage.store = catalog;
  // The garage gets a recipe for rows and not finished ones, because the list of owned cars is not
  // known while the scene is being built.
  garage.carItem = engine::Prefab{"CarRow", GarageRow};

  engine::RectTransform& listBox = Rect("ListBox", root, {-620.0F, -60.0F}, {600.0F, 800.0F});
  Panel(listBox, kPanelColor).raycastTarget() = false;
  Label("Title", listBox, {0.0F, 340.0F}, {560.0F, 90.0F}, 56, "Garagem");
  engine::RectTransform& list = Rect("Cars", listBox, {0.0F, -50.0F}, {560.0F, 660.0F});
  auto& grid = list.gameObject().AddComponent<engine::GridLayoutGroup>();
  // The cell size repeats the size of GarageRow and has to change with it. Five rows need 5 * 120
  // + 4 * 14 = 656 units, which just fits the list's height of 660.
  grid.cellSize() = {540.0F, 120.0F};
  grid.spacing() = {0.0F, 14.0F};
  grid.constraint() = engine::GridConstraint::kFixedColumnCount;
  grid.constraintCount() = 1;
  grid.childAlignment() = engine::TextAnchor::kUpperCenter;
  garage.container = engine::Ref<engine::Transform>(list);

  screen.back = &MenuButton("Back", root, {740.0F, -400.0F}, {300.0F, 100.0F}, "Voltar",
                            kSecondaryButton, 40);
  screen.panel = &panel;
  screen.garage = &garage;
  return screen;
}

// The garage's stand shows the car to drive: the owned car of the preference, or the first one.
void ShowDrivenCar(game::GarageCar& garage) {
  // The preference is only a wish: CarWasBought gives a car only if that one is owned. Otherwise
  // the first car of the save is used. With a stored value of 3 and car 3 not owned, the front of
  // the list is shown. If no car is owned at all, the stand is left as it is.
  const int selected = engine::Prefs::GetInt("SelectedCar", 0);
  std::optional<game::Car> car = game::StoreUI::CarWasBought(selected);
  if (!car && !game::Save::cars().empty()) car = game::Save::cars().front();
  if (car) garage.Spawn(*car);
}

// The language test panel over the menu, opened from the options.
void BuildLanguagePopup(engine::Transform& canvas, game::CustomButton& opener) {
  // The manager gets an object of its own outside the popup, so it is active although the popup
  // starts switched off.
  engine::GameObject::Create("LanguageManager").AddComponent<game::LanguageManager>();
  engine::RectTransform& popupRect = Stretch("LanguagePopup", canvas);
  popupRect.gameObject().SetActive(false);
  auto& popup = popupRect.gameObject().AddComponent<game::PopupAnimations>();
  engine::RectTransform& box = PopupLayers(popupRect.gameObject(), popup, {1100.0F, 920.0F});
  Label("Title", box, {0.0F, 390.0F}, {1000.0F, 90.0F}, 52, "Teste de idiomas");
  BuildLanguageTestPanel(box);
  game::CustomButton& close =
      MenuButton("Close", box, {0.0F, -390.0F}, {400.0F, 100.0F}, "Fechar", kSecondaryButton);
  const engine::Ref<game::PopupAnimations> popupRef(popup);
  close.onClick().AddUnownedListener([popupRef] { popupRef->Dismis(); });
  opener.onClick().AddUnownedListener([popupRef] { popupRef->Show(); });
}

}  // namespace

// Opens the file-local builder to other scenes. Each call creates a further loading screen with
// its own canvas and audio source, so call it once for a scene.
game::LoadingScreen& BuildMenuLoadingScreen() {
  return BuildLoadingScreen();
}

// The scene argument is not needed, because GameObject::Create is called without one throughout.
// The steps below depend on one another: the save object comes first, the loading screen before
// the menu and the music that use it, and the popups before the store that shows them.
void BuildMenuScene(engine::Scene& /*scene*/) {
  engine::GameObject::Create("Menu");
  // Loads the player's files, or writes the first-run ones, in the scene's creation step.
  game::Save& save = engine::GameObject::Create("Save").AddComponent<game::Save>();
  save.gameObject().AddComponent<menu::WalletLog>();
  engine::GameObject::Create("Orientation").AddComponent<game::OrientationManager>();

  // Loaded once and shared by MenuUI and the sound on the play button. It is null when the asset
  // is missing.
  const std::shared_ptr<engine::AudioClip> click = Clip("Sounds/Click");
  // Built this early because MenuUI takes a handle to it, and the music further down plays through
  // its audio source.
  game::LoadingScreen& loading = BuildLoadingScreen();

  // The menu interface.
  engine::GameObject& canvasObject =
      engine::GameObject::CreateWith<engine::RectTransform>("MenuCanvas");
  canvasObject.AddComponent<engine::Canvas>();
  engine::Transform& canvas = canvasObject.transform();
  engine::RectTransform& backdrop = Stretch("Backdrop", canvas);
  auto& gradient = backdrop.gameObject().AddComponent<game::GradientPanel>();
  gradient.color() = Color{0.04F, 0.06F, 0.14F, 1.0F};
  gradient.secondaryColor = Color{0.16F, 0.36F, 0.66F, 1.0F};

  engine::GameObject& menuObject = engine::GameObject::Create("MenuUI", &canvas);
  auto& sfx = menuObject.AddComponent<engine::AudioSource>();
  sfx.playOnAwake = false;

  // Header: the wallet and the mute button, kept over the home and options panels.
  engine::RectTransform& headerRect = Rect("Header", canvas, {0.0F, -70.0F}, {0.0F, 140.0F});
  // The anchors span the canvas from its left to its right edge along the top. The width of 0
  // given above therefore means no difference from the canvas width, and with a height of 140 the
  // offset of -70 puts the strip right under the top edge.
  headerRect.SetAnchors({0.0F, 1.0F}, {1.0F, 1.0F});
  Panel(headerRect, Color{0.0F, 0.0F, 0.0F, 0.35F});
  auto& header = headerRect.gameObject().AddComponent<game::TopPanel>();
  header.group =
      engine::Ref<engine::CanvasGroup>(headerRect.gameObject().AddComponent<engine::CanvasGroup>());
  header.content = engine::Ref<engine::RectTransform>(headerRect);
  // The two pills are centred 280 units apart, so at their built width of 240 there are 40 units
  // between them. That gap is the room they have to grow into as the figures get longer.
  engine::Text& coinsLabel = WalletPill("Coins", headerRect, {-700.0F, 0.0F}, kCoinColor);
  engine::Text& rubyLabel = WalletPill("Ruby", headerRect, {-420.0F, 0.0F}, kRubyColor);
  // White and without a caption, so that the speaker pictures assigned further down appear in
  // their own colours.
  game::CustomButton& muteButton =
      MenuButton("Mute", headerRect, {860.0F, 0.0F}, {100.0F, 100.0F}, "", Color::White());

  auto& menu = menuObject.AddComponent<game::MenuUI>();
  menu.loadingScreen = engine::Ref<game::LoadingScreen>(loading);
  menu.t_Coins = engine::Ref<engine::Text>(coinsLabel);
  menu.t_Ruby = engine::Ref<engine::Text>(rubyLabel);
  menu.SFX = engine::Ref<engine::AudioSource>(sfx);
  menu.click = click;

  // Panels.
  engine::RectTransform& homeRect = Stretch("Home", canvas);
  auto& home = homeRect.gameObject().AddComponent<game::MainPanel>();
  home.group =
      engine::Ref<engine::CanvasGroup>(homeRect.gameObject().AddComponent<engine::CanvasGroup>());
  home.keepHeader = true;
  Label("Title", homeRect, {0.0F, 250.0F}, {1400.0F, 180.0F}, 120, "CORVANTEL").color() =
      kCoinColor;
  game::CustomButton& play =
      MenuButton("Play", homeRect, {0.0F, 40.0F}, {520.0F, 120.0F}, "Dirigir", menu::kGoButton, 56);
  game::CustomButton& optionsButton = MenuButton("Options", homeRect, {0.0F, -110.0F},
                                                 {520.0F, 110.0F}, "Opções", kSecondaryButton);
  game::CustomButton& musicButton = MenuButton("Musics", homeRect, {0.0F, -250.0F},
                                               {520.0F, 110.0F}, "Músicas", kSecondaryButton);
  auto& playSound = play.gameObject().AddComponent<game::ClickSound>();
  playSound.audioSource = engine::Ref<engine::AudioSource>(sfx);
  playSound.clip = click;
  // Slides the home panel's content; no offset keeps it where the layout puts it.
  engine::RectTransform& slide = Rect("Slide", homeRect, {0.0F, 0.0F}, {0.0F, 0.0F});
  slide.gameObject().AddComponent<game::MenuPanel>().rect =
      engine::Ref<engine::RectTransform>(slide);

  engine::RectTransform& optionsRect = Stretch("OptionsPanel", canvas);
  auto& optionsPanel = optionsRect.gameObject().AddComponent<game::MainPanel>();
  optionsPanel.group = engine::Ref<engine::CanvasGroup>(
      optionsRect.gameObject().AddComponent<engine::CanvasGroup>());
  optionsPanel.keepHeader = true;
  engine::RectTransform& optionsBox = Rect("Box", optionsRect, {0.0F, -60.0F}, {1500.0F, 760.0F});
  Panel(optionsBox, kPanelColor);
  Label("Title", optionsBox, {0.0F, 300.0F}, {1200.0F, 100.0F}, 64, "Gráficos");
  auto& options = optionsRect.gameObject().AddComponent<game::GameOptions>();
  // One handle is copied into the listeners of the level buttons, the two toggles and the
  // resolution button, so they all act on this one GameOptions.
  const engine::Ref<game::GameOptions> optionsRef(options);
  const std::vector<std::string> levelNames = {"Mínima", "Baixa",      "Média",
                                               "Alta",   "Muito alta", "Ultra"};
  for (std::size_t i = 0; i < levelNames.size(); ++i) {
    // Six buttons spread evenly from -600 to 600 in steps of 240. At 220 wide they have 20 units
    // between them, and the row ends at 710, inside the box's half width of 750.
    const float x = -600.0F + 240.0F * static_cast<float>(i);
    game::CustomButton& level = MenuButton("Quality" + std::to_string(i), optionsBox, {x, 140.0F},
                                           {220.0F, 100.0F}, levelNames[i], kButtonColor, 34);
    const int index = static_cast<int>(i);
    // Each listener captures its own copy of the index. SetQuality must come before PaintLevels,
    // because the colours are read from the buttons' state and would otherwise still show the
    // level just left.
    level.onClick().AddUnownedListener([optionsRef, index] {
      optionsRef->SetQuality(index);
      PaintLevels(*optionsRef);
    });
    // Added in loop order, so a button's place in the list is also the quality number it sets.
    options.qualityButtons.emplace_back(level);
  }
  engine::Toggle& shadows = MenuToggle("Shadows", optionsBox, {-300.0F, -40.0F}, "Sombras");
  engine::Toggle& reflections = MenuToggle("Reflections", optionsBox, {300.0F, -40.0F}, "Reflexos");
  shadows.onValueChanged().AddUnownedListener(
      [optionsRef](bool on) { optionsRef->SetBakedShadows(on); });
  reflections.onValueChanged().AddUnownedListener(
      [optionsRef](bool on) { optionsRef->SetGlobalReflection(on); });
  options.toggleShadows = engine::Ref<engine::Toggle>(shadows);
  options.toggleReflections = engine::Ref<engine::Toggle>(reflections);
  menu::BuildTimeOfDayRow(optionsBox, {0.0F, 45.0F});
  // One button switches the scene's resolution between following the frame time and 100 %.
  game::CustomButton& resolution =
      MenuButton("SceneResolution", optionsBox, {0.0F, -155.0F}, {900.0F, 90.0F},
                 game::GameOptions::SceneResolutionText(true), kSecondaryButton, 36);
  // The caption is looked up by the child name "Label", as in the store. If there is no such
  // child, the options have no label to update and the button still works.
  if (engine::Transform* label = resolution.transform().Find("Label")) {
    options.sceneResolutionLabel =
        engine::Ref<engine::Text>(label->gameObject().GetComponent<engine::Text>());
  }
  resolution.onClick().AddListener(options, [optionsRef] { optionsRef->ToggleSceneResolution(); });
  game::CustomButton& optionsBack = MenuButton("Back", optionsBox, {540.0F, -270.0F},
                                               {330.0F, 100.0F}, "Voltar", kSecondaryButton);
  game::CustomButton& languagesButton = MenuButton("Languages", optionsBox, {-540.0F, -270.0F},
                                                   {330.0F, 100.0F}, "Idiomas", kSecondaryButton);
  game::CustomButton& settingsButton = MenuButton("Settings", optionsBox, {-180.0F, -270.0F},
                                                  {330.0F, 100.0F}, "Som e tela", kSecondaryButton);
  game::CustomButton& keysButton = MenuButton("Keys", optionsBox, {180.0F, -270.0F},
                                              {330.0F, 100.0F}, "Teclas", kSecondaryButton);

  engine::RectTransform& musicRect = Stretch("MusicPanel", canvas);
  auto& musicPanel = musicRect.gameObject().AddComponent<game::MainPanel>();
  // Unlike the home, options, store and garage panels, this one does not set keepHeader and leaves
  // it at its default.
  musicPanel.group =
      engine::Ref<engine::CanvasGroup>(musicRect.gameObject().AddComponent<engine::CanvasGroup>());
  engine::RectTransform& musicBox = Rect("Box", musicRect, {0.0F, 0.0F}, {1500.0F, 900.0F});
  Panel(musicBox, kPanelColor);
  engine::Text& musicList = Label("List", musicBox, {0.0F, 60.0F}, {1400.0F, 700.0F}, 34, "",
                                  engine::TextAnchor::kUpperLeft);
  musicRect.gameObject().AddComponent<game::MusicManager>().debugMusics =
      engine::Ref<engine::Text>(musicList);
  game::CustomButton& musicBack =
      MenuButton("Back", musicBox, {0.0F, -370.0F}, {400.0F, 100.0F}, "Voltar", kSecondaryButton);

  // Has to come after the three main panels: the login panel created inside joins the canvas
  // behind them in order, and so is drawn over them until it goes away.
  BuildAccount(canvas, homeRect);
  // The ad service starts with the menu; the rewarded-coins button sits on the home panel.
  auto& monetise = engine::GameObject::Create("Monetise").AddComponent<game::MonetiseInitializer>();
  monetise.cash = Clip("Sounds/Cash");
  game::CustomButton& coinsAd =
      MenuButton("RewardedCoins", homeRect, {700.0F, -380.0F}, {420.0F, 110.0F}, "+3000 moedas",
                 Color{0.2F, 0.62F, 0.32F, 1.0F}, 38);
  const engine::Ref<game::MonetiseInitializer> monetiseRef(monetise);
  coinsAd.onClick().AddUnownedListener([monetiseRef] { monetiseRef->_3KButton(); });

  auto& animations = canvasObject.AddComponent<game::MenuAnimations>();
  // The position in this list is the number TogglePanel takes: 0 is home, 1 the options and 2 the
  // music. The calls below use these as literals, so a new panel belongs at the end; putting one
  // in front would send the buttons to the wrong screens.
  animations.panels = {engine::Ref<game::AnimatedPanel>(home),
                       engine::Ref<game::AnimatedPanel>(optionsPanel),
                       engine::Ref<game::AnimatedPanel>(musicPanel)};
  animations.header = engine::Ref<game::AnimatedPanel>(header);
  const engine::Ref<game::MenuAnimations> animationsRef(animations);
  optionsButton.onClick().AddUnownedListener([animationsRef, optionsRef] {
    // Repainted on every opening, because the level may have been set since the last painting
    // without going through one of the level buttons.
    PaintLevels(*optionsRef);
    animationsRef->TogglePanel(1);
  });
  musicButton.onClick().AddUnownedListener([animationsRef] { animationsRef->TogglePanel(2); });
  optionsBack.onClick().AddUnownedListener([animationsRef] { animationsRef->GoBack(); });
  musicBack.onClick().AddUnownedListener([animationsRef] { animationsRef->GoBack(); });

  BuildRewards(canvas, homeRect, menu, Clip("Sounds/Cash"));
  BuildRedeemCode(canvas, homeRect);
  Popups popups = BuildPopups(canvas, Clip("Sounds/Unlock"));
  // Needs both ends, the save object from the start of this function and the finished notice
  // popup, which is why it cannot stand next to the creation of the save.
  game::ShowSaveProblemsIn(save, *popups.aviso);
  // Before a drive the player picks where in the city it starts.
  const menu::DrivePanel drive =
      menu::BuildDrivePanel(canvas, menu, SpawnChoices(CityLayout::Generate(kCitySeed)));
  // The play button does not start a drive itself; it opens the panel for choosing the starting
  // place, which takes over from there.
  play.onClick().AddUnownedListener(drive.open);
  BuildLanguagePopup(canvas, languagesButton);
  menu::BuildSettingsPopups(canvas, settingsButton, keysButton);
  // The pad moves a focus over the buttons; it goes on top of every popup.
  canvasObject.AddComponent<game::PadNavigator>();

  // Music: a random track on the loading screen's source, so it can fade with the cover.
  auto& music = engine::GameObject::Create("Music").AddComponent<game::RandomMusicMenu>();
  music.source = loading.source;
  for (const char* track : {"Music/MenuTrack1", "Music/MenuTrack2", "Music/MenuTrack3"}) {
    // A track that cannot be found is left out, so the list never holds a null clip. It can be
    // shorter than the three names, or even empty.
    if (std::shared_ptr<engine::AudioClip> clip = Clip(track)) music.clips.push_back(clip);
  }
  auto& mute = muteButton.gameObject().AddComponent<game::MuteMusicButton>();
  mute.btn = engine::Ref<game::CustomButton>(muteButton);
  mute.mute = engine::Sprite(SpeakerIcon("MusicOff", false));
  mute.notmute = engine::Sprite(SpeakerIcon("MusicOn", true));

  // The opening shot: the camera rig tilts down while the interface waits; the stand keeps
  // its heading without pitching.
  engine::GameObject& director = engine::GameObject::Create("Director");
  engine::GameObject& intro = engine::GameObject::Create("Introduction");
  auto& introduction = intro.AddComponent<game::IntroductionAnim>();
  // This is the same transform that the store, garage and paint buttons move later. The camera is
  // hung on it only further down, which works because the handle is to the transform and not to
  // the camera.
  introduction.director = engine::Ref<engine::Transform>(director.transform());
  introduction.ui = engine::Ref<engine::GameObject>(canvasObject);
  introduction.interval = 1.0F;
  introduction.ease = engine::Ease::kOutCubic;
  introduction.inactivateOnFinish = true;

  // The store and the garage over the showroom; the stand of the store is the car shop's place.
  const auto catalog = MenuCatalog(std::make_shared<const CarFactory>());
  // Must run before the store and garage are built, since each of them is given its stand as the
  // place where cars appear.
  const Showroom room = BuildShowroom(director.transform());
  room.storeStand->gameObject().AddComponent<game::PersistRotation>();
  auto& blips = engine::GameObject::Create("Blips").AddComponent<game::BlipsBehaviour>();
  auto& shopBlip = engine::GameObject::Create("CarShopBlip").AddComponent<game::BlipPoint>();
  shopBlip.point = engine::Ref<engine::Transform>(*room.storeStand);
  blips.carShopBlip = engine::Ref<game::BlipPoint>(shopBlip);
  engine::GameObject::Create("TargetManager").AddComponent<game::TargetManager>();

  const StoreScreen store = BuildStore(canvas, catalog, popups, *room.storeStand);
  const GarageScreen garage = BuildGarage(canvas, catalog, *room.garageStand);
  // Popups draw over the screens built after them.
  popups.aviso->transform().SetAsLastSibling();
  popups.unlock->transform().SetAsLastSibling();
  drive.popup->transform().SetAsLastSibling();
  const engine::Ref<game::StoreUI> storeRef(*store.store);
  auto& flow = engine::GameObject::Create("MenuFlow").AddComponent<game::MenuFlowManager>();
  flow.store = storeRef;

  // The number is read before the panel is added, so it is the position the panel is about to
  // take: 3 for the store and then 4 for the garage. Taking it from the size keeps it right if the
  // fixed list above grows.
  const int storePanel = static_cast<int>(animations.panels.size());
  animations.panels.emplace_back(*store.panel);
  const int garagePanel = static_cast<int>(animations.panels.size());
  animations.panels.emplace_back(*garage.panel);
  game::CustomButton& storeButton = MenuButton("StoreButton", homeRect, {700.0F, 170.0F},
                                               {420.0F, 110.0F}, "Loja", kButtonColor, 44);
  game::CustomButton& garageButton = MenuButton("GarageButton", homeRect, {700.0F, 40.0F},
                                                {420.0F, 110.0F}, "Garagem", kSecondaryButton, 44);
  game::CustomButton& roomsButton = MenuButton("RoomsButton", homeRect, {700.0F, -90.0F},
                                               {420.0F, 100.0F}, "Salas", kSecondaryButton, 40);
  BuildRoomsPanel(canvas, roomsButton);
  // The rooms debug panel (F3 on the desktop): a room client that connects only when asked.
  engine::GameObject& roomObject = engine::GameObject::Create("ClientServer");
  auto& roomClient = roomObject.AddComponent<game::ClientServer>();
  // Must be switched off here, since otherwise merely opening the menu could start a connection.
  roomClient.autoConnect = false;
  roomClient.url = game::RoomSettings::SocketUrl(roomClient.url);
  const engine::Prefab roomCar = RoomCarTemplate();
  // The client's list and the overlay below are given the same template, so a car asked for from
  // the overlay is one the client's list also contains.
  roomClient.store.list.push_back(roomCar);
  roomObject.AddComponent<game::RoomDebugOverlay>().objectTemplate = roomCar;
  // The store and garage screens show the showroom: the home's backdrop steps aside and the
  // camera turns to the screen's stand.
  const engine::Ref<engine::GameObject> backdropRef(backdrop.gameObject());
  const engine::Ref<engine::Transform> directorRef(director.transform());
  const engine::Ref<game::GarageCar> garageRef(*garage.garage);
  // Opening the store starts it afresh from the car to drive, which the garage may have changed.
  storeButton.onClick().AddUnownedListener(
      [animationsRef, backdropRef, directorRef, storeRef, storePanel] {
        // Runs before the panel is toggled, so the store is already reset when it comes into view.
        storeRef->AfterLoaded();
        // The backdrop is an opaque picture over the whole canvas; while it is active nothing of
        // the showroom can be seen. Every way back to the home screen has to switch it on again.
        backdropRef->SetActive(false);
        directorRef->SetPosition(kStorePivot);
        animationsRef->TogglePanel(storePanel);
      });
  garageButton.onClick().AddUnownedListener(
      [animationsRef, backdropRef, directorRef, garageRef, garagePanel] {
        backdropRef->SetActive(false);
        directorRef->SetPosition(kGaragePivot);
        // Done on each opening and not once at build time, so a car picked in the store since then
        // is the one that appears.
        ShowDrivenCar(*garageRef);
        animationsRef->TogglePanel(garagePanel);
      });
  // The paint shop works on the car to drive, standing on the store's stand.
  const engine::Ref<engine::Transform> standRef(*room.storeStand);
  // Two callbacks are handed over: the first readies the showroom for painting, the second brings
  // the backdrop back. The second leaves the director at the paint pivot, which does no harm, as
  // the backdrop covers the view and the store and garage buttons each set their own pivot.
  BuildPaintPanel(
      canvas, homeRect, animations,
      [backdropRef, directorRef, storeRef, standRef] {
        backdropRef->SetActive(false);
        directorRef->SetPosition(kPaintPivot);
        // Comes before currentCar is read, so the car handed to the shop is the one OnQuit leaves
        // on the stand and not one that was merely being browsed.
        storeRef->OnQuit();
        // With no car on the stand the target is left as it was, and the rest of the preparation
        // still runs. The same goes for a missing TargetManager.
        if (game::CustomCarController* car = storeRef->currentCar.Get()) {
          if (game::TargetManager* targets = game::TargetManager::instance()) {
            targets->SetTarget(engine::Ref<kit::VehicleController>(*car));
          }
        }
        // The panel's own showing (below) shows the shop, so only its point is set here.
        if (game::CarShopUI* shop = engine::FindObjectOfType<game::CarShopUI>(true)) {
          // The search above is told to include inactive objects, because the shop may sit on a
          // panel that has not been shown yet.
          shop->carPoint = standRef;
        }
      },
      [backdropRef] { backdropRef->SetActive(true); });
  // The store is told to quit before the home screen returns. The director needs no move here, as
  // it is already at the store's pivot, the same place the scene starts with.
  store.back->onClick().AddUnownedListener([animationsRef, backdropRef, storeRef] {
    storeRef->OnQuit();
    backdropRef->SetActive(true);
    animationsRef->TogglePanel(0);
  });
  // The garage has moved the camera away, so besides restoring the backdrop this puts the director
  // back at the store's stand. The backdrop goes on first, so the jump is not seen.
  garage.back->onClick().AddUnownedListener([animationsRef, backdropRef, directorRef] {
    backdropRef->SetActive(true);
    directorRef->SetPosition(kStorePivot);
    animationsRef->TogglePanel(0);
  });
}

}  // namespace content
