/*
 * Builds the panel where a car is painted and its wheels are adjusted, both as one more panel of
 * the menu and as the centre of a scene of its own. BuildPanel lays out the widgets, adds the
 * CarShopUI and the PaintMode that edits the car, and wires buttons and sliders to that editor.
 * Sliders work in 0..1: their callbacks convert to the car's units, and WheelSliderSync converts
 * the stored record back when it is enabled. The two directions share the range constants, so a
 * change to one conversion needs the matching change in the other.
 */
#include "content/scenes/PaintPanel.h"

#include <utility>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "content/cars/CarFactory.h"
#include "content/menu/MenuWidgets.h"
#include "content/meshes/Primitives.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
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
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UiMesh.h"
#include "game/car/CustomCarController.h"
#include "game/car/Customs.h"
#include "game/car/PaintMode.h"
#include "game/data/CustomsItems.h"
#include "game/gameplay/TargetManager.h"
#include "game/store/CarShopUI.h"
#include "game/ui/ColorPicker.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MainPanel.h"
#include "game/ui/MenuAnimations.h"
#include "game/ui/Slider.h"
#include "game/ui/UIHVSlider.h"

namespace content {

namespace {

using engine::Color;
using engine::Vector2;

using menu::kButtonColor;
using menu::kPanelColor;
using menu::kSecondaryButton;
using menu::Label;
using menu::Panel;
using menu::Rect;
// Shared by the slider tracks and the handle dots, so on a track the dot looks like a hole through
// the white ring.
constexpr Color kTrackColor{0.03F, 0.04F, 0.08F, 1.0F};

// Slider ranges of the shop (scene data): the rim pack's four models, metalness 0..1, the wheel
// shape key up to half again, suspension travel in metres.
constexpr float kRimModels = 4.0F;
// The slider's right end; the left end is 0, so a slider at 0.5 means a wheel size of 0.25.
constexpr float kMaxWheelSize = 0.5F;
constexpr float kMinSuspension = 0.05F;
constexpr float kMaxSuspension = 0.5F;

// The shop's buttons: the menu's, with a smaller label.
game::CustomButton& Button(const std::string& name, engine::Transform& parent, Vector2 position,
                           Vector2 size, const std::string& text, Color color = kButtonColor,
                           int fontSize = 40) {
  return menu::MenuButton(name, parent, position, size, text, color, fontSize);
}

// The hue bar's picture: the colour wheel unrolled left to right, red to red.
class HueStrip : public engine::Graphic {
 protected:
  // Draws seven pairs of vertices, bottom then top, joined into six quads. At full saturation and
  // brightness, RGB changes linearly between neighbouring pure hues, so blending the vertex
  // colours is enough for the shades in between.
  void OnPopulateMesh(engine::UiMesh& mesh) override {
    mesh.Clear();
    const engine::RectTransform* r = rectTransform();
    // The mesh has already been cleared, so without a rect nothing is drawn.
    if (r == nullptr) return;
    const float w = r->rect().width;
    const float h = r->rect().height * 0.5F;
    // One step per sixth of the wheel: red, yellow, green, cyan, blue, magenta and red again.
    // Fewer steps would blend straight past some of these hues.
    constexpr int kSteps = 6;
    for (int i = 0; i <= kSteps; ++i) {
      const float t = static_cast<float>(i) / kSteps;
      // The hue stays below 1 here, and the closing pair at i == 6 takes Color::Red() itself, so
      // both ends of the bar match exactly.
      const Color c = Color::HSVToRGB(std::min(t, 0.9999F), 1.0F, 1.0F);
      // Centred on the rect: with a width of 740, i = 0 gives -370, i = 3 gives 0 and i = 6 gives
      // 370.
      const float x = -w * 0.5F + w * t;
      mesh.AddVertex(engine::Vector3{x, -h, 0.0F}, i == kSteps ? Color::Red() : c, {t, 0.0F});
      mesh.AddVertex(engine::Vector3{x, h, 0.0F}, i == kSteps ? Color::Red() : c, {t, 1.0F});
      if (i > 0) {
        // Pair i holds vertices 2i (bottom) and 2i + 1 (top). For i = 1, b is 2 and the quad is
        // 0-1-3 and 3-2-0, both wound the same way.
        const int b = 2 * i;
        mesh.AddTriangle(b - 2, b - 1, b + 1);
        mesh.AddTriangle(b + 1, b, b - 2);
      }
    }
  }
};

// A handle: a white ring round a dark dot, drawn over its slider.
engine::RectTransform& Handle(engine::Transform& parent, Vector2 size) {
  // Neither graphic takes raycasts, so a press on the handle goes through to the slider beneath
  // it. The dot is 10 smaller in each direction, which leaves a ring 5 wide.
  engine::RectTransform& handle = Rect("Handle", parent, {0.0F, 0.0F}, size);
  Panel(handle, Color::White()).raycastTarget() = false;
  engine::RectTransform& dot = Rect("Dot", handle, {0.0F, 0.0F}, size - Vector2{10.0F, 10.0F});
  Panel(dot, kTrackColor).raycastTarget() = false;
  return handle;
}

// One labelled 0..1 slider row of the wheel section.
game::Slider& SliderRow(const std::string& name, engine::Transform& parent, float y,
                        const std::string& text) {
  // The label spans x -400..-100 and the track -60..380, so they don't overlap and both fit the
  // 860 wide box.
  Label(name + "Label", parent, {-250.0F, y}, {300.0F, 60.0F}, 32, text,
        engine::TextAnchor::kMiddleLeft);
  engine::RectTransform& track = Rect(name, parent, {160.0F, y}, {440.0F, 22.0F});
  Panel(track, kTrackColor);
  engine::RectTransform& handle = Handle(track, {30.0F, 50.0F});
  // The slider sits on the track and uses that same track as its container. No callback is set
  // here; BuildPanel adds one per row.
  auto& slider = track.gameObject().AddComponent<game::Slider>();
  slider.container = engine::Ref<engine::RectTransform>(track);
  slider.handle = engine::Ref<engine::RectTransform>(handle);
  return slider;
}

// Holds references, not the sliders themselves: BuildPanel and WheelSliderSync each keep a copy,
// and both copies reach the same four sliders.
struct WheelSliders {
  engine::Ref<game::Slider> model;
  engine::Ref<game::Slider> metalness;
  engine::Ref<game::Slider> size;
  engine::Ref<game::Slider> suspension;
};

// The inverse of from + v * (to - from), held to 0..1. With 0.05 and 0.5, a value of 0.275 gives
// 0.5 and 0.6 gives 1. The two bounds must differ, or this divides by zero.
float Unlerp(float from, float to, float v) {
  return std::clamp((v - from) / (to - from), 0.0F, 1.0F);
}

// Puts the wheel sliders where the shop car's record stands each time the shop is shown (added
// after the CarShopUI, so the car has been taken by then).
class WheelSliderSync : public engine::Component {
 public:
  engine::Ref<game::CarShopUI> shop;
  WheelSliders sliders;

