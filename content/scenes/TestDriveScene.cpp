#include "content/scenes/TestDriveScene.h"
#include "content/gameplay/DriveHud.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/cars/CarFactory.h"
#include "content/meshes/Primitives.h"
#include "content/testdrive/CarSwitcher.h"
#include "content/testdrive/DriveScript.h"
#include "content/testdrive/PauseOnKey.h"
#include "content/testdrive/ResetOnKey.h"
#include "content/testdrive/SpeedLabel.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/car/CustomInput.h"
#include "game/data/Save.h"
#include "game/flow/GameOptions.h"
#include "game/gameplay/CarCamera.h"
#include "game/gameplay/CustomMobileDrag.h"
#include "game/gameplay/PauseUI.h"
#include "game/gameplay/ScoreSystem.h"
#include "game/gameplay/ScoreUI.h"
#include "game/gameplay/VirtualCamera.h"
#include "game/store/AnimatedCoinsUI.h"
#include "game/ui/KeyHelp.h"
#include "game/ui/PadNavigator.h"
#include "kit/CarController.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

constexpr float kGroundSize = 600.0F;  // m, each side
constexpr float kRoadWidth = 12.0F;    // m
constexpr float kRoadLength = 500.0F;  // m

// The meshes and materials the scene shares between its objects, so the renderer can batch.
struct Kit {
  // Held by shared pointer, so the mesh filters keep the meshes alive after the Kit itself, a
  // local of the scene builder, is gone.
  std::shared_ptr<engine::Mesh> cube = CubeMesh();
  std::shared_ptr<engine::Mesh> cylinder = CylinderMesh(20);

  // Makes a new material on each call, so call it once per look and pass the result around. A
  // `reflex` of 0 leaves the shader's own value in place.
  static std::shared_ptr<engine::Material> Paint(const std::string& name, Color color,
                                                 float reflex = 0.0F) {
    auto material = std::make_shared<engine::Material>("Default", name);
    material->SetColor(color);
    if (reflex > 0.0F) material->SetFloat("_Reflex", reflex);
    return material;
  }
};

// Creates something that is drawn but not solid. Position, rotation and scale are local to
// `parent`; with a null parent they are world values.
GameObject& Visual(const std::string& name, engine::Transform* parent,
                   const std::shared_ptr<engine::Mesh>& mesh,
                   const std::shared_ptr<engine::Material>& material, Vector3 position,
                   Vector3 scale, Vector3 euler = Vector3::Zero()) {
  GameObject& object = GameObject::Create(name, parent);
  object.transform().SetLocalPosition(position);
  object.transform().SetLocalRotation(engine::Quaternion::Euler(euler));
  object.transform().SetLocalScale(scale);
  object.AddComponent<engine::MeshFilter>().sharedMesh() = mesh;
  object.AddComponent<engine::MeshRenderer>().SetSharedMaterial(material);
  return object;
}

// A solid box: drawn and collided with, static unless given a mass.
GameObject& Box(const Kit& kit, const std::string& name,
                const std::shared_ptr<engine::Material>& material, Vector3 position, Vector3 size,
                Vector3 euler = Vector3::Zero(), float mass = 0.0F) {
  GameObject& box = Visual(name, nullptr, kit.cube, material, position, size, euler);
  // No size is set on the collider, since the object's scale already stretches it to the drawn
  // box.
  box.AddComponent<engine::BoxCollider>();
  // Without a Rigidbody the box stays put; with one the physics moves it, as with the 40 kg
  // crates.
  if (mass > 0.0F) box.AddComponent<engine::Rigidbody>().mass = mass;
  return box;
}

