#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <stdlib.h>

#include <filesystem>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/gl/PngFile.h"
#include "engine/gl/RenderTarget.h"
#include "engine/gl/UiRenderer.h"
#include "engine/gl/Window.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineFixture.h"

namespace {

// A custom graphic: one triangle over its rectangle, a colour per corner.
class Wedge : public engine::Graphic {
 protected:
  // Corners go bottom left, bottom right, top left, so the half of the rectangle towards the top
  // right stays empty. The colours blend between the corners, each being pure only at its own.
  void OnPopulateMesh(engine::UiMesh& mesh) override {
    const engine::UiRect r = rectTransform()->rect();
    const int a = mesh.AddVertex({r.x, r.y, 0.0F}, engine::Color::Red(), {});
    const int b = mesh.AddVertex({r.x + r.width, r.y, 0.0F}, engine::Color::Green(), {});
    const int c = mesh.AddVertex({r.x, r.y + r.height, 0.0F}, engine::Color::Blue(), {});
    mesh.AddTriangle(a, b, c);
  }
};

struct Rgba {
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 0;
};

// A hidden offscreen window (Mesa, no display needed) and the UI drawn into a render target
// cleared to black.
class UiRendererTest : public testing_support::EngineTest {
 protected:
  // The window comes first because the renderer and the target need its GL context. The canvas
  // object is made with a RectTransform and must exist before Rect is called without a parent.
  // Resize comes last and creates the target.
  void SetUp() override {
    engine::gl::WindowOptions options;
    options.hidden = true;
    options.videoDriver = "offscreen";
    std::string error;
    window = engine::gl::Window::Open(options, error);
    ASSERT_NE(window, nullptr) << error;
    ui = std::make_unique<engine::gl::UiRenderer>();
    ASSERT_TRUE(ui->Initialize(error)) << error;
    canvasObject = &engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvasObject->AddComponent<engine::Canvas>();
    Resize(1920, 1080);
  }
  // The target and the renderer are released before the window, while the GL context they were
  // made in still exists.
  void TearDown() override {
    target.reset();
    ui.reset();
    EngineTest::TearDown();
    window.reset();
  }

  // Screen and target change together: the layout follows the screen size while the picture has
  // the target's, and tests expect the two to match pixel for pixel. The first call creates the
  // target, later ones resize it.
  void Resize(int w, int h) {
    engine::Platform::screen().width = w;
    engine::Platform::screen().height = h;
    if (!target) {
      target = engine::gl::RenderTarget::Create(w, h);
    } else {
      target->Resize(w, h);
    }
  }
  void Draw() {
    // Step runs an engine frame first, so changes made since the last Draw are taken up. The clear
    // must come before Render; a pixel no element covers then reads as black, which the tests use
    // as proof that nothing was drawn there.
    Step();
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer());
    glClearColor(0.0F, 0.0F, 0.0F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ui->Render(target->framebuffer(), target->width(), target->height());
    pixels = target->ReadPixels();
  }
  // x, y in pixels from the bottom left, as the UI counts them.
  Rgba At(int x, int y) const {
    // The pixels are stored with the top row first, so y is turned over: at height 1080, y = 50 is
    // row 1029. Both coordinates must lie inside the target.
    const int row = target->height() - 1 - y;
    const std::size_t i =
        (static_cast<std::size_t>(row) * static_cast<std::size_t>(target->width()) +
         static_cast<std::size_t>(x)) *
        4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
  }