 protected:
  void OnEnable() override {
    const game::CarShopUI* s = shop.Get();
    // Without a shop or a car there is no record to read, so the sliders stay where they are.
    if (s == nullptr || !s->currentCar) return;
    const game::CustomsItems& items = s->shopItems();
    // The half puts the handle in the middle of its model's quarter: model 2 gives 2.5 / 4 =
    // 0.625, which the slider's callback turns back into 2.5, well clear of models 1 and 3.
    sliders.model->SetValue((static_cast<float>(items.adjusts.wheels) + 0.5F) / kRimModels);
    sliders.metalness->SetValue(items.colors.wheelMetalness);
    sliders.size->SetValue(items.adjusts.wheelSize / kMaxWheelSize);
    // This range doesn't start at 0, so a plain division won't do: the minimum of 0.05 has to land
    // on the left end.
    sliders.suspension->SetValue(
        Unlerp(kMinSuspension, kMaxSuspension, items.adjusts.wheelSuspension));
  }
};

// Opens the body colour picker once the shop has been shown (the showing itself closes it) and
// paints the car with the picker's colour, as a first touch of the picker would.
class OpenBodyPicker : public engine::Component {
 public:
  engine::Ref<game::PaintMode> editor;
  engine::Ref<game::ColorPicker> picker;