// A checked ground texture: 8 m squares in two greys, so speed and slides can be seen.
std::shared_ptr<engine::Texture> GroundTexture() {
  constexpr int kSize = 64;
  auto texture = std::make_shared<engine::Texture>("TestDriveGround", kSize, kSize);
  // Four bytes per texel, in the order red, green, blue, alpha.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kSize * kSize * 4));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Each square is 32 texels wide. At x = 10, y = 40 the sum is 0 + 1, so the square is light;
      // at x = 40, y = 40 it is 1 + 1, so it is dark.
      const bool dark = ((x / (kSize / 2)) + (y / (kSize / 2))) % 2 == 0;
      // Texels 0 and 32 form the seam lines. As the texture repeats, the line at 0 also closes the
      // last square of the tile before it.
      const bool seam = x % (kSize / 2) == 0 || y % (kSize / 2) == 0;
      const std::uint8_t v = seam ? 150 : (dark ? 170 : 190);
      const std::size_t i = (static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)) * 4;
      pixels[i] = v;
      // A slight green tint. The brightest value is 190 + 12 = 202, so the byte can't overflow.
      pixels[i + 1] = static_cast<std::uint8_t>(v + 12);
      pixels[i + 2] = v;
      pixels[i + 3] = 255;
    }
  }
  texture->SetPixels(std::move(pixels));
  return texture;
}

void BuildGround(const Kit& kit) {
  auto grass = Kit::Paint("Ground", Color{0.42F, 0.55F, 0.36F, 1.0F});
  grass->SetTexture(engine::Material::kMainTexture, GroundTexture());
  // The texture holds 2 × 2 squares; 8 m squares over the whole ground.
  GameObject& ground = GameObject::Create("Ground");
  // 600 / 16 = 37.5 repeats, so one repeat covers 16 m and each of its two squares 8 m.
  ground.AddComponent<engine::MeshFilter>().sharedMesh() = PlaneMesh(kGroundSize, kGroundSize / 16);
  ground.AddComponent<engine::MeshRenderer>().SetSharedMaterial(grass);
  auto& collider = ground.AddComponent<engine::BoxCollider>();
  collider.size = Vector3{kGroundSize, 1.0F, kGroundSize};
  // Half the thickness down, so the collider's top is at y = 0, where the plane is drawn.
  collider.center = Vector3{0.0F, -0.5F, 0.0F};

  // The road runs along z, drawn a hair above the ground; the ground's collider carries it.
  auto asphalt = Kit::Paint("Asphalt", Color{0.22F, 0.22F, 0.24F, 1.0F});
  auto paint = Kit::Paint("RoadPaint", Color{0.95F, 0.95F, 0.9F, 1.0F});
  Visual("Road", nullptr, kit.cube, asphalt, {0.0F, 0.01F, 0.0F}, {kRoadWidth, 0.02F, kRoadLength});
  // Dashes 4 m long with 6 m gaps, centred from z = -245 to 245. Their tops, at 0.035, stay above
  // both the road and the cross road, so the line runs on through the crossing.
  for (float z = -kRoadLength / 2 + 5.0F; z < kRoadLength / 2; z += 10.0F) {
    Visual("RoadLine", nullptr, kit.cube, paint, {0.0F, 0.025F, z}, {0.25F, 0.02F, 4.0F});
  }
  // A cross road and a skid pad, so there is room to turn and slide.
  Visual("CrossRoad", nullptr, kit.cube, asphalt, {0.0F, 0.012F, 120.0F},
         {kRoadLength * 0.6F, 0.02F, kRoadWidth});
  // Like the cross road, its top is at 0.022, 2 mm over the main road's 0.02; that keeps the cross
  // road from flickering where the two overlap. The pad spans x from -110 to -30, clear of the
  // main road.
  Visual("SkidPad", nullptr, kit.cube, asphalt, {-70.0F, 0.012F, -60.0F}, {80.0F, 0.02F, 80.0F});
}