  engine::RectTransform& Rect(const std::string& name, engine::Vector2 anchor,
                              engine::Vector2 position, engine::Vector2 size,
                              engine::Transform* parent = nullptr) {
    engine::GameObject& go = engine::GameObject::CreateWith<engine::RectTransform>(
        name, parent != nullptr ? parent : &canvasObject->transform());
    auto& rt = static_cast<engine::RectTransform&>(go.transform());
    rt.SetAnchors(anchor, anchor);
    rt.SetPivot(anchor);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return rt;
  }
  engine::Text& Label(const std::string& name, engine::Vector2 position, engine::Vector2 size,
                      const std::string& words, int fontSize, engine::Color color,
                      engine::Transform* parent = nullptr) {
    auto& text =
        Rect(name, {0.0F, 0.0F}, position, size, parent).gameObject().AddComponent<engine::Text>();
    text.text() = words;
    text.fontSize() = fontSize;
    text.color() = color;
    return text;
  }
  engine::Image& Solid(const std::string& name, engine::Vector2 anchor, engine::Vector2 position,
                       engine::Vector2 size, engine::Color color) {
    auto& image = Rect(name, anchor, position, size).gameObject().AddComponent<engine::Image>();
    image.color() = color;
    return image;
  }

  std::unique_ptr<engine::gl::Window> window;
  std::unique_ptr<engine::gl::UiRenderer> ui;
  std::unique_ptr<engine::gl::RenderTarget> target;
  engine::GameObject* canvasObject = nullptr;
  std::vector<std::uint8_t> pixels;
};

TEST_F(UiRendererTest, AnchoredImageFollowsTheCornerAfterAResize) {
  // 200 × 100 reference pixels, 20 in from the top-right corner.
  Solid("Badge", {1.0F, 1.0F}, {-20.0F, -20.0F}, {200.0F, 100.0F}, engine::Color::Red());
  Draw();
  // The badge's centre: 20 of margin plus half of 200 is 120 from the right, and 20 plus half of
  // 100 is 70 from the top.
  EXPECT_EQ(At(1920 - 120, 1080 - 70).r, 255);
  EXPECT_EQ(At(1920 - 10, 1080 - 70).r, 0) << "the 20 px margin stays clear";
  EXPECT_EQ(At(960, 540).r, 0);

  // Half the reference size: the canvas scales by 0.5, the badge keeps its corner.
  Resize(960, 540);
  Draw();
  EXPECT_EQ(At(960 - 60, 540 - 35).r, 255);
  EXPECT_EQ(At(960 - 5, 540 - 35).r, 0);
  EXPECT_EQ(At(960 - 115, 540 - 35).r, 0) << "100 px wide at half scale";
  // A wider window than the reference ratio: still at the corner.
  Resize(1280, 400);
  Draw();
  // Taken from Canvas itself, so the check tests where the badge is put for that scale and not the
  // scale rule.
  const float scale = engine::Canvas::ScaleFor({1280, 400}, {1920, 1080}, 0.0F);
  EXPECT_EQ(At(1280 - static_cast<int>(120 * scale), 400 - static_cast<int>(70 * scale)).r, 255);
}

TEST_F(UiRendererTest, GroupsFadeAndSpritesStretchFillAndTile) {
  // A canvas group at half alpha over white gives mid grey.
  engine::Image& faded =
      Solid("Faded", {0.0F, 0.0F}, {0.0F, 0.0F}, {100.0F, 100.0F}, engine::Color::White());
  faded.gameObject().AddComponent<engine::CanvasGroup>().alpha() = 0.5F;

  // A 2 × 1 texture: left half green, right half blue.
  auto texture = std::make_shared<engine::Texture>("GreenBlue", 2, 1);
  texture->SetPixel(0, 0, engine::Color::Green());
  texture->SetPixel(1, 0, engine::Color::Blue());
  ui->RegisterTexture("GreenBlue", texture);
  auto sprite = [] { return engine::Sprite("GreenBlue", {2.0F, 1.0F}); };

  engine::Image& simple =
      Solid("Simple", {0.0F, 0.0F}, {200.0F, 0.0F}, {400.0F, 100.0F}, engine::Color::White());
  simple.sprite() = sprite();
  engine::Image& tiled =
      Solid("Tiled", {0.0F, 0.0F}, {700.0F, 0.0F}, {8.0F, 100.0F}, engine::Color::White());
  tiled.sprite() = sprite();
  tiled.type() = engine::ImageType::kTiled;  // four repeats of the 2 px sprite
  engine::Image& filled =
      Solid("Filled", {0.0F, 0.0F}, {800.0F, 0.0F}, {400.0F, 100.0F}, engine::Color::White());
  filled.sprite() = sprite();
  filled.type() = engine::ImageType::kFilled;
  filled.fillMethod() = engine::FillMethod::kHorizontal;
  // A quarter of 400 is 100, so the fill covers x = 800 to 900. The sprite is cut, not squeezed: x
  // = 850 is still an eighth of the way across it and so pure green.
  filled.SetFillAmount(0.25F);
  Draw();

  const Rgba grey = At(50, 50);
  EXPECT_NEAR(grey.r, 128, 2);
  // The two texels have their centres at a quarter and three quarters of the width, here x = 300
  // and x = 500. Outside these there is no neighbour to blend with, so 250 and 590 show pure
  // colours.
  EXPECT_EQ(At(250, 50).g, 255) << "left edge of the sprite, clamped";
  EXPECT_EQ(At(590, 50).b, 255) << "right edge, clamped";
  EXPECT_GT(At(700, 50).g, 200);
  // Eight pixels hold four repeats of two, so the last column is the blue half of the fourth
  // repeat.
  EXPECT_GT(At(707, 50).b, 200) << "tiles repeat the sprite";
  EXPECT_EQ(At(850, 50).g, 255);
  EXPECT_EQ(At(950, 50).g, 0) << "only a quarter is filled";
}

TEST_F(UiRendererTest, MasksScissorTheirChildrenAndRunTimeSpritesShowTheirOwnPixels) {
  // A 200 × 200 mask at the bottom left; its child is a 600 px wide red bar running out of it.
  engine::RectTransform& mask = Rect("Mask", {0.0F, 0.0F}, {0.0F, 0.0F}, {200.0F, 200.0F});
  mask.gameObject().AddComponent<engine::RectMask>();
  engine::RectTransform& bar = Rect("Bar", {0.0F, 0.0F}, {0.0F, 50.0F}, {600.0F, 100.0F}, &mask);
  bar.gameObject().AddComponent<engine::Image>().color() = engine::Color::Red();
  // A sprite made from pixels at run time (an avatar), nowhere registered by name.
  auto avatar = std::make_shared<engine::Texture>("", 1, 1);
  avatar->SetPixel(0, 0, engine::Color::Blue());
  engine::Image& picture =
      Solid("Avatar", {0.0F, 0.0F}, {1000.0F, 0.0F}, {100.0F, 100.0F}, engine::Color::White());
  picture.sprite() = engine::Sprite(std::shared_ptr<const engine::Texture>(avatar));
  Draw();

  EXPECT_EQ(At(100, 100).r, 255) << "inside the mask";
  // The bar itself runs to x = 600, so black here can only come from the mask, which ends at x =
  // 200.
  EXPECT_EQ(At(400, 100).r, 0) << "clipped away outside the mask";
  EXPECT_EQ(At(1050, 50).b, 255);
  EXPECT_EQ(At(1050, 50).r, 0) << "the texture's own pixels, not a flat white";

  // A mask moved off the bar's part clips all of it.
  mask.SetSizeDelta({0.0F, 0.0F});
  Draw();
  EXPECT_EQ(At(100, 100).r, 0) << "an empty mask shows nothing";
}

TEST_F(UiRendererTest, TextDrawsGlyphsInItsColourInsideItsRectangle) {
  engine::RectTransform& rt = Rect("Sign", {0.0F, 0.0F}, {100.0F, 100.0F}, {800.0F, 120.0F});
  auto& text = rt.gameObject().AddComponent<engine::Text>();
  text.text() = "Atenção: انتباه";
  text.fontSize() = 60;
  text.color() = engine::Color::Green();
  text.alignment() = engine::TextAnchor::kMiddleCenter;
  Draw();
  int inside = 0;
  int outside = 0;
  for (int y = 0; y < 1080; y += 2) {
    for (int x = 0; x < 1920; x += 2) {
      const Rgba p = At(x, y);
      // Skips the background and the faint edges of glyphs, so only clearly green pixels are
      // counted.
      if (p.g < 128) continue;
      EXPECT_EQ(p.r, 0);
      const bool in = x >= 100 && x < 900 && y >= 100 && y < 220;
      (in ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 200);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(ui->stats().drawCalls, 1);

  // A label that changes is drawn anew, centred again.
  text.text() = "i";
  Draw();
  // Counts what is left over, on either side of the middle: the rectangle spans x = 100 to 900, so
  // a centred "i" belongs near x = 500.
  int left = 0;
  int middle = 0;
  for (int y = 100; y < 220; ++y) {
    for (int x = 100; x < 900; ++x) {
      if (At(x, y).g < 128) continue;
      (x > 470 && x < 530 ? middle : left) += 1;
    }
  }
  EXPECT_GT(middle, 20);
  EXPECT_EQ(left, 0) << "nothing of the longer text is left";
}

TEST_F(UiRendererTest, CustomMeshesKeepTheirVertexColours) {
  Rect("Wedge", {0.0F, 0.0F}, {0.0F, 0.0F}, {300.0F, 300.0F}).gameObject().AddComponent<Wedge>();
  Draw();
  // Three pixels in from a corner of a 300 px triangle, the corner's own colour still weighs about
  // 0.98, or 250 of 255.
  EXPECT_GT(At(3, 3).r, 240);
  EXPECT_GT(At(294, 3).g, 240);
  EXPECT_GT(At(3, 294).b, 240);
  EXPECT_EQ(At(250, 250).r + At(250, 250).g + At(250, 250).b, 0) << "outside the triangle";
}

// A sprite whose name is a PNG asset: read from the content folder, drawn, and a missing one is
// one log line and a flat colour.
TEST_F(UiRendererTest, SpritesComeFromPngAssetsAndAMissingOneIsDrawnFlat) {
  const std::filesystem::path content = dataDir().path() / "content";
  std::filesystem::create_directories(content / "assets" / "Ui");
  // 4 × 4, the top half yellow and the bottom half cyan.
  std::vector<std::uint8_t> png(std::size_t{64}, 255);  // 4 × 4 RGBA
  // Pixels 0 to 7 are the two top rows and lose blue (byte 2), leaving yellow; pixels 8 to 15 lose
  // red (byte 0), leaving cyan. Alpha stays 255.
  for (std::size_t i = 0; i < 16; ++i)
    png[i * 4 + (i < 8 ? 2 : 0)] = 0;
  std::string error;
  ASSERT_TRUE(
      engine::gl::SavePng((content / "assets" / "Ui" / "Flag.png").string(), 4, 4, png, error))
      << error;
  // Set before the first Draw and removed after the second, so the sprites are looked up under the
  // test's own folder.
  setenv("CORVANTEL_CONTENT_DIR", content.string().c_str(), 1);
  engine::Image& flag =
      Solid("Flag", {0.0F, 0.0F}, {0.0F, 0.0F}, {200.0F, 200.0F}, engine::Color::White());
  flag.sprite() = engine::Sprite("Ui/Flag", {4.0F, 4.0F});
  engine::Image& lost =
      Solid("Lost", {0.0F, 0.0F}, {300.0F, 0.0F}, {100.0F, 100.0F}, engine::Color::Blue());
  lost.sprite() = engine::Sprite("Ui/NoSuchSprite", {4.0F, 4.0F});
  Draw();
  // The second frame asks for the missing sprite again; the log count below shows that it is still
  // reported once.
  Draw();
  unsetenv("CORVANTEL_CONTENT_DIR");
  const Rgba top = At(100, 180);
  const Rgba bottom = At(100, 20);
  EXPECT_EQ(top.r, 255);
  EXPECT_EQ(top.b, 0) << "the PNG's top rows are at the top";
  EXPECT_EQ(bottom.r, 0);
  EXPECT_EQ(bottom.b, 255);
  EXPECT_EQ(At(350, 50).b, 255) << "drawn in its colour without the sprite";
  EXPECT_EQ(log().Count("Sprite \"Ui/NoSuchSprite\" not found"), 1);
}

// The batched draw against the plain one (a draw call per quad, masks by scissor) on a canvas
// with everything that could go wrong: labels overlapping each other and panels, translucent
// panels and text, a mask cutting a label and a bar, right-to-left text, a sprite between
// labels, and a popup canvas over the lot. Same pixels, a handful of draw calls.
TEST_F(UiRendererTest, ABatchedCanvasDrawsTheSamePixelsAsOneDrawCallPerQuad) {
  Solid("Backdrop", {0.0F, 0.0F}, {40.0F, 40.0F}, {1400.0F, 900.0F},
        engine::Color{0.2F, 0.3F, 0.5F, 0.8F});
  for (int i = 0; i < 60; ++i) {
    const int column = i % 3;
    const int row = i / 3;
    const float x = 60.0F + static_cast<float>(column) * 380.0F;
    const float y = 60.0F + static_cast<float>(row) * 38.0F;  // 44 px labels overlap
    if (i % 4 == 0) {
      Solid("Row" + std::to_string(i), {0.0F, 0.0F}, {x, y}, {300.0F, 30.0F},
            engine::Color{0.9F, 0.5F, 0.1F, 0.6F});
    }
    Label("Label" + std::to_string(i), {x, y}, {420.0F, 60.0F},
          "Opção " + std::to_string(i) + ": Velocidade", 36 + column * 4,
          engine::Color{1.0F, 1.0F - static_cast<float>(i) / 80.0F, 0.8F, 0.9F});
  }
  const std::string arabic =
      engine::gl::TextRenderer::EncodeUtf8(engine::gl::TextRenderer::VisualLine(
          engine::gl::TextRenderer::DecodeUtf8("انتباه: حلبة الاختبار 1")));
  Label("Arabic", {1200.0F, 700.0F}, {600.0F, 80.0F}, arabic, 48, engine::Color::White())
      .alignment() = engine::TextAnchor::kMiddleRight;
  // The mask cuts a label and a bar across their middles.
  engine::RectTransform& mask = Rect("Mask", {0.0F, 0.0F}, {1450.0F, 300.0F}, {233.0F, 157.0F});
  mask.gameObject().AddComponent<engine::RectMask>();
  Label("Clipped", {-30.0F, 20.0F}, {500.0F, 80.0F}, "Cortado pela máscara", 50,
        engine::Color::Green(), &mask);
  Rect("ClippedBar", {0.0F, 0.0F}, {100.0F, 100.0F}, {400.0F, 30.0F}, &mask)
      .gameObject()
      .AddComponent<engine::Image>()
      .color() = engine::Color::Red();
  // A sprite between labels, which must keep its place in the order.
  auto texture = std::make_shared<engine::Texture>("Stripe", 2, 1);
  texture->SetPixel(0, 0, engine::Color::Blue());
  texture->SetPixel(1, 0, engine::Color{1.0F, 1.0F, 0.0F, 1.0F});
  ui->RegisterTexture("Stripe", texture);
  Solid("Sprite", {0.0F, 0.0F}, {100.0F, 150.0F}, {900.0F, 40.0F}, engine::Color::White())
      .sprite() = engine::Sprite("Stripe", {2.0F, 1.0F});
  Label("OverSprite", {120.0F, 140.0F}, {800.0F, 60.0F}, "Texto sobre a imagem", 40,
        engine::Color::Black());
  // A popup canvas drawn after the first: its panel covers labels, its own label is on top.
  engine::GameObject& popupCanvas =
      engine::GameObject::CreateWith<engine::RectTransform>("PopupCanvas");
  popupCanvas.AddComponent<engine::Canvas>().sortOrder() = 5;
  engine::GameObject& panel =
      engine::GameObject::CreateWith<engine::RectTransform>("Popup", &popupCanvas.transform());
  auto& panelRt = static_cast<engine::RectTransform&>(panel.transform());
  panelRt.SetAnchors({0.0F, 0.0F}, {0.0F, 0.0F});
  panelRt.SetPivot({0.0F, 0.0F});
  panelRt.SetSizeDelta({700.0F, 300.0F});
  panelRt.SetAnchoredPosition({300.0F, 400.0F});
  panel.AddComponent<engine::Image>().color() = engine::Color{0.1F, 0.1F, 0.1F, 0.95F};
  Label("PopupText", {20.0F, 100.0F}, {660.0F, 100.0F}, "Deseja sair? Sim / Não", 44,
        engine::Color::White(), &panelRt);

  Draw();
  const std::vector<std::uint8_t> batched = pixels;
  const engine::gl::UiRenderer::Stats stats = ui->stats();
  ui->SetBatching(false);
  Draw();
  const int plainCalls = ui->stats().drawCalls;
  int differ = 0;
  for (std::size_t i = 0; i < pixels.size(); ++i)
    differ += pixels[i] != batched[i] ? 1 : 0;
  EXPECT_EQ(differ, 0);
  EXPECT_GT(stats.glyphs, 1000);
  EXPECT_EQ(stats.atlasPages, 1);
  // Panels and text before the mask, the masked label and bar (one scissor), the sprite, and
  // everything after it, the popup included.
  EXPECT_EQ(stats.drawCalls, 4);
  EXPECT_GT(plainCalls, stats.glyphs) << "the plain draw is one call a quad";
  // The scene is really there: the popup over the labels, the mask's cut.
  EXPECT_GT(At(1450 + 100, 300 + 115).r, 200) << "the bar inside the mask";
  EXPECT_LT(At(1450 + 300, 300 + 115).r, 200) << "and cut at the mask's edge";
}

// A text whose glyphs' page another text took over lays itself out anew, even when both are on
// screen in that frame, and one that lost glyphs to a full atlas gets them when there is room.
TEST_F(UiRendererTest, TextComesBackRightAfterTheAtlasClearedItsPage) {
  // Two 128 px pages: one holds one of these texts.
  ui = std::make_unique<engine::gl::UiRenderer>(128, 2);
  std::string error;
  ASSERT_TRUE(ui->Initialize(error)) << error;
  // Drawn in this order: the newcomer first, so it takes the page before the old text asks.
  engine::Text& newcomer =
      Label("Newcomer", {100.0F, 400.0F}, {900.0F, 120.0F}, "KLNOP", 60, engine::Color::White());
  Label("Old", {100.0F, 100.0F}, {900.0F, 120.0F}, "ABCDE", 60, engine::Color::White());
  engine::Text& other =
      Label("Other", {100.0F, 700.0F}, {900.0F, 120.0F}, "FGHJR", 60, engine::Color::White());
  newcomer.gameObject().SetActive(false);
  other.gameObject().SetActive(false);
  Draw();
  const std::vector<std::uint8_t> alone = pixels;
  other.gameObject().SetActive(true);
  Draw();
  EXPECT_EQ(ui->stats().atlasPages, 2);
  EXPECT_EQ(ui->atlas().generation(), 0U);
  // The newcomer needs a page: the old text's, not yet drawn from in this frame.
  other.gameObject().SetActive(false);
  newcomer.gameObject().SetActive(true);
  Draw();
  EXPECT_GT(ui->atlas().generation(), 0U);
  newcomer.gameObject().SetActive(false);
  Draw();
  Draw();
  EXPECT_TRUE(pixels == alone) << "the old text's own glyphs, not what took their place";
}

}  // namespace
