/*
 * Creates the drive's interface pieces and its chase camera in code. The hud helpers build on one
 * another: UiRect places a rect, Centred fixes it to the middle, Panel and Fill add an image or a
 * text, and TextButton combines them. The three Build functions assemble hierarchies and then link
 * the components through Refs. They also set the starting state: the score and result panels begin
 * transparent and the pause panel inactive.
 */
#include "content/gameplay/DriveHud.h"

#include "content/gameplay/SpeedShake.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "game/gameplay/CameraColision.h"
#include "game/gameplay/CameraShake.h"
#include "game/gameplay/VirtualCamera.h"
#include "game/store/AnimatedCoinsUI.h"

namespace content {

namespace hud {

using engine::Color;
using engine::RectTransform;
using engine::Vector2;

// Both anchors are the same point, so the rect keeps its size when the parent is resized, and the
// position is the pivot's offset from that point. With anchor and pivot at {1, 1}, a position of
// {-30, -30} puts the top right corner 30 units in from the parent's.
RectTransform& UiRect(const std::string& name, engine::Transform& parent, Vector2 anchor,
                      Vector2 pivot, Vector2 position, Vector2 size) {
  RectTransform& rt = RectTransform::CreateChild(name, parent, position, size);
  rt.SetAnchors(anchor, anchor);
  rt.SetPivot(pivot);
  // Size and position are set again after the anchors and pivot, because they are measured against
  // them.
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(position);
  return rt;
}

// A centred rect inside `parent`.
RectTransform& Centred(const std::string& name, engine::Transform& parent, Vector2 position,
                       Vector2 size) {
  return UiRect(name, parent, {0.5F, 0.5F}, {0.5F, 0.5F}, position, size);
}

// The anchors sit on opposite corners of the parent, and a zero size delta adds nothing to the
// span between them, so the rect follows the parent's size.
RectTransform& Stretch(const std::string& name, engine::Transform& parent) {
  RectTransform& rt = RectTransform::CreateChild(name, parent, {0.0F, 0.0F}, {0.0F, 0.0F});
  rt.SetAnchors({0.0F, 0.0F}, {1.0F, 1.0F});
  rt.SetSizeDelta({0.0F, 0.0F});
  rt.SetAnchoredPosition({0.0F, 0.0F});
  return rt;
}

// With raycast true the image catches the pointer, which buttons and the full-screen pause panel
// need.
engine::Image& Panel(RectTransform& rect, Color color, bool raycast) {
  auto& image = rect.gameObject().AddComponent<engine::Image>();
  image.color() = color;
  image.raycastTarget() = raycast;
  return image;
}

engine::Text& Fill(const std::string& name, engine::Transform& parent, Vector2 size,
                   const std::string& text, int fontSize, Color color, Vector2 position,
                   engine::TextAnchor alignment) {
  RectTransform& rt = Centred(name, parent, position, size);
  auto& label = rt.gameObject().AddComponent<engine::Text>();
  label.text() = text;
  label.fontSize() = fontSize;
  label.alignment() = alignment;
  label.color() = color;
  // Labels let the pointer through, so a click on a button's text reaches the image behind it.
  label.raycastTarget() = false;
  return label;
}

// The pivot is the middle of the button whatever the anchor, so position places its centre. The
// image is both the raycast target and the graphic the button tints.
engine::Button& TextButton(const std::string& name, engine::Transform& parent, Vector2 anchor,
                           Vector2 position, Vector2 size, const std::string& text, int fontSize,
                           Color color) {
  RectTransform& rt = UiRect(name, parent, anchor, {0.5F, 0.5F}, position, size);
  engine::Image& image = Panel(rt, color, true);
  Fill("Label", rt, size, text, fontSize);
  auto& button = rt.gameObject().AddComponent<engine::Button>();
  button.targetGraphic() = engine::Ref<engine::Graphic>(image);
  return button;
}

// A missing asset gives a warning and a null clip, which BuildScorePanel stores as it is.
std::shared_ptr<engine::AudioClip> Clip(const std::string& asset) {
  const std::optional<std::filesystem::path> path = engine::Resources::Find(asset);
  if (!path) {
    engine::Log::Warning("Missing audio asset " + asset);
    return nullptr;
  }
  return engine::AudioClip::Load(*path);
}

}  // namespace hud

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;

const Color kPanelColour{0.02F, 0.03F, 0.05F, 0.6F};
const Color kSecondaryColour{0.22F, 0.3F, 0.45F, 1.0F};
const Color kCoinColour{1.0F, 0.84F, 0.25F, 1.0F};

using hud::Clip;
using hud::Fill;
using hud::Panel;
using hud::Stretch;
using hud::TextButton;
using hud::UiRect;

// Pinned to the bottom centre of its parent and inactive at first; the caller keeps the returned
// object to switch it on. Two badges 250 wide at x = -135 and 135 leave a gap of 20 between them.
GameObject& Badge(const std::string& name, engine::Transform& parent, Vector2 position,
                  const std::string& text, Color color) {
  RectTransform& rt = UiRect(name, parent, {0.5F, 0.0F}, {0.5F, 0.0F}, position, {250.0F, 54.0F});
  Panel(rt, color);
  Fill("Label", rt, {250.0F, 54.0F}, text, 30);
  rt.gameObject().SetActive(false);
  return rt.gameObject();
}

}  // namespace