void BuildObstacles(const Kit& kit) {
  // Blocks and crates pick from these by index modulo 4, so they share four materials instead of
  // having one each.
  const std::array<std::shared_ptr<engine::Material>, 4> crates{
      Kit::Paint("CrateOrange", Color{0.95F, 0.5F, 0.1F, 1.0F}),
      Kit::Paint("CrateBlue", Color{0.2F, 0.4F, 0.85F, 1.0F}),
      Kit::Paint("CrateYellow", Color{0.95F, 0.85F, 0.2F, 1.0F}),
      Kit::Paint("CrateGrey", Color{0.6F, 0.6F, 0.62F, 1.0F})};
  // Static blocks along the road sides.
  for (int i = 0; i < 16; ++i) {
    // Even blocks stand on the -x side, odd ones on the +x side, from z = -180 to 180.
    const float side = i % 2 == 0 ? -1.0F : 1.0F;
    const float z = -180.0F + static_cast<float>(i) * 24.0F;
    const float size = 1.5F + static_cast<float>(i % 3);
    // The centre is 12 to 21 m from the road's middle, and at half the block's height so that it
    // rests on the ground. For i = 5: size 3.5 m, x = 15, z = -60, turned by 85 degrees.
    Box(kit, "Block", crates[static_cast<std::size_t>(i) % crates.size()],
        {side * (kRoadWidth / 2 + 6.0F + static_cast<float>(i % 4) * 3.0F), size / 2, z},
        {size, size, size}, {0.0F, static_cast<float>(i) * 17.0F, 0.0F});
  }
  // Light crates on the road ahead that the car can push about.
  for (int i = 0; i < 6; ++i) {
    // Two rows of three, at x = -3, 0 and 3, with z = 60 for the first row and 62 for the second.
    Box(kit, "Crate", crates[static_cast<std::size_t>(i) % crates.size()],
        {-3.0F + static_cast<float>(i % 3) * 3.0F, 0.5F, i < 3 ? 60.0F : 62.0F}, {1.0F, 1.0F, 1.0F},
        Vector3::Zero(), 40.0F);
  }
  // Ramps: tilted slabs whose low edge meets the ground.
  auto ramp = Kit::Paint("Ramp", Color{0.75F, 0.3F, 0.25F, 1.0F});
  for (const float x : {-70.0F, 70.0F}) {
    constexpr float kLength = 14.0F;
    constexpr float kAngle = 12.0F;  // degrees
    constexpr float kThickness = 0.6F;
    // Slab centre so that its top surface starts at ground level: half the length up the
    // slope, and half the thickness down along the slab's up axis.
    const float rise = 0.5F * kLength * 0.2079F;  // sin 12°
    const float run = 0.5F * kLength * 0.9781F;   // cos 12°
    // With these numbers the centre is at y = 1.455 - 0.293 = 1.162 and z = 156.85. The top
    // surface then climbs from 0 to about 2.91 m.
    Box(kit, "Ramp", ramp, {x, rise - 0.5F * kThickness * 0.9781F, 150.0F + run},
        {8.0F, kThickness, kLength}, {-kAngle, 0.0F, 0.0F});
  }
}

void BuildLampPosts(const Kit& kit) {
  auto pole = Kit::Paint("LampPole", Color{0.35F, 0.36F, 0.38F, 1.0F}, 0.6F);
  auto glow = Kit::Paint("LampHead", Color{1.0F, 0.92F, 0.7F, 1.0F});
  for (int i = 0; i < 12; ++i) {
    const float side = i % 2 == 0 ? -1.0F : 1.0F;
    const int pair = i / 2;  // posts stand in pairs across the road
    // Six pairs, 40 m apart, from z = -100 to 100.
    const float z = -100.0F + static_cast<float>(pair) * 40.0F;
    const Vector3 base{side * (kRoadWidth / 2 + 1.5F), 0.0F, z};
    GameObject& post =
        Box(kit, "LampPost", pole, base + Vector3{0.0F, 3.0F, 0.0F}, {0.25F, 6.0F, 0.25F});
    // Shifted by -side, towards the road. It has no parent, so the post's stretched scale doesn't
    // distort it.
    Visual("LampHead", nullptr, kit.cube, glow, base + Vector3{-side * 0.6F, 6.0F, 0.0F},
           {1.4F, 0.25F, 0.5F});
    GameObject& light = GameObject::Create("LampLight", &post.transform());
    // A world position, unlike in Visual: the post is scaled by 0.25, 6 and 0.25, and a local
    // offset would be multiplied by that. The light hangs just under the head, nearer the road.
    light.transform().SetPosition(base + Vector3{-side * 0.8F, 5.6F, 0.0F});
    auto& lamp = light.AddComponent<engine::Light>();
    lamp.type = engine::LightType::kPoint;
    lamp.color = Color{1.0F, 0.85F, 0.6F, 1.0F};
    lamp.intensity = 2.0F;
    lamp.range = 16.0F;
  }
}