 protected:
  // The mode is set first because it decides which part a colour goes to. Both references are used
  // without a test, so they must be set before Start runs.
  void Start() override {
    editor->SetChassisMode();
    picker->Change();
  }
};

// Plain pointers to components that belong to their game objects, meant for use while the scene is
// being built. Callbacks that live longer take an engine::Ref instead.
struct PaintShop {
  game::MainPanel* panel = nullptr;
  game::ColorPicker* picker = nullptr;
  game::PaintMode* editor = nullptr;
  game::CarShopUI* shop = nullptr;
  game::CustomButton* open = nullptr;
  game::CustomButton* back = nullptr;
};

// Builds the whole panel under the canvas and returns the parts its callers still have to connect.
// The back button gets no listener here, since where it leads depends on the caller.
PaintShop BuildPanel(engine::Transform& canvas) {
  engine::RectTransform& root = Rect("PaintPanel", canvas, {0.0F, 0.0F}, {0.0F, 0.0F});
  // Anchored to opposite corners with a zero size, the root stretches over the whole canvas.
  root.SetAnchors({0.0F, 0.0F}, {1.0F, 1.0F});
  auto& panel = root.gameObject().AddComponent<game::MainPanel>();
  panel.group =
      engine::Ref<engine::CanvasGroup>(root.gameObject().AddComponent<engine::CanvasGroup>());
  panel.keepHeader = true;

  // Spans x 50..910 from the centre, which keeps the left half free for the car.
  engine::RectTransform& box = Rect("Box", root, {480.0F, -40.0F}, {860.0F, 960.0F});
  Panel(box, kPanelColor);
  Label("Title", box, {0.0F, 420.0F}, {800.0F, 80.0F}, 56, "Pintura");
  game::CustomButton& body =
      Button("Body", box, {-280.0F, 320.0F}, {260.0F, 90.0F}, "Carroceria", kSecondaryButton, 34);
  game::CustomButton& windows =
      Button("Windows", box, {0.0F, 320.0F}, {260.0F, 90.0F}, "Vidros", kSecondaryButton, 34);
  game::CustomButton& rims =
      Button("Rims", box, {280.0F, 320.0F}, {260.0F, 90.0F}, "Rodas", kSecondaryButton, 34);

  // Under the picker, seen while it is closed: what the buttons above are for.
  Label("Hint", box, {0.0F, 70.0F}, {760.0F, 120.0F}, 36, "Escolha acima o que pintar",
        engine::TextAnchor::kMiddleCenter)
      .color() = Color{0.75F, 0.8F, 0.9F, 1.0F};
  // The colour picker: the saturation-brightness square with the preview beside it, the hue
  // bar below.
  engine::RectTransform& pickerRect = Rect("ColorPicker", box, {0.0F, 70.0F}, {800.0F, 380.0F});
  Panel(pickerRect, Color{0.05F, 0.07F, 0.12F, 1.0F});
  auto& pickerGroup = pickerRect.gameObject().AddComponent<engine::CanvasGroup>();
  engine::RectTransform& squareRect =
      Rect("Square", pickerRect, {-110.0F, 40.0F}, {520.0F, 260.0F});
  auto& square = squareRect.gameObject().AddComponent<game::UIHVSlider>();
  square.handle = engine::Ref<engine::RectTransform>(Handle(squareRect, {34.0F, 34.0F}));
  engine::RectTransform& previewRect =
      Rect("Preview", pickerRect, {270.0F, 40.0F}, {180.0F, 180.0F});
  engine::Image& preview = Panel(previewRect, Color::White());
  // The preview only shows a colour, so it takes no raycasts.
  preview.raycastTarget() = false;
  engine::RectTransform& hueRect = Rect("Hue", pickerRect, {0.0F, -140.0F}, {740.0F, 44.0F});
  // The strip does for this slider what Panel does for the others: it is the graphic on the
  // slider's own object.
  hueRect.gameObject().AddComponent<HueStrip>();
  auto& hue = hueRect.gameObject().AddComponent<game::Slider>();
  hue.container = engine::Ref<engine::RectTransform>(hueRect);
  hue.handle = engine::Ref<engine::RectTransform>(Handle(hueRect, {30.0F, 64.0F}));
  auto& picker = pickerRect.gameObject().AddComponent<game::ColorPicker>();
  picker.hueSlider = engine::Ref<game::Slider>(hue);
  picker.adjustsSlider = engine::Ref<game::UIHVSlider>(square);
  picker.preview = engine::Ref<engine::Image>(preview);
  picker.group = engine::Ref<engine::CanvasGroup>(pickerGroup);
  picker.startColor = Color{0.8F, 0.1F, 0.1F, 1.0F};
  // Hidden once its references are in place. The picker covers the hint label, which was made
  // earlier at the same centre, so the hint shows only while the picker is closed.
  pickerRect.gameObject().SetActive(false);

  // The wheels.
  Label("Wheels", box, {0.0F, -170.0F}, {800.0F, 60.0F}, 40, "Rodas e suspensão");
  // The rows are 65 apart; the last, at -435, still lies above the box's lower edge at -480.
  WheelSliders sliders;
  sliders.model = engine::Ref<game::Slider>(SliderRow("RimModel", box, -240.0F, "Modelo da roda"));
  sliders.metalness =
      engine::Ref<game::Slider>(SliderRow("Metalness", box, -305.0F, "Metalização"));
  sliders.size = engine::Ref<game::Slider>(SliderRow("WheelSize", box, -370.0F, "Tamanho da roda"));
  sliders.suspension =
      engine::Ref<game::Slider>(SliderRow("Suspension", box, -435.0F, "Suspensão"));

  // The shop holds the car; the editor works on it.
  auto& shop = root.gameObject().AddComponent<game::CarShopUI>();
  auto& editor = root.gameObject().AddComponent<game::PaintMode>();
  editor.picker = engine::Ref<game::ColorPicker>(picker);
  editor.paint = engine::Ref<game::CarShopUI>(shop);
  auto& sync = root.gameObject().AddComponent<WheelSliderSync>();
  sync.shop = engine::Ref<game::CarShopUI>(shop);
  sync.sliders = sliders;

  // The callbacks run long after this function has returned, so each captures its own copy of the
  // reference and none of the locals by reference.
  const engine::Ref<game::PaintMode> editorRef(editor);
  body.onClick().AddUnownedListener([editorRef] { editorRef->SetChassisMode(); });
  windows.onClick().AddUnownedListener([editorRef] { editorRef->SetWindowMode(); });
  rims.onClick().AddUnownedListener([editorRef] { editorRef->SetWheelsMode(); });
  sliders.model->onChangeValue = [editorRef](float v) {
    // Four models give the values 0 to 3, but a slider at 1 would give 4, one past the last. The
    // cap at 3.5 keeps the right end on the last model; a slider at 0.5 gives 2.
    editorRef->SetCarWheelModel(std::min(v * kRimModels, kRimModels - 0.5F));
  };
  sliders.metalness->onChangeValue = [editorRef](float v) { editorRef->SetCarWheelMetalness(v); };
  sliders.size->onChangeValue = [editorRef](float v) {
    editorRef->SetCarWheelSize(v * kMaxWheelSize);
  };
  // Undoes the Unlerp in WheelSliderSync: 0 gives 0.05, 0.5 gives 0.275 and 1 gives 0.5 metres.
  sliders.suspension->onChangeValue = [editorRef](float v) {
    editorRef->SetCarSuspension(kMinSuspension + v * (kMaxSuspension - kMinSuspension));
  };

  game::CustomButton& save =
      Button("Save", root, {-560.0F, -450.0F}, {300.0F, 100.0F}, "Salvar", kButtonColor);
  // The button itself tells the player the car was saved, for a moment.
  engine::Text* saveText =
      save.transform().Find("Label")->gameObject().GetComponent<engine::Text>();
  // Relies on the menu button having a child named "Label" that carries a Text; renaming that
  // child breaks this lookup.
  const engine::Ref<engine::Text> saveLabel(*saveText);
  const engine::Ref<game::CustomButton> saveRef(save);
  save.onClick().AddUnownedListener([editorRef, saveLabel, saveRef] {
    editorRef->SaveCustomizations();
    saveLabel->text() = "Salvo!";
    saveRef->Invoke(
        "ResetLabel",
        [saveLabel] {
          // This runs after a delay, when the label may already be gone with its panel, so the
          // reference is tested first.
          if (saveLabel) saveLabel->text() = "Salvar";
        },
        2.0F);
  });
  game::CustomButton& back =
      Button("Back", root, {-820.0F, -450.0F}, {200.0F, 100.0F}, "Voltar", kSecondaryButton);

  PaintShop built;
  built.panel = &panel;
  built.picker = &picker;
  built.editor = &editor;
  built.shop = &shop;
  built.back = &back;
  return built;
}

}  // namespace

// Adds the panel to the menu's animations and puts a button on the home panel that opens it.
// Either callback may be empty.
void BuildPaintPanel(engine::Transform& canvas, engine::RectTransform& home,
                     game::MenuAnimations& animations, std::function<void()> onOpen,
                     std::function<void()> onBack) {
  PaintShop shop = BuildPanel(canvas);
  // Taken before the append, so it is the new panel's own position: with three panels present it
  // is 3. The open button keeps this number, so the list must not be reordered or shortened
  // afterwards.
  const int index = static_cast<int>(animations.panels.size());
  animations.panels.emplace_back(*shop.panel);
  game::CustomButton& open =
      Button("PaintShop", home, {0.0F, -390.0F}, {520.0F, 110.0F}, "Pintura", kSecondaryButton, 44);
  const engine::Ref<game::MenuAnimations> animationsRef(animations);
  // The caller's hook runs before the panel is toggled, so its preparations are done first. It is
  // tested because calling an empty std::function throws.
  open.onClick().AddUnownedListener([animationsRef, index, onOpen = std::move(onOpen)] {
    if (onOpen) onOpen();
    animationsRef->TogglePanel(index);
  });
  shop.back->onClick().AddUnownedListener([animationsRef, onBack = std::move(onBack)] {
    if (onBack) onBack();
    animationsRef->GoBack();
  });
}

// Sets up light, floor, car, camera and canvas for the panel without a menu around it. Objects
// come from GameObject::Create, so the scene argument isn't needed.
void BuildPaintShopScene(engine::Scene& /*scene*/) {
  using engine::GameObject;
  GameObject& sun = GameObject::Create("Sun");
  sun.transform().SetRotation(engine::Quaternion::Euler(45.0F, 150.0F, 0.0F));
  auto& light = sun.AddComponent<engine::Light>();
  light.type = engine::LightType::kDirectional;
  light.intensity = 1.15F;
  light.shadows = engine::LightShadows::kSoft;

  auto floorPaint = std::make_shared<engine::Material>("Default", "ShowroomFloor");
  floorPaint->SetColor(Color{0.32F, 0.34F, 0.4F, 1.0F});
  GameObject& floor = GameObject::Create("Floor");
  floor.AddComponent<engine::MeshFilter>().sharedMesh() = PlaneMesh(60.0F, 6.0F);
  floor.AddComponent<engine::MeshRenderer>().SetSharedMaterial(floorPaint);
  auto& ground = floor.AddComponent<engine::BoxCollider>();
  ground.size = engine::Vector3{60.0F, 1.0F, 60.0F};
  // The box is 1 thick, so a centre at -0.5 puts its top at y = 0, just under the car's starting
  // height of 0.05.
  ground.center = engine::Vector3{0.0F, -0.5F, 0.0F};

  // The car stands left of the panel, turned to show its side and front.
  const auto factory = std::make_shared<const CarFactory>();
  GameObject& car = factory->Build(0);
  car.transform().SetPositionAndRotation({0.0F, 0.05F, 0.0F},
                                         engine::Quaternion::Euler(0.0F, 40.0F, 0.0F));
  // The built car must carry a Customs here and a CustomCarController below, as both lookups are
  // dereferenced directly.
  car.GetComponent<game::Customs>()->car->playerControlled = false;
  GameObject& stand = GameObject::Create("Stand");
  auto& targets = GameObject::Create("TargetManager").AddComponent<game::TargetManager>();
  targets.target =
      engine::Ref<kit::VehicleController>(*car.GetComponent<game::CustomCarController>());

  GameObject& cameraObject = GameObject::Create("Main Camera");
  cameraObject.tag = engine::Camera::kMainCameraTag;
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.fieldOfView = 40.0F;
  camera.backgroundColor = Color{0.1F, 0.12F, 0.18F, 1.0F};
  camera.clearFlags = engine::CameraClearFlags::kSolidColor;
  cameraObject.transform().SetPosition({-4.4F, 2.8F, 9.6F});
  // Aims about three metres to the side of the car, which stands at x = 0, so that the car appears
  // left of centre and clear of the panel's box.
  cameraObject.transform().LookAt({-3.1F, 0.45F, 0.0F});

  GameObject& canvasObject = GameObject::CreateWith<engine::RectTransform>("Canvas");
  canvasObject.AddComponent<engine::Canvas>();
  PaintShop shop = BuildPanel(canvasObject.transform());
  // The stand was left at the origin, where the car is placed; the shop exists only once
  // BuildPanel has run.
  shop.shop->SetCarPoint(engine::Ref<engine::Transform>(stand.transform()));
  // Sits on the canvas object because the picker's own object starts out inactive.
  auto& opener = canvasObject.AddComponent<OpenBodyPicker>();
  opener.editor = engine::Ref<game::PaintMode>(*shop.editor);
  opener.picker = engine::Ref<game::ColorPicker>(*shop.picker);
}

}  // namespace content