// scoreX moves the live panel and the result panel together. The live one starts at -30 and is 210
// high, so it ends at -240, and the result starts 30 units below that at -270. The coins panel
// keeps to the top right corner regardless.
ScorePanel BuildScorePanel(engine::Transform& top, float scoreX) {
  RectTransform& live =
      UiRect("ScorePanel", top, {0.5F, 1.0F}, {0.5F, 1.0F}, {scoreX, -30.0F}, {560.0F, 210.0F});
  Panel(live, kPanelColour);
  auto& liveGroup = live.gameObject().AddComponent<engine::CanvasGroup>();
  liveGroup.alpha() = 0.0F;
  liveGroup.blocksRaycasts() = false;
  Fill("Title", live, {520.0F, 40.0F}, "PONTOS", 30, kCoinColour, {0.0F, 72.0F});
  engine::Text& figure =
      Fill("Score", live, {520.0F, 100.0F}, "0", 92, Color::White(), {0.0F, 10.0F});

  RectTransform& result =
      UiRect("ResultPanel", top, {0.5F, 1.0F}, {0.5F, 1.0F}, {scoreX, -270.0F}, {520.0F, 170.0F});
  Panel(result, Color{0.95F, 0.7F, 0.15F, 0.92F});
  auto& resultGroup = result.gameObject().AddComponent<engine::CanvasGroup>();
  resultGroup.alpha() = 0.0F;
  resultGroup.blocksRaycasts() = false;
  const Color ink{0.1F, 0.08F, 0.02F, 1.0F};
  Fill("Title", result, {500.0F, 44.0F}, "Sequência encerrada", 34, ink, {0.0F, 48.0F});
  engine::Text& banked = Fill("Result", result, {500.0F, 90.0F}, "0", 76, ink, {0.0F, -20.0F});

  RectTransform& coinsRect =
      UiRect("Coins", top, {1.0F, 1.0F}, {1.0F, 1.0F}, {-30.0F, -30.0F}, {300.0F, 110.0F});
  Panel(coinsRect, kPanelColour);
  auto& coins = coinsRect.gameObject().AddComponent<game::AnimatedCoinsUI>();
  coins.coinsTxt =
      engine::Ref<engine::Text>(Fill("Figure", coinsRect, {280.0F, 110.0F}, "0", 56, kCoinColour));

  // The presenter has an object of its own beside the panels it controls, so it depends on neither
  // panel's object.
  GameObject& presenter = GameObject::Create("ScoreUI", &top);
  auto& ui = presenter.AddComponent<game::ScoreUI>();
  ui.scoreGroup = engine::Ref<engine::CanvasGroup>(liveGroup);
  ui.resultGroup = engine::Ref<engine::CanvasGroup>(resultGroup);
  ui.drift = engine::Ref<GameObject>(
      Badge("Drift", live, {-135.0F, 14.0F}, "DERRAPAGEM", Color{0.9F, 0.4F, 0.1F, 1.0F}));
  ui.speed = engine::Ref<GameObject>(
      Badge("Speed", live, {135.0F, 14.0F}, "VELOCIDADE", Color{0.2F, 0.45F, 0.9F, 1.0F}));
  ui.score = engine::Ref<engine::Text>(figure);
  ui.crashedScore = engine::Ref<engine::Text>(banked);

  GameObject& systemObject = GameObject::Create("ScoreSystem");
  auto& audio = systemObject.AddComponent<engine::AudioSource>();
  // The source stays silent when the scene starts; the clips are given to the score system, not to
  // the source.
  audio.playOnAwake = false;
  audio.volume = 0.5F;
  auto& system = systemObject.AddComponent<game::ScoreSystem>();
  system.ui = engine::Ref<game::ScoreUI>(ui);
  system.audioSource = engine::Ref<engine::AudioSource>(audio);
  system.scoreClip = Clip("Sounds/ScoreLoop");
  system.timeoutClip = Clip("Sounds/ScoreTimeout");
  system.animatedCoins = engine::Ref<game::AnimatedCoinsUI>(coins);
  return ScorePanel{&system, &ui, &coinsRect};
}

