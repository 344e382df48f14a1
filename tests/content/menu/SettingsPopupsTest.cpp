/*
 * Works the options' sound, window and key pages and the pad navigation in the real menu, without
 * a visible window or real devices. Button clicks change a setting, and the tests then compare the
 * label, the live engine value and the stored preference, which have to agree. Keys and pad
 * buttons come from a scripted backend: a tap is queued and takes effect with the next Step, so
 * nearly every tap is followed by one. The settings live in static objects that outlast a test,
 * which is why they are put back both before and after it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/BuildList.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/DisplaySettings.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefs.h"
#include "engine/gl/DesktopModule.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/input/KeyBindings.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/flow/GameOptions.h"
#include "game/flow/GameSettings.h"
#include "game/social/UserLogin.h"
#include "game/ui/KeyBindingsPanel.h"
#include "game/ui/PadNavigator.h"
#include "game/ui/RandomMusicMenu.h"
#include "services/DesktopAdOverlay.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::DriveAction;
using engine::KeyCode;
using Volume = game::GameSettings::Volume;

// The options' sound/window and key pages in the real menu, drawn offscreen, worked by the
// keyboard, the mouse's clicks and a scripted pad. Set CORVANTEL_MENU_PNG_DIR to keep the
// pictures.
class SettingsPopupsTest : public testing_support::EngineTest {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  // The settings are reset before the window and the menu come up, so both start from the defaults
  // that the first expectations name.
  void SetUp() override {
    ResetSettings();
    engine::gl::WindowOptions options;
    options.videoDriver = "offscreen";
    options.hidden = true;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    desktop = &engine().Module<engine::gl::DesktopModule>();
    std::string error;
    // TearDown still runs after this skip and puts the static settings back.
    if (!desktop->Open(options, error)) GTEST_SKIP() << "no offscreen GL: " << error;
    desktop->renderEnabled() = false;  // software GL: draw only the frames looked at
    // Keys and the pad come from the script; the window still draws.
    engine().Module<engine::InputModule>().SetBackend(
        std::make_unique<engine::ScriptedInputBackend>());
    content::RegisterBuildList();
    engine().LoadFirstScene("Menu");
    StepSeconds(2.0);  // past the opening shot
  }
  void TearDown() override {
    EngineTest::TearDown();
    ResetSettings();
  }
  // Clearing the preferences is not enough: the display settings, key bindings and frame rate are
  // separate live values that would keep what the last test gave them.
  static void ResetSettings() {
    game::Save::ResetForTests();
    game::Files::ResetForTests();
    engine::Prefs::ResetForTests();
    game::UserLogin::data.reset();
    engine::DisplaySettings::Current() = engine::DisplaySettings{};
    engine::KeyBindings::Current() = engine::KeyBindings::Defaults();
    game::GameOptions::targetFrameRate() = 0;
  }

  static engine::GameObject* Find(const std::string& name) { return engine::FindGameObject(name); }
  // Clicks happen back to back with no step between, so a value has to change with the click
  // itself. Here the object's name alone is used, without a path.
  static void Press(const std::string& name, int times = 1) {
    engine::GameObject* object = Find(name);
    ASSERT_NE(object, nullptr) << name;
    for (int i = 0; i < times; ++i)
      object->GetComponent<engine::Button>()->Click();
  }
  // Reads the object's own text, or else that of its "Label" child, as buttons have. A missing
  // object gives a marker instead of a crash, so the comparison fails and prints which name was
  // not found.
  static std::string TextOf(const std::string& name) {
    engine::GameObject* object = Find(name);
    if (object == nullptr) return "<" + name + " not shown>";
    if (auto* text = object->GetComponent<engine::Text>()) return text->text();
    engine::Transform* label = object->transform().Find("Label");
    return label != nullptr ? label->gameObject().GetComponent<engine::Text>()->text() : "";
  }
  void OpenOptions() {
    Press("Options");
    StepSeconds(0.5);
  }
  // One frame is rendered and kept in `pixels`. Ads are closed beforehand because they could cover
  // the part being looked at.
  void Draw(const std::string& picture) {
    for (int i = 0; i < 4; ++i) {
      auto* ad = engine::FindObjectOfType<services::DesktopAdOverlay>();
      if (ad == nullptr) break;
      ad->Close();
      StepSeconds(0.5);
    }
    desktop->renderEnabled() = true;
    Step();
    desktop->renderEnabled() = false;
    pixels = desktop->ReadPixels(width, height);
    if (const char* dir = std::getenv("CORVANTEL_MENU_PNG_DIR")) {
      std::string error;
      EXPECT_TRUE(desktop->SaveScreenshot(std::string(dir) + "/" + picture, error)) << error;
    }
  }
  // Turns an upward y into a row from the top: with a height of 720, yUp 0 is row 719. There is no
  // clamping, so the point must lie inside the frame and Draw must have run.
  std::array<int, 3> PixelAt(int x, int yUp) const {
    const int y = height - 1 - yUp;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }

  // Valid only once SetUp has installed the scripted backend.
  engine::ScriptedInputBackend& script() { return engine::Input::Script(); }

  engine::gl::DesktopModule* desktop = nullptr;
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;
};

TEST_F(SettingsPopupsTest, TheSoundAndWindowPageStoresEveryChoiceAndItIsInEffectAtOnce) {
  OpenOptions();
  Press("Settings");
  StepSeconds(0.5);
  EXPECT_EQ(TextOf("MasterVolume"), "Volume geral: 100 %") << "the defaults are today's";
  EXPECT_EQ(TextOf("WindowMode"), "Modo: janela");
  EXPECT_EQ(TextOf("Resolution"), "Resolução: 1280 × 720");
  EXPECT_EQ(TextOf("Vsync"), "Vsync: ligado");
  EXPECT_EQ(TextOf("FrameCap"), "Limite: o da tela");

  engine::AudioModule& audio = engine().Module<engine::AudioModule>();
  // One click is ten percent, so three take the master volume from 100 to 70.
  Press("MasterDown", 3);
  Press("MusicDown", 12);  // past silence: stays at 0
  Press("EffectsUp");      // past full: stays at 100
  Step();
  EXPECT_EQ(TextOf("MasterVolume"), "Volume geral: 70 %");
  EXPECT_EQ(TextOf("MusicVolume"), "Música: 0 %");
  EXPECT_EQ(TextOf("EffectsVolume"), "Efeitos: 100 %");
  EXPECT_FLOAT_EQ(audio.listenerVolume(), 0.7F);
  EXPECT_EQ(audio.groupVolume(engine::AudioGroup::kMusic), 0.0F);
  auto& backend = dynamic_cast<engine::NullAudioBackend&>(audio.backend());
  EXPECT_FLOAT_EQ(backend.masterVolume(), 0.7F);
  auto* music = engine::FindObjectOfType<game::RandomMusicMenu>();
  ASSERT_NE(music, nullptr);
  ASSERT_TRUE(music->source->isPlaying());
  EXPECT_EQ(backend.settings(music->source->voice()).volume, 0.0F) << "the music is silent";
  // Eight clicks from silence give 80 %. Had the surplus downward clicks been counted below zero,
  // the result would be lower, so this also proves the limit.
  Press("MusicUp", 8);
  Step();
  // The source plays at 0.6 with the music at full, so 80 % gives 0.48. The master's 0.7 is not
  // part of it, as the backend holds that separately.
  EXPECT_FLOAT_EQ(backend.settings(music->source->voice()).volume, 0.6F * 0.8F);

  // Kept from before the clicks, since only a rise in the revision shows that the change was
  // announced; the hidden window itself does not change size.
  const std::uint64_t revision = engine::DisplaySettings::revision();
  Press("WindowMode");
  Press("Resolution");
  Press("FrameCap");
  Step();
  EXPECT_EQ(TextOf("WindowMode"), "Modo: sem bordas");
  EXPECT_EQ(TextOf("Resolution"), "Resolução: 1366 × 768");
  EXPECT_EQ(TextOf("FrameCap"), "Limite: 30 qps");
  EXPECT_EQ(engine::DisplaySettings::Current().mode, engine::WindowMode::kBorderless);
  EXPECT_GT(engine::DisplaySettings::revision(), revision) << "the window was asked";
  EXPECT_EQ(desktop->window()->drawableWidth(), kWidth) << "a hidden window keeps its size";
  EXPECT_EQ(game::GameOptions::targetFrameRate(), 30);
  // The argument says that vsync is on; a cap of 30 must still limit the loop.
  EXPECT_EQ(game::GameSettings::LoopFrameCap(true), 30.0) << "a cap holds with vsync on";
  Press("Vsync");
  EXPECT_FALSE(engine::DisplaySettings::Current().vsync);
  Press("WindowMode");
  // With the earlier single press this makes six, which goes once round the list back to 1280 ×
  // 720. The frame cap is likewise pressed 1 + 5 times and returns to no cap, and the second Vsync
  // press turns it on again.
  Press("Resolution", 5);  // round the list, back to the first
  Press("Vsync");
  Press("FrameCap", 5);
  Step();
  Draw("settings.png");

  // Through the file: a later start finds them all.
  ASSERT_TRUE(engine::Prefs::Save());
  // Drops the values held in memory after the save, so the reads below have to come from the file.
  engine::Prefs::ResetForTests();
  EXPECT_FLOAT_EQ(game::GameSettings::GetVolume(Volume::kMaster), 0.7F);
  EXPECT_FLOAT_EQ(game::GameSettings::GetVolume(Volume::kMusic), 0.8F);
  const engine::DisplaySettings stored = game::GameSettings::Display();
  // Two presses in all have taken the mode from windowed over borderless to fullscreen.
  EXPECT_EQ(stored.mode, engine::WindowMode::kFullscreen);
  EXPECT_EQ(stored.width, 1280);
  EXPECT_EQ(stored.frameCap, 0);
  EXPECT_TRUE(stored.vsync);
}

TEST_F(SettingsPopupsTest, TheKeysPageBindsTheNextKeyRefusesOneInUseAndRoundTripsThroughPrefs) {
  OpenOptions();
  Press("Keys");
  StepSeconds(0.5);
  EXPECT_EQ(TextOf("throttleKey1"), "W");
  EXPECT_EQ(TextOf("throttleKey2"), "↑");
  EXPECT_EQ(TextOf("handbrakeKey2"), "—");

  Press("throttleKey1");
  // This step lets the panel start waiting before the key is tapped.
  Step();
  EXPECT_EQ(TextOf("throttleKey1"), "…");
  script().TapKey(KeyCode::kI);
  Step();
  EXPECT_EQ(TextOf("throttleKey1"), "I");
  EXPECT_EQ(engine::KeyBindings::Current().Get(DriveAction::kThrottle, 0), KeyCode::kI);
  // Only the first key changed: the stored text still carries Up as the second one.
  EXPECT_NE(engine::Prefs::GetString("key_bindings").find("throttle=I,Up"), std::string::npos);

  // Brake on I: I drives forward now, so the panel says so and keeps waiting.
  Press("brakeKey1");
  Step();
  script().TapKey(KeyCode::kI);
  Step();
  auto* panel = engine::FindObjectOfType<game::KeyBindingsPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(TextOf("Message"), "I já está em uso: Acelerar");
  EXPECT_EQ(panel->message->color(), panel->refusedColor);
  EXPECT_TRUE(panel->capturing());
  EXPECT_EQ(engine::KeyBindings::Current().Get(DriveAction::kBrake, 0), KeyCode::kS);
  EXPECT_EQ(TextOf("brakeKey1"), "…");
  Draw("key-bindings.png");
  // Escape ends the wait without binding anything, so brake shows its old key again.
  script().TapKey(KeyCode::kEscape);
  Step();
  EXPECT_FALSE(panel->capturing());
  EXPECT_EQ(TextOf("brakeKey1"), "S");

  // A second key cleared with Delete.
  Press("steer_leftKey2");
  Step();
  script().TapKey(KeyCode::kDelete);
  Step();
  EXPECT_EQ(engine::KeyBindings::Current().Get(DriveAction::kSteerLeft, 1), KeyCode::kNone);

  // Through the file and back into the game's bindings at the next start.
  ASSERT_TRUE(engine::Prefs::Save());
  engine::Prefs::ResetForTests();
  engine::KeyBindings::Current() = engine::KeyBindings::Defaults();
  game::GameSettings::ApplyStored();
  EXPECT_EQ(engine::KeyBindings::Current().Get(DriveAction::kThrottle, 0), KeyCode::kI);
  EXPECT_EQ(engine::KeyBindings::Current().Get(DriveAction::kSteerLeft, 1), KeyCode::kNone);

  Press("Defaults");
  Step();
  EXPECT_EQ(engine::KeyBindings::Current(), engine::KeyBindings::Defaults());
  EXPECT_EQ(TextOf("throttleKey1"), "W");
  // The defaults are stored as no entry at all, not as a written copy of them.
  EXPECT_FALSE(engine::Prefs::HasKey("key_bindings"));
}

TEST_F(SettingsPopupsTest, AStoredBindingTextThatCannotBeReadGivesTheDefaultKeys) {
  // W appears under both throttle and brake, which makes the whole text unusable; no part of it
  // may be applied.
  engine::Prefs::SetString("key_bindings", "throttle=W,Up;brake=W,Down");
  // Moves the map key off its default first. Without this the bindings would already equal the
  // defaults, and the test would pass even if ApplyStored did nothing.
  engine::KeyBindings::Current().Bind(DriveAction::kMap, 0, KeyCode::kN);
  game::GameSettings::ApplyStored();
  EXPECT_EQ(engine::KeyBindings::Current(), engine::KeyBindings::Defaults());
}

TEST_F(SettingsPopupsTest, TheDpadMovesAVisibleFocusAAndBClickAndBack) {
  auto* navigator = engine::FindObjectOfType<game::PadNavigator>();
  ASSERT_NE(navigator, nullptr);
  script().ConnectPad();
  Step();
  // Sets a known starting point, since the expected neighbours depend on where the focus begins.
  navigator->Focus(Find("Play")->GetComponent<engine::Button>());
  script().TapPadButton(engine::PadButton::kDpadDown);
  Step();
  ASSERT_NE(navigator->focused(), nullptr);
  EXPECT_EQ(navigator->focused()->gameObject().name, "Options") << "straight below Dirigir";
  EXPECT_TRUE(navigator->frameShown());
  Draw("menu-pad-focus.png");
  // The frame sits round the button: its bottom bar, just under the button, is yellow (the
  // canvas is 2/3 of its 1920 × 1080 layout here).
  const auto& rect = static_cast<const engine::RectTransform&>(navigator->focused()->transform());
  const std::array<engine::Vector3, 4> c = rect.worldCorners();
  // Samples the middle of the button's width, one frame padding below its bottom edge. The padding
  // is in layout units and shrinks with the canvas: 1280 / 1920 = 2/3, so a padding of 6 would be
  // 4 pixels.
  const std::array<int, 3> bar =
      PixelAt(static_cast<int>((c[0].x + c[2].x) / 2.0F),
              static_cast<int>(c[0].y - navigator->framePadding * 2.0F / 3.0F));
  // Strong red and green with little blue is yellow; the limits leave room for blending at the
  // edges.
  EXPECT_GT(bar[0], 200);
  EXPECT_GT(bar[1], 160);
  EXPECT_LT(bar[2], 120);

  script().TapPadButton(engine::PadButton::kDpadUp);
  Step();
  EXPECT_EQ(navigator->focused()->gameObject().name, "Play");
  script().TapPadButton(engine::PadButton::kDpadDown);
  Step();
  script().TapPadButton(engine::PadButton::kA);
  Step();
  StepSeconds(0.5);
  ASSERT_TRUE(Find("OptionsPanel")->activeSelf()) << "A clicked Opções";
  // The home's buttons are gone from under the focus; the d-pad takes up one of the options.
  script().TapPadButton(engine::PadButton::kDpadDown);
  Step();
  ASSERT_NE(navigator->focused(), nullptr);
  // Any control in the options will do, so a rearranged panel does not break this.
  EXPECT_TRUE(navigator->focused()->transform().IsChildOf(Find("OptionsPanel")->transform()));
  script().TapPadButton(engine::PadButton::kB);
  Step();
  StepSeconds(0.5);
  EXPECT_NE(Find("Home"), nullptr) << "B went back";

  // A key press hands the focus back to the keyboard: the frame goes.
  script().TapKey(KeyCode::kW);
  Step();
  EXPECT_FALSE(navigator->frameShown());
}

// The test drive's key help while the pad is in use, drawn.
TEST_F(SettingsPopupsTest, TheDrivesKeyHelpShowsThePadsButtonsWhileThePadIsInUse) {
  // Replaces the menu that SetUp loaded with the test drive scene.
  engine().LoadFirstScene("TestDrive");
  Step(10);
  // Checked before the pad is connected, to show that the help really changes and was not the
  // pad's from the start.
  EXPECT_EQ(TextOf("Keys"), "WASD / setas: dirigir   Espaço: freio de mão");
  script().ConnectPad();
  // The pad is both connected and pressed, so it counts as the device in use when the help text is
  // read.
  script().TapPadButton(engine::PadButton::kA);
  Step(2);
  EXPECT_EQ(TextOf("Keys"), "LS: dirigir   RT/LT: acelerar/frear   A: freio de mão");
  EXPECT_EQ(TextOf("Keys3"), "Start: pausa   RS: olhar ao redor");
  Draw("testdrive-pad-help.png");
}

}  // namespace