// Both anchors are the same point, so `size` is the real size and `position` runs from that point
// to the pivot. Callers that want a stretched rect pass zero for both and then spread the anchors.
engine::RectTransform& UiRect(const std::string& name, engine::Transform& parent, Vector2 anchor,
                              Vector2 pivot, Vector2 position, Vector2 size) {
  GameObject& object = GameObject::CreateWith<engine::RectTransform>(name, &parent);
  // The cast holds because CreateWith made the object with a RectTransform as its transform.
  auto& rt = static_cast<engine::RectTransform&>(object.transform());
  rt.SetAnchors(anchor, anchor);
  rt.SetPivot(pivot);
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition(position);
  return rt;
}

// Measured from the parent's top left corner, so a negative y moves the label down.
engine::Text& Label(const std::string& name, engine::Transform& parent, Vector2 position,
                    Vector2 size, const std::string& text, int fontSize,
                    engine::TextAnchor alignment, Color color = Color::White()) {
  engine::RectTransform& rt = UiRect(name, parent, {0.0F, 1.0F}, {0.0F, 1.0F}, position, size);
  auto& label = rt.gameObject().AddComponent<engine::Text>();
  label.text() = text;
  label.fontSize() = fontSize;
  label.alignment() = alignment;
  label.color() = color;
  // Text takes no pointer hits, so drags and clicks reach whatever lies behind it.
  label.raycastTarget() = false;
  return label;
}

engine::Image& Panel(engine::RectTransform& rect, Color color) {
  auto& image = rect.gameObject().AddComponent<engine::Image>();
  image.color() = color;
  return image;
}

// A label filling `parent`.
engine::Text& Fill(const std::string& name, engine::Transform& parent, Vector2 size,
                   const std::string& text, int fontSize, Color color = Color::White(),
                   Vector2 position = {0.0F, 0.0F}) {
  // Centred with a fixed size rather than stretched, so it fills the parent only when the caller
  // passes the parent's size.
  engine::RectTransform& rt = UiRect(name, parent, {0.5F, 0.5F}, {0.5F, 0.5F}, position, size);
  auto& label = rt.gameObject().AddComponent<engine::Text>();
  label.text() = text;
  label.fontSize() = fontSize;
  label.alignment() = engine::TextAnchor::kMiddleCenter;
  label.color() = color;
  label.raycastTarget() = false;
  return label;
}

// `position` places the button's centre. The background image takes the clicks and serves as the
// button's target graphic.
engine::Button& TextButton(const std::string& name, engine::Transform& parent, Vector2 anchor,
                           Vector2 position, Vector2 size, const std::string& text, int fontSize,
                           Color color) {
  engine::RectTransform& rt = UiRect(name, parent, anchor, {0.5F, 0.5F}, position, size);
  auto& image = Panel(rt, color);
  Fill("Label", rt, size, text, fontSize);
  auto& button = rt.gameObject().AddComponent<engine::Button>();
  button.targetGraphic() = engine::Ref<engine::Graphic>(image);
  return button;
}

// Non-owning pointers to components of the HUD, for the scene builder to turn into references
// right away.
struct Hud {
  SpeedLabel* speed = nullptr;
  game::CustomMobileDrag* drag = nullptr;
  game::PauseUI* pause = nullptr;
};