// The panel is stretched over the canvas and catches raycasts, so interface elements drawn beneath
// it get no clicks while it is shown.
game::PauseUI& BuildPausePanel(engine::Transform& canvas, GameObject& gameplay) {
  RectTransform& panel = Stretch("PausePanel", canvas);
  Panel(panel, Color{0.02F, 0.03F, 0.06F, 0.72F}, true);
  auto& group = panel.gameObject().AddComponent<engine::CanvasGroup>();
  Fill("Title", panel, {900.0F, 140.0F}, "Pausado", 110, Color::White(), {0.0F, 200.0F});
  Fill("Hint", panel, {1100.0F, 60.0F}, "O jogo está parado. Esc ou Continuar para voltar.", 34,
       Color{0.8F, 0.84F, 0.9F, 1.0F}, {0.0F, 90.0F});
  auto& pause = panel.gameObject().AddComponent<game::PauseUI>();
  pause.pause = engine::Ref<engine::CanvasGroup>(group);
  pause.gameplay = engine::Ref<GameObject>(gameplay);
  // The button listeners capture this Ref by value and check it on the click, so a click does
  // nothing when the Ref gives null.
  const engine::Ref<game::PauseUI> pauseRef(pause);
  TextButton("Continue", panel, {0.5F, 0.5F}, {0.0F, -60.0F}, {460.0F, 110.0F}, "Continuar", 52,
             Color{0.15F, 0.6F, 0.3F, 1.0F})
      .onClick()
      .AddUnownedListener([pauseRef] {
        if (game::PauseUI* p = pauseRef.Get()) p->UnPause();
      });
  TextButton("Menu", panel, {0.5F, 0.5F}, {0.0F, -200.0F}, {460.0F, 110.0F}, "Menu", 52,
             kSecondaryColour)
      .onClick()
      .AddUnownedListener([pauseRef] {
        if (game::PauseUI* p = pauseRef.Get()) p->GoToMenu();
      });
  engine::Button& save = TextButton("SaveReplay", panel, {0.5F, 0.5F}, {0.0F, -320.0F},
                                    {460.0F, 80.0F}, "Salvar replay", 38, kSecondaryColour);
  save.onClick().AddUnownedListener([pauseRef] {
    if (game::PauseUI* p = pauseRef.Get()) p->SaveReplay();
  });
  pause.saveReplay = engine::Ref<GameObject>(save.gameObject());
  pause.replayStatus =
      engine::Ref<engine::Text>(Fill("ReplayStatus", panel, {1100.0F, 50.0F}, "", 30,
                                     Color{0.8F, 0.84F, 0.9F, 1.0F}, {0.0F, -400.0F}));
  // Deactivated last, once the children, listeners and Refs are in place.
  panel.gameObject().SetActive(false);
  return pause;
}

// The chase rig: eases after the player's car (told by the target manager), its virtual
// camera up and behind handing its view to the main camera.
Mavren::CarCamera& BuildChaseCamera(engine::Camera& camera, game::CustomInput& input,
                                    int wallMask) {
  // The hierarchy is CameraRig, CameraPivot, CameraShake, VirtualCamera. The rig follows the car,
  // the pivot lifts the view, the next object takes the shake and the last stands behind at the
  // chase distance. Each step has its own transform, so one can move without overwriting another's
  // offset.
  GameObject& rig = GameObject::Create("CameraRig");
  auto& chase = rig.AddComponent<Mavren::CarCamera>();
  chase.ySmoothness = 3.0F;
  // The pivot carries the height; the dolly line behind it the distance, which the wall check
  // shortens.
  chase.cameraHeight = 0.0F;
  // The same constant sets the lens's local z and the wall check's maxDistance below; keep the
  // three equal, or the camera's resting place and its limit would disagree.
  chase.cameraDistance = kChaseDistance;
  chase.cameraXAngle = 8.0F;
  chase.driftTiltAmount = 10.0F;
  chase.input = engine::Ref<game::CustomInput>(input);
  GameObject& pivot = GameObject::Create("CameraPivot", &rig.transform());
  pivot.transform().SetLocalPosition({0.0F, kChaseHeight, 0.0F});
  GameObject& shaken = GameObject::Create("CameraShake", &pivot.transform());
  auto& shake = shaken.AddComponent<game::CameraShake>();
  // The shake is given its own object's transform, so it moves the lens as a child and leaves the
  // lens's local position to the wall check.
  shake.cam = engine::Ref<engine::Transform>(shaken.transform());
  GameObject& lensObject = GameObject::Create("VirtualCamera", &shaken.transform());
  lensObject.transform().SetLocalPosition({0.0F, 0.0F, -kChaseDistance});
  // Before the lens, so the lens hands on the place the wall check left it at.
  auto& walls = lensObject.AddComponent<game::CameraColision>();
  // The wall check works between 1 unit and the full chase distance, against the layers in
  // wallMask.
  walls.minDistance = 1.0F;
  walls.maxDistance = kChaseDistance;
  walls.mask = wallMask;
  auto& lens = lensObject.AddComponent<game::VirtualCamera>();
  lens.output = engine::Ref<engine::Camera>(camera);
  chase.virtualCamera = engine::Ref<game::VirtualCamera>(lens);
  // SpeedShake sits on the rig but acts through the shake component two levels down, hence the
  // Ref.
  rig.AddComponent<SpeedShake>().shake = engine::Ref<game::CameraShake>(shake);
  return chase;
}

}  // namespace content
