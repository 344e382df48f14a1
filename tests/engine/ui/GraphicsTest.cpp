/*
 * Checks the meshes that UI graphics build: simple, sliced, tiled and filled images, and a custom
 * gradient. Most tests change an image's settings, call BuildMesh and measure the vertices, so no
 * frame is stepped or rendered for them. Rectangles are centred on the origin, so a 200 by 100
 * image runs from (-100, -50) to (100, 50). The last tests go through the engine, for the order in
 * which graphics are drawn and for a fade tween that must end with its canvas group.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Objects.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Color;
using engine::Vector2;

class GraphicsTest : public ui_testing::UiTest {
 protected:
  // The image is the sole graphic on a new centred rectangle; the size alone decides the expected
  // corners.
  engine::Image& ImageOf(Vector2 size) {
    return Rect("image", {0, 0}, size).gameObject().AddComponent<engine::Image>();
  }
};

struct Bounds {
  // Starts inside out, so the first vertex sets both corners. A mesh without vertices leaves min
  // above max.
  Vector2 min{1e9F, 1e9F};
  Vector2 max{-1e9F, -1e9F};
};

Bounds BoundsOf(const engine::UiMesh& mesh) {
  Bounds b;
  for (const engine::UiVertex& v : mesh.vertices()) {
    b.min = {std::min(b.min.x, v.position.x), std::min(b.min.y, v.position.y)};
    b.max = {std::max(b.max.x, v.position.x), std::max(b.max.y, v.position.y)};
  }
  return b;
}

// A left-to-right colour ramp built from its own quad.
class Gradient : public engine::Graphic {
 public:
  Color from = Color::Red();
  Color to = Color::Blue();

 protected:
  // Corners go bottom left, top left, top right, bottom right. The test below relies on this order
  // when it reads vertex 0 for the first colour and vertex 2 for the second.
  void OnPopulateMesh(engine::UiMesh& mesh) override {
    const engine::UiRect r = rectTransform()->rect();
    mesh.AddQuad({{r.x, r.y, 0}, from, {0, 0}}, {{r.x, r.y + r.height, 0}, from, {0, 1}},
                 {{r.x + r.width, r.y + r.height, 0}, to, {1, 1}},
                 {{r.x + r.width, r.y, 0}, to, {1, 0}});
  }
};

TEST_F(GraphicsTest, SimpleImageIsOneQuadOverItsRectangle) {
  engine::Image& image = ImageOf({200, 100});
  image.color() = Color::Green();
  const engine::UiMesh mesh = image.BuildMesh();
  EXPECT_EQ(mesh.vertexCount(), 4);
  EXPECT_EQ(mesh.triangleCount(), 2);
  EXPECT_EQ(BoundsOf(mesh).min, (Vector2{-100, -50}));
  EXPECT_EQ(BoundsOf(mesh).max, (Vector2{100, 50}));
  EXPECT_EQ(mesh.vertices()[0].color, Color::Green());

  image.sprite() = engine::Sprite("car_icon", {50, 50});
  // A square sprite in a 200 by 100 rectangle is limited by the height, so it is drawn 100 by 100
  // and its left edge moves in from -100 to -50.
  image.preserveAspect() = true;
  EXPECT_EQ(BoundsOf(image.BuildMesh()).min, (Vector2{-50, -50}));
}

TEST_F(GraphicsTest, SlicedImagesKeepTheirBordersAndTiledOnesRepeat) {
  engine::Image& image = ImageOf({100, 50});
  image.type() = engine::ImageType::kSliced;
  // A 30 by 30 sprite with 10-unit borders, so the borders and the centre each take a third of the
  // texture.
  image.sprite() = engine::Sprite{"panel", {30, 30}, std::nullopt, {10, 10, 10, 10}};
  engine::UiMesh mesh = image.BuildMesh();
  // Nine pieces with four vertices each; neighbouring pieces do not share vertices.
  ASSERT_EQ(mesh.vertexCount(), 9 * 4);
  std::vector<float> xs;
  for (const engine::UiVertex& v : mesh.vertices()) {
    // Keeps the vertices on the bottom edge, where the x positions of all the column boundaries
    // can be read off.
    if (v.position.y == -25.0F && v.uv.y == 0.0F) xs.push_back(v.position.x);
  }
  std::sort(xs.begin(), xs.end());
  // std::unique removes only neighbouring duplicates, so the sort above has to come first.
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  EXPECT_EQ(xs, (std::vector<float>{-50, -40, 40, 50}));
  // The centre piece (the fifth quad) spans the middle third of the sprite.
  const auto& centre = mesh.vertices()[16];
  // Vertex 16 is the first of the fifth quad, after 4 * 4 others, and is its bottom-left corner:
  // 10 of 30 units into the sprite, but 10 units in from the image's own edge at -50.
  EXPECT_NEAR(centre.uv.x, 1.0F / 3.0F, 1e-6F);
  EXPECT_NEAR(centre.uv.y, 1.0F / 3.0F, 1e-6F);
  EXPECT_EQ(centre.position.x, -40.0F);
  image.fillCenter() = false;
  EXPECT_EQ(image.BuildMesh().vertexCount(), 8 * 4);

  // Too narrow for both side borders: they shrink to 5 + 5 and the middle column goes.
  static_cast<engine::RectTransform&>(image.transform()).SetSizeDelta({10, 50});
  mesh = image.BuildMesh();
  // Two columns are left, still with three rows because the height of 50 has room for both
  // borders.
  EXPECT_EQ(mesh.vertexCount(), 6 * 4);
  // Borders cut to 5 units each meet in the middle, -5 + 5 = 0.
  EXPECT_TRUE(std::any_of(mesh.vertices().begin(), mesh.vertices().end(),
                          [](const engine::UiVertex& v) { return v.position.x == 0.0F; }));

  image.type() = engine::ImageType::kTiled;
  static_cast<engine::RectTransform&>(image.transform()).SetSizeDelta({90, 45});
  mesh = image.BuildMesh();
  ASSERT_EQ(mesh.vertexCount(), 4);
  // Repetition is done with texture coordinates above 1 on a single quad. 90 / 30 gives 3 tiles
  // across and 45 / 30 gives 1.5 up, read at the top-right vertex.
  EXPECT_EQ(mesh.vertices()[2].uv, (Vector2{3.0F, 1.5F}));
}

TEST_F(GraphicsTest, FilledImagesShowTheirFillAmount) {
  engine::Image& image = ImageOf({200, 100});
  image.type() = engine::ImageType::kFilled;
  image.fillMethod() = engine::FillMethod::kHorizontal;
  // A quarter of the 200 units is 50, so the fill covers -100 to -50.
  image.SetFillAmount(0.25F);
  Bounds b = BoundsOf(image.BuildMesh());
  EXPECT_EQ(b.min.x, -100.0F);
  EXPECT_EQ(b.max.x, -50.0F);
  // Origin 1 starts from the right edge, so the same 50 units now lie between 50 and 100.
  image.fillOrigin() = 1;
  b = BoundsOf(image.BuildMesh());
  EXPECT_EQ(b.min.x, 50.0F);
  EXPECT_EQ(b.max.x, 100.0F);
  image.fillMethod() = engine::FillMethod::kVertical;
  image.fillOrigin() = 0;
  // Too large an amount is clamped to 1, so the fill stops at the image's top edge, 50.
  image.SetFillAmount(1.5F);
  EXPECT_EQ(image.fillAmount(), 1.0F);
  EXPECT_EQ(BoundsOf(image.BuildMesh()).max.y, 50.0F);
  // An empty fill gives no geometry at all, not a quad of zero width.
  image.SetFillAmount(0.0F);
  EXPECT_EQ(image.BuildMesh().vertexCount(), 0);
}

TEST_F(GraphicsTest, RadialFillSweepsClockwiseFromItsOrigin) {
  engine::Image& image = ImageOf({100, 100});
  image.type() = engine::ImageType::kFilled;
  image.fillMethod() = engine::FillMethod::kRadial360;
  image.fillOrigin() = 2;  // top
  // A quarter turn clockwise from the top covers the top-right quadrant, 0 to 50 on both axes.
  image.SetFillAmount(0.25F);
  engine::UiMesh mesh = image.BuildMesh();
  EXPECT_EQ(mesh.triangleCount(), 2);  // split at the top-right corner
  Bounds b = BoundsOf(mesh);
  EXPECT_NEAR(b.min.x, 0.0F, 1e-4F);
  EXPECT_NEAR(b.min.y, 0.0F, 1e-4F);
  EXPECT_NEAR(b.max.x, 50.0F, 1e-4F);
  EXPECT_NEAR(b.max.y, 50.0F, 1e-4F);

  // The same quarter swept the other way covers the top-left quadrant.
  image.fillClockwise() = false;
  b = BoundsOf(image.BuildMesh());
  EXPECT_NEAR(b.min.x, -50.0F, 1e-4F);
  EXPECT_NEAR(b.max.x, 0.0F, 1e-4F);

  image.SetFillAmount(1.0F);
  mesh = image.BuildMesh();
  EXPECT_EQ(mesh.triangleCount(), 5);  // the top edge is cut in two by the start
  float area = 0.0F;
  const auto& v = mesh.vertices();
  const auto& idx = mesh.indices();
  for (std::size_t i = 0; i < idx.size(); i += 3) {
    const engine::Vector3 a = v[idx[i]].position;
    const engine::Vector3 p = v[idx[i + 1]].position;
    const engine::Vector3 c = v[idx[i + 2]].position;
    // Half the cross product of two edges is a triangle's area. The absolute value makes winding
    // irrelevant, and the sum must equal the full square, so a gap in the fan would show.
    area += std::fabs((p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y)) * 0.5F;
  }
  EXPECT_NEAR(area, 100.0F * 100.0F, 1e-2F);
}

TEST_F(GraphicsTest, CustomGraphicsBuildTheirOwnTriangles) {
  engine::RectTransform& rt = Rect("ramp", {0, 0}, {100, 20});
  auto& ramp = rt.gameObject().AddComponent<Gradient>();
  const engine::UiMesh mesh = ramp.BuildMesh();
  ASSERT_EQ(mesh.vertexCount(), 4);
  EXPECT_EQ(mesh.vertices()[0].color, Color::Red());
  EXPECT_EQ(mesh.vertices()[2].color, Color::Blue());
  EXPECT_EQ(mesh.vertices()[2].uv, (Vector2{1, 1}));
  EXPECT_EQ(mesh.indices(), (std::vector<std::uint32_t>{0, 1, 2, 2, 3, 0}));
  // Custom graphics are hit like any other.
  EXPECT_EQ(engine().Module<engine::EventSystem>().RaycastTop(At(49, 9)), &rt.gameObject());

  engine::UiMesh broken;
  // Index 0 is the single valid one here, so a triangle that uses index 1 has to be refused.
  broken.AddVertex({0, 0, 0}, Color::White(), {0, 0});
  EXPECT_THROW(broken.AddTriangle(0, 0, 1), std::out_of_range);
}

TEST_F(GraphicsTest, DrawOrderIsSortOrderThenHierarchy) {
  engine::RectTransform& panel = Rect("panel", {0, 0}, {100, 100});
  panel.gameObject().AddComponent<engine::Image>();
  Rect("icon", {0, 0}, {10, 10}, &panel).gameObject().AddComponent<engine::Image>();
  Rect("label", {0, 0}, {10, 10}).gameObject().AddComponent<engine::Text>();
  engine::GameObject& top = engine::GameObject::CreateWith<engine::RectTransform>("hud canvas");
  // Drawn after everything on the fixture's canvas because of its higher sort order.
  top.AddComponent<engine::Canvas>().sortOrder() = 5;
  Rect("speed", {0, 0}, {10, 10}, &top.transform()).gameObject().AddComponent<engine::Text>();
  // A disabled graphic is left out of the list altogether.
  Rect("hidden", {0, 0}, {10, 10}).gameObject().AddComponent<engine::Image>().SetEnabled(false);

  std::vector<std::string> names;
  for (engine::Graphic* g : engine().Module<engine::EventSystem>().GraphicsInDrawOrder()) {
    names.push_back(g->gameObject().name);
  }
  // A child comes straight after its parent, so the icon is drawn before the label, which is the
  // panel's later sibling.
  EXPECT_EQ(names, (std::vector<std::string>{"panel", "icon", "label", "speed"}));
}

TEST_F(GraphicsTest, CanvasGroupFadesWithATweenThatDiesWithTheGroup) {
  auto& group = Rect("popup", {0, 0}, {100, 100}).gameObject().AddComponent<engine::CanvasGroup>();
  // The tween has no owner, so it is the group, as its target, whose destruction must end it.
  engine::Tween fade = engine::Tweens::Fade(engine::TweenOwner::None(), group, 0.0F, 1.0F)
                           .Ease(engine::Ease::kLinear);
  Step(30);
  EXPECT_NEAR(group.alpha(), 0.5F, 1e-3F);
  engine::Destroy(group.gameObject());
  // Destruction takes effect at the end of a frame, so one step is needed before the handle is
  // checked.
  Step();
  EXPECT_FALSE(fade.IsActive());
}

}  // namespace