Hud BuildHud(kit::VehicleController& car) {
  GameObject& canvasObject = GameObject::CreateWith<engine::RectTransform>("Hud");
  canvasObject.AddComponent<engine::Canvas>().matchWidthOrHeight() = 0.5F;
  engine::Transform& canvas = canvasObject.transform();

  // Everything the pause hides; the drag area first, so every other control lies above it.
  engine::RectTransform& gameplay =
      UiRect("Gameplay", canvas, {0.5F, 0.5F}, {0.5F, 0.5F}, {0.0F, 0.0F}, {0.0F, 0.0F});
  gameplay.SetAnchors({0.0F, 0.0F}, {1.0F, 1.0F});
  engine::RectTransform& dragArea =
      UiRect("DragArea", gameplay, {0.5F, 0.5F}, {0.5F, 0.5F}, {0.0F, 0.0F}, {0.0F, 0.0F});
  dragArea.SetAnchors({0.0F, 0.0F}, {1.0F, 1.0F});
  Panel(dragArea, Color{0.0F, 0.0F, 0.0F, 0.0F});
  Hud hud;
  hud.drag = &dragArea.gameObject().AddComponent<game::CustomMobileDrag>();
  hud.drag->customSensitivity = 1.5F;

  // Signs: a half-transparent panel at the top left.
  engine::RectTransform& signs =
      UiRect("Signs", gameplay, {0.0F, 1.0F}, {0.0F, 1.0F}, {30.0F, -30.0F}, {760.0F, 286.0F});
  Panel(signs, Color{0.02F, 0.03F, 0.05F, 0.55F}).raycastTarget() = false;
  Label("SignPt", signs, {24.0F, -18.0F}, {712.0F, 64.0F}, "Atenção: pista de testes", 44,
        engine::TextAnchor::kMiddleLeft, Color{1.0F, 0.85F, 0.25F, 1.0F});
  Label("SignAr", signs, {24.0F, -88.0F}, {712.0F, 64.0F}, "انتباه: حلبة الاختبار 1", 44,
        engine::TextAnchor::kMiddleRight, Color{1.0F, 0.85F, 0.25F, 1.0F});
  // The key help, faded through a canvas group.
  engine::RectTransform& help =
      UiRect("Help", signs, {0.0F, 1.0F}, {0.0F, 1.0F}, {24.0F, -164.0F}, {712.0F, 106.0F});
  help.gameObject().AddComponent<engine::CanvasGroup>().alpha() = 0.8F;
  // Each line follows the player's keys, or shows the pad's buttons while the pad is in use.
  const auto helpLine = [&help](const char* name, float y, const char* keyboard, const char* pad) {
    engine::Text& text = Label(name, help, {0.0F, y}, {712.0F, 34.0F}, keyboard, 26,
                               engine::TextAnchor::kMiddleLeft);
    auto& line = text.gameObject().AddComponent<game::KeyHelp>();
    line.label = engine::Ref<engine::Text>(text);
    line.keyboard = keyboard;
    line.pad = pad;
  };
  helpLine(
      "Keys", 0.0F,
      "{throttle}{steer_left}{brake}{steer_right} / setas: dirigir   {handbrake}: freio de mão",
      "LS: dirigir   RT/LT: acelerar/frear   A: freio de mão");
  helpLine("Keys2", -36.0F, "{reset}: desvirar   1-6: carros   F2: tempos   F11: tela cheia",
           "Y: desvirar   X: turbo   F2: tempos   F11: tela cheia");
  helpLine("Keys3", -72.0F, "{pause}: pausa   Arrastar: olhar ao redor",
           "Start: pausa   RS: olhar ao redor");

  // Speed at the bottom right, on its own panel.
  engine::RectTransform& gauge = UiRect("Speedometer", gameplay, {1.0F, 0.0F}, {1.0F, 0.0F},
                                        {-30.0F, 30.0F}, {420.0F, 130.0F});
  Panel(gauge, Color{0.02F, 0.03F, 0.05F, 0.55F}).raycastTarget() = false;
  engine::Text& speed = Label("Speed", gauge, {0.0F, 0.0F}, {396.0F, 130.0F}, "0 km/h", 72,
                              engine::TextAnchor::kMiddleRight);
  auto& updater = canvasObject.AddComponent<SpeedLabel>();
  updater.vehicle = engine::Ref<kit::VehicleController>(car);
  updater.label = engine::Ref<engine::Text>(speed);
  hud.speed = &updater;

  BuildScorePanel(gameplay, 170.0F);  // right of the centre, clear of the signs panel
  hud.pause = &BuildPausePanel(canvas, gameplay.gameObject());
  // The pad works the pause panel's buttons while it is shown.
  auto& padMenu = canvas.gameObject().AddComponent<game::PadNavigator>();
  padMenu.gated = true;
  padMenu.activeWhen = engine::Ref<engine::GameObject>(hud.pause->gameObject());
  engine::Button& pauseButton =
      TextButton("PauseButton", gameplay, {1.0F, 1.0F}, {-405.0F, -85.0F}, {110.0F, 110.0F}, "II",
                 56, Color{0.02F, 0.03F, 0.05F, 0.55F});
  game::PauseUI* pause = hud.pause;
  pauseButton.onClick().AddUnownedListener([pause] { pause->Pause(); });
  return hud;
}

}  // namespace

void BuildTestDriveScene(engine::Scene& /*scene*/) {
  game::GameOptions::ApplyStored();  // the player's graphics options, also when started alone
  const Kit kit;

  GameObject& sun = GameObject::Create("Sun");
  sun.transform().SetRotation(engine::Quaternion::Euler(50.0F, -30.0F, 0.0F));
  auto& sunLight = sun.AddComponent<engine::Light>();
  sunLight.type = engine::LightType::kDirectional;
  sunLight.color = Color{1.0F, 0.96F, 0.88F, 1.0F};
  sunLight.intensity = 1.1F;
  sunLight.shadows = engine::LightShadows::kSoft;

  BuildGround(kit);
  BuildObstacles(kit);
  BuildLampPosts(kit);

  // The first car model, dressed from its customisation file once it starts; keys 1–6 switch.
  auto factory = std::make_shared<const CarFactory>();
  GameObject& carObject = factory->Build(0);
  carObject.transform().SetPosition({0.0F, 0.1F, -150.0F});
  auto& car = *carObject.GetComponent<kit::CarController>();
  car.playerControlled = true;

  // Every later scene's save component reloads the player's files; banked runs pay into them.
  GameObject::Create("Save").AddComponent<game::Save>();

  GameObject& controls = GameObject::Create("Controls");
  auto& input = controls.AddComponent<game::CustomInput>();
  auto& reset = controls.AddComponent<ResetOnKey>();
  reset.vehicle = engine::Ref<kit::VehicleController>(car);
  auto& switcher = controls.AddComponent<CarSwitcher>();
  switcher.factory = factory;
  switcher.current = engine::Ref<kit::VehicleController>(car);
  switcher.reset.Reset(&reset);

  GameObject& cameraObject = GameObject::Create("Main Camera");
  cameraObject.tag = engine::Camera::kMainCameraTag;
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = 50.0F;
  camera.farClipPlane = 900.0F;
  camera.nearClipPlane = 0.2F;

  // The chase rig follows the car's centre of mass; its virtual camera sits up and behind
  // and hands its view to the main camera.
  // Its blocks, ramps and crates are on the default layer.
  Mavren::CarCamera& chase = BuildChaseCamera(camera, input, 1 << 0);
  reset.retell.emplace_back(chase);  // behind the car again after R
  chase.transform().SetPosition(carObject.transform().position());
  chase.Initialize(engine::Ref<kit::VehicleController>(car));
  switcher.chase.Reset(&chase);

  const Hud hud = BuildHud(car);
  switcher.speed.Reset(hud.speed);
  const engine::Ref<Mavren::CarCamera> chaseRef(chase);
  hud.drag->onDrag.AddUnownedListener([chaseRef](Vector2 slide) {
    if (Mavren::CarCamera* c = chaseRef.Get()) c->OnDrag(slide);
  });
  controls.AddComponent<PauseOnKey>().pause.Reset(hud.pause);

  // Pictures and demos drive the car from a script named in the environment.
  const std::string script = DriveScript::FromEnvironment();
  if (!script.empty()) {
    auto& driver = controls.AddComponent<DriveScript>();
    driver.script = script;
    driver.vehicle = engine::Ref<kit::VehicleController>(car);
    driver.pause.Reset(hud.pause);
  }
  // The crash script's wall: slanted across the road, so the car strikes it with a front
  // corner and scrapes along it, in view of the chase camera.
  if (script == "crash" || script == "dent") {
    Box(kit, "CrashWall", Kit::Paint("CrashWall", Color{0.55F, 0.55F, 0.58F, 1.0F}),
        {1.0F, 1.5F, -95.0F}, {16.0F, 3.0F, 1.0F}, {0.0F, 35.0F, 0.0F});
  }
}

}  // namespace content
