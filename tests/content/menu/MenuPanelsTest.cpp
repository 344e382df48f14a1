/*
 * Drives the home menu, offscreen and unattended, and checks what a player would see. Fixtures
 * start the engine with its stored state cleared, load the menu, press buttons by object path and
 * step simulated time; Draw then renders one frame into a pixel buffer that the visibility checks
 * sample. Pixel checks therefore need a Draw after the last change they look at. The room tests
 * put addresses into the environment before the menu loads, then follow a chosen room into the
 * drive, first against a canned list and then against a real server process. An error sink gathers
 * log lines, so some tests also fail on an error that shows nothing on screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "content/BuildList.h"
#include "content/city/CityLayout.h"
#include "content/menu/SpawnChoices.h"
#include "content/scenes/CityScene.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/gl/DesktopModule.h"
#include "engine/net/WebSocketClient.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/flow/SceneProps.h"
#include "game/gameplay/DayCycle.h"
#include "game/i18n/LanguageTestPanel.h"
#include "game/i18n/Languages.h"
#include "game/net/BytePacket.h"
#include "game/net/ClientServer.h"
#include "game/net/RoomEntry.h"
#include "game/social/UserLogin.h"
#include "services/DesktopAdOverlay.h"
#include "tests/server/RoomServerProcess.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/LocalHttpServer.h"

namespace {

TEST(SpawnChoicesTest, EveryChoiceIsAnOwnSpawnPointOfTheCity) {
  struct Case {
    const char* city;
    int blocks;
  };
  // Two city sizes, because the choices are derived from the generated layout: what holds for 16
  // blocks must also hold for a layout of 2, where there are fewer places to pick from.
  for (const Case c : {Case{"the game's city", 16}, Case{"a city of four blocks", 2}}) {
    SCOPED_TRACE(c.city);
    content::CityLayout::Settings settings;
    settings.blocks = c.blocks;
    const content::CityLayout city = content::CityLayout::Generate(content::kCitySeed, settings);
    const std::vector<content::SpawnChoice> choices = content::SpawnChoices(city);
    // The later tests press Place2, so three choices is the least the menu can offer. The assert
    // also protects front() below from an empty list.
    ASSERT_GE(choices.size(), 3U);
    EXPECT_EQ(choices.front().name, "Centro");
    EXPECT_EQ(choices.front().index, 0);
    // Sets drop duplicates: if two of five choices shared an index, the set would hold 4 entries
    // against 5 choices and the size comparison would fail.
    std::set<int> indices;
    std::set<std::string> names;
    for (const content::SpawnChoice& choice : choices) {
      EXPECT_GE(choice.index, 0);
      EXPECT_LT(choice.index, static_cast<int>(city.spawnPoints.size()));
      indices.insert(choice.index);
      names.insert(choice.name);
    }
    EXPECT_EQ(indices.size(), choices.size()) << "two buttons for one place";
    EXPECT_EQ(names.size(), choices.size());
  }
  // A default layout has no generated spawn points, and the answer must be an empty list rather
  // than a choice pointing at nothing.
  EXPECT_TRUE(content::SpawnChoices(content::CityLayout{}).empty());
}

// The error lines logged while a test runs (the log may write from any thread).
class ErrorCounter : public engine::LogSink {
 public:
  // Keeps errors and exceptions and lets warnings and plain messages pass. The lock is taken only
  // for lines that are kept.
  void Write(const engine::LogEntry& entry) override {
    if (entry.level == engine::LogLevel::kError || entry.level == engine::LogLevel::kException) {
      const std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(entry.text);
    }
  }
  // The first error line, or "" when none was logged.
  std::string First() {
    // Returns a copy made under the lock, so the caller's string stays valid while other threads
    // go on adding lines.
    const std::lock_guard<std::mutex> lock(mutex_);
    return lines_.empty() ? std::string() : lines_.front();
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// The real menu scene drawn offscreen at the window's size; its panels opened with the buttons
// a player presses. Set CORVANTEL_MENU_PNG_DIR to keep the pictures.
class MenuPanelsTest : public testing_support::EngineTest {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 720;

  // The static state is cleared first because the menu scene reads it as it loads. The error sink
  // goes in before the window opens, so errors from opening and loading count as well. The two
  // seconds at the end are engine time, not waiting.
  void SetUp() override {
    game::Save::ResetForTests();
    game::Files::ResetForTests();
    engine::Prefs::ResetForTests();
    game::UserLogin::data.reset();
    game::SceneProps::spawnPoint = 0;
    errors = std::make_shared<ErrorCounter>();
    engine::Log::AddSink(errors);
    engine::gl::WindowOptions options;
    options.videoDriver = "offscreen";
    options.hidden = true;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    desktop = &engine().Module<engine::gl::DesktopModule>();
    std::string error;
    // Skipping in SetUp means the test body does not run, but TearDown still does, so the sink
    // added above is removed in that case too.
    if (!desktop->Open(options, error)) GTEST_SKIP() << "no offscreen GL: " << error;
    desktop->renderEnabled() = false;  // software GL: draw only the frames looked at
    content::RegisterBuildList();
    engine().LoadFirstScene("Menu");
    StepSeconds(2.0);  // past the opening shot
  }
  // The base fixture goes down first, while the sink is still attached. Only then are the static
  // values cleared, so that nothing the engine writes on its way out reaches the next test in this
  // process.
  void TearDown() override {
    EngineTest::TearDown();
    engine::Log::RemoveSink(errors);
    game::Files::ResetForTests();
    game::Save::ResetForTests();
    engine::Prefs::ResetForTests();
    game::UserLogin::data.reset();
    game::SceneProps::spawnPoint = 0;
  }

  // An object by name, or by "Root/Child/..." path.
  static engine::GameObject* Find(const std::string& path) {
    // "Home/Account/ProfileButton" is split at the first slash: "Home" is looked up among the
    // scene's objects and "Account/ProfileButton" below its transform. Without a slash, substr(0,
    // npos) is the whole name and the second lookup is skipped. The result is null when either
    // part is missing.
    const std::size_t slash = path.find('/');
    engine::GameObject* object = engine::FindGameObject(path.substr(0, slash));
    if (object != nullptr && slash != std::string::npos) {
      engine::Transform* child = object->transform().Find(path.substr(slash + 1));
      object = child != nullptr ? &child->gameObject() : nullptr;
    }
    return object;
  }
  // Calls Click on the component instead of sending a pointer event, so the active check says
  // nothing about a button being covered; ExpectButtonOnScreen looks at that. A failed assert
  // leaves only this helper, and the calling test goes on with the failure recorded.
  static void Press(const std::string& path) {
    engine::GameObject* object = Find(path);
    ASSERT_NE(object, nullptr) << path;
    ASSERT_TRUE(object->activeInHierarchy()) << path << " is not on screen";
    object->GetComponent<engine::Button>()->Click();
  }
  // Leaves the frame in `pixels` for PixelAt and the checks built on it. Closing ads can advance
  // the engine by up to four times half a second, so a test must not count on exact engine time
  // across a Draw.
  void Draw(const std::string& picture) {
    // The stand-in ads load after a delay in real time, so whether one has come up over the
    // panel by now depends on the machine's speed: close it, as a player would.
    for (int i = 0; i < 4; ++i) {
      auto* ad = engine::FindObjectOfType<services::DesktopAdOverlay>();
      if (ad == nullptr) break;
      ad->Close();
      StepSeconds(0.5);
    }
    // Rendering is on for exactly one step, and the pixels are read straight after it, before
    // another step can change the scene.
    desktop->renderEnabled() = true;
    Step();
    desktop->renderEnabled() = false;
    pixels = desktop->ReadPixels(width, height);
    // The layout checks compare against this size, so a frame of another width stops here instead
    // of giving misleading colour failures.
    ASSERT_EQ(width, kWidth);
    if (const char* dir = std::getenv("CORVANTEL_MENU_PNG_DIR")) {
      std::string error;
      EXPECT_TRUE(desktop->SaveScreenshot(std::string(dir) + "/" + picture, error)) << error;
    }
  }
  // Takes layout coordinates, with y counted upwards, while the buffer's rows run from the top. In
  // a 1280 × 720 frame, (3, 0) is row 719, so i = (719 × 1280 + 3) × 4 = 3681292. Points outside
  // are clamped to the nearest edge pixel. Draw must have run before, since an empty frame has no
  // valid range to clamp to.
  std::array<int, 3> PixelAt(int x, int yUp) const {
    const int y = height - 1 - std::clamp(yUp, 0, height - 1);
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(std::clamp(x, 0, width - 1))) *
                          4;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  // The frame is a picture, not one flat colour.
  void ExpectNotBlank() const {
    // Samples one pixel in 97 and counts distinct colours. The stride is a multiple of four bytes,
    // so each sample starts on a red byte, and since 1280 = 13 × 97 + 19, the sampled columns
    // shift from row to row instead of forming stripes. Alpha is left out of the packed value.
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += std::size_t{4} * 97) {
      colours.insert(static_cast<std::uint32_t>(pixels[i]) << 16 |
                     static_cast<std::uint32_t>(pixels[i + 1]) << 8 | pixels[i + 2]);
    }
    EXPECT_GT(colours.size(), 20U);
  }
  // The button `path` is drawn where its layout puts it, in its own colour, with a readable
  // (light) label inside, and nothing covers it.
  void ExpectButtonOnScreen(const std::string& path) const {
    SCOPED_TRACE(path);
    engine::GameObject* object = Find(path);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->activeInHierarchy());
    const auto& rect = static_cast<const engine::RectTransform&>(object->transform());
    const std::array<engine::Vector3, 4> corners = rect.worldCorners();
    // Corner 0 is the bottom left and corner 2 the top right. They are used directly as pixel
    // positions, which the bounds checks below rely on as well.
    const int x0 = static_cast<int>(corners[0].x);
    const int y0 = static_cast<int>(corners[0].y);
    const int x1 = static_cast<int>(corners[2].x);
    const int y1 = static_cast<int>(corners[2].y);
    EXPECT_GE(x0, 0);
    EXPECT_GE(y0, 0);
    EXPECT_LE(x1, width);
    EXPECT_LE(y1, height);
    const engine::Color face = object->GetComponent<engine::Image>()->color();
    // Colour channels run from 0 to 1 and are scaled to bytes, cutting off the fraction: 0.5
    // becomes 127.
    const std::array<int, 3> want = {static_cast<int>(face.r * 255.0F),
                                     static_cast<int>(face.g * 255.0F),
                                     static_cast<int>(face.b * 255.0F)};
    // The inner edge of the button, clear of its label: the face colour.
    const std::array<int, 3> edge = PixelAt(x0 + 3, (y0 + y1) / 2);
    // The tolerance of 40 allows for blending and rounding: a wanted channel of 127 accepts 87 to
    // 167. Another panel drawn over the button would normally fall outside it in at least one
    // channel.
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(edge[c], want[c], 40) << "channel " << c;
    // Counts near-white pixels inside a two-pixel margin. The three channels must each pass 200,
    // so a strong yellow such as 255, 220, 0 does not count as label text.
    int light = 0;
    for (int y = y0 + 2; y < y1 - 2; ++y) {
      for (int x = x0 + 2; x < x1 - 2; ++x) {
        const std::array<int, 3> p = PixelAt(x, y);
        if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++light;
      }
    }
    EXPECT_GT(light, 20) << "no label drawn on the button";
  }

  // Points at the module owned by the engine; it is set in SetUp and is not to be deleted here.
  engine::gl::DesktopModule* desktop = nullptr;
  // Shared with the log, which holds the sink between AddSink and RemoveSink; the test keeps its
  // own reference to read the lines.
  std::shared_ptr<ErrorCounter> errors;
  // The last drawn frame, four bytes a pixel with the top row first. It stays as it was until the
  // next Draw, however far the scene has moved on.
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;
};

TEST_F(MenuPanelsTest, EveryPanelOfTheHomeOpensOnScreenWithoutAnError) {
  Draw("menu.png");
  ExpectNotBlank();
  for (const char* button : {"Play", "StoreButton", "GarageButton", "PaintShop", "Options",
                             "RedeemCodeButton", "RewardedCoins", "Account/ProfileButton"}) {
    ExpectButtonOnScreen(std::string("Home/") + button);
  }

  struct Case {
    const char* open;     // the button pressed
    const char* picture;  // kept as
    std::vector<std::string> shown;
    const char* close;
  };
  // Each row names the button that opens a panel, the picture, the buttons that must be visible in
  // it and the one that closes it. To cover another panel that opens and closes this way, add a
  // row.
  const std::vector<Case> cases = {
      {"Home/RewardsBadge",
       "rewards.png",
       {"DailyRewards/Foreground/Claim", "DailyRewards/Foreground/Close"},
       "DailyRewards/Foreground/Close"},
      {"Home/RedeemCodeButton",
       "code.png",
       {"RedeemCode/Box/Redeem", "RedeemCode/Box/Close"},
       "RedeemCode/Box/Close"},
      {"Home/Account/ProfileButton",
       "profile.png",
       {"ProfilePanel/Foreground/Policies", "ProfilePanel/Foreground/Close"},
       "ProfilePanel/Foreground/Close"},
      {"Home/Play",
       "drive.png",
       {"DrivePanel/Foreground/Place0", "DrivePanel/Foreground/Place2",
        "DrivePanel/Foreground/Drive"},
       "DrivePanel/Foreground/Back"},
  };
  // Every case closes its panel again and waits a second, so the next one starts from the home.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    Press(c.open);
    StepSeconds(1.0);
    Draw(c.picture);
    ExpectNotBlank();
    for (const std::string& button : c.shown)
      ExpectButtonOnScreen(button);
    Press(c.close);
    StepSeconds(1.0);
  }

  // The options stay outside the table because this part also changes settings and goes one level
  // deeper, into the language popup.
  Press("Home/Options");
  StepSeconds(1.0);
  Draw("options.png");
  ExpectButtonOnScreen("OptionsPanel/Box/Quality0");
  for (const char* time : {"TimeDay", "TimeNight", "TimeCycle"}) {
    ExpectButtonOnScreen(std::string("OptionsPanel/Box/") + time);
  }
  ExpectButtonOnScreen("OptionsPanel/Box/Languages");
  ExpectButtonOnScreen("OptionsPanel/Box/Back");
  // The time of day is stored for the next drive; the choice is the one button not pressable.
  EXPECT_FALSE(Find("OptionsPanel/Box/TimeCycle")->GetComponent<engine::Button>()->interactable());
  Press("OptionsPanel/Box/TimeNight");
  // The fallback of -1 tells a missing key from a stored mode: if the press had written nothing,
  // this would read -1 and not 1.
  EXPECT_EQ(engine::Prefs::GetInt(game::DayCycle::kModeKey, -1), 1);
  EXPECT_FALSE(Find("OptionsPanel/Box/TimeNight")->GetComponent<engine::Button>()->interactable());
  EXPECT_TRUE(Find("OptionsPanel/Box/TimeCycle")->GetComponent<engine::Button>()->interactable());
  Press("OptionsPanel/Box/TimeDay");
  EXPECT_EQ(game::DayCycle::StoredMode(), game::DayMode::kDay);
  Press("OptionsPanel/Box/Languages");
  StepSeconds(1.0);
  Draw("languages.png");
  ExpectButtonOnScreen("LanguagePopup/Foreground/Close");
  // Comparing with an empty string, and not just counting, puts the first error's text into the
  // failure message.
  EXPECT_EQ(errors->First(), "");
}

TEST_F(MenuPanelsTest, TheProfileShowsTheGuestAndTheLanguagePanelLooksWordsUp) {
  Press("Home/Account/ProfileButton");
  StepSeconds(1.0);
  const std::string name =
      Find("ProfilePanel/Foreground/Name")->GetComponent<engine::Text>()->text();
  // rfind with position 0 can match only at the start, so this asks whether the name begins with
  // the guest prefix. What follows the prefix is left open.
  EXPECT_EQ(name.rfind("Visitante_", 0), 0U) << name;
  EXPECT_EQ(name, Find("Home/Account/Name")->GetComponent<engine::Text>()->text());
  EXPECT_FALSE(Find("ProfilePanel/Foreground/Id")->GetComponent<engine::Text>()->text().empty());
  engine::GameObject* login = Find("MenuCanvas/LoginPanel");
  // Asserted apart from the next check, so that a missing panel is not confused with one that
  // exists but is switched off.
  ASSERT_NE(login, nullptr);
  EXPECT_FALSE(login->activeSelf()) << "the guest login covers nothing";
  Press("ProfilePanel/Foreground/Close");
  StepSeconds(1.0);

  Press("Home/Options");
  StepSeconds(1.0);
  Press("OptionsPanel/Box/Languages");
  StepSeconds(1.0);
  auto* panel = engine::FindObjectOfType<game::LanguageTestPanel>();
  ASSERT_NE(panel, nullptr);
  // The language's enum value is used as the row number, so the dropdown's rows have to keep the
  // order of the enum.
  panel->dropdown->SetValue(static_cast<int>(game::Languages::French));
  panel->input->SetText("Hello");
  Press("LanguagePopup/Foreground/LanguagePanel/Translate");
  EXPECT_EQ(panel->label->text(), "bonjour");
  EXPECT_EQ(errors->First(), "");
}

// The language list of the options: drawn readable (its rows' text stands out from them), on
// the screen, and scrolled to its last language, which can be picked.
TEST_F(MenuPanelsTest, TheLanguageListIsReadableFitsTheWindowAndReachesItsLastLanguage) {
  Press("Home/Options");
  StepSeconds(1.0);
  Press("OptionsPanel/Box/Languages");
  StepSeconds(1.0);
  auto* panel = engine::FindObjectOfType<game::LanguageTestPanel>();
  ASSERT_NE(panel, nullptr);
  engine::Dropdown& dropdown = *panel->dropdown;
  // Opened by a direct call rather than a click, so that this test depends only on the list and
  // not on what opens it.
  dropdown.Show();
  ASSERT_TRUE(dropdown.isExpanded());
  Draw("languages-list.png");

  const auto& list = static_cast<const engine::RectTransform&>(dropdown.list()->transform());
  const std::array<engine::Vector3, 4> corners = list.worldCorners();
  // Half a pixel of slack absorbs rounding in the layout, so that a list ending exactly on the
  // window's edge still passes.
  EXPECT_GE(corners[0].y, -0.5F) << "the list runs off the bottom";
  EXPECT_LE(corners[2].y, static_cast<float>(height) + 0.5F);
  // Each row shown holds pixels far from its own face: the language's name.
  engine::Transform* rows = dropdown.list()->transform().Find("Content");
  ASSERT_NE(rows, nullptr);
  // There is a row object for every language, also for those scrolled out of view. The fetch of
  // the last row further down depends on this count.
  ASSERT_EQ(rows->childCount(), static_cast<int>(game::LanguageNames().size()));
  // Only the first four rows are measured, since rows further down may lie outside the visible
  // part of the list.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& row = static_cast<const engine::RectTransform&>(rows->GetChild(i));
    const std::array<engine::Vector3, 4> r = row.worldCorners();
    // Taken two pixels in from the left at mid-height, where the row's own background is expected
    // and not its text.
    const std::array<int, 3> face =
        PixelAt(static_cast<int>(r[0].x) + 2, static_cast<int>((r[0].y + r[2].y) * 0.5F));
    int ink = 0;
    for (int y = static_cast<int>(r[0].y) + 2; y < static_cast<int>(r[2].y) - 2; ++y) {
      for (int x = static_cast<int>(r[0].x) + 2; x < static_cast<int>(r[2].x) - 2; ++x) {
        const std::array<int, 3> p = PixelAt(x, y);
        // Adds up the difference over three channels. Against a white row, black text differs by
        // 765 and counts; mid grey 160 differs by 3 × 95 = 285 and does not, so faint text fails.
        if (std::abs(p[0] - face[0]) + std::abs(p[1] - face[1]) + std::abs(p[2] - face[2]) > 300)
          ++ink;
      }
    }
    EXPECT_GT(ink, 30) << "no readable name on the row";
  }

  auto* scroll = dropdown.list()->GetComponent<engine::ScrollView>();
  ASSERT_NE(scroll, nullptr) << "a list taller than the window scrolls";
  scroll->SetNormalizedPosition({0.0F, 0.0F});  // the end of the list
  // The step lets the list take up its new scroll position before the row's corners are read.
  Step();
  const auto& last = static_cast<const engine::RectTransform&>(
      rows->GetChild(static_cast<int>(game::LanguageNames().size()) - 1));
  EXPECT_GE(last.worldCorners()[0].y, corners[0].y - 0.5F) << "Urdu is in view";
  // The clicked row is the last one by count, yet the value is compared with Urdu. A language
  // added after Urdu would need this expectation changed.
  last.gameObject().GetComponent<engine::Button>()->Click();
  EXPECT_EQ(dropdown.value(), static_cast<int>(game::Languages::Urdu));
  EXPECT_EQ(errors->First(), "");
}

TEST_F(MenuPanelsTest, ThePlaceChosenBeforeADriveIsWhereTheGameplaySceneStartsTheCar) {
  // Builds the same city from the fixed seed with default settings. The generator must give the
  // same result for the same seed, or the labels and indices compared below would not match the
  // menu's.
  const std::vector<content::SpawnChoice> choices =
      content::SpawnChoices(content::CityLayout::Generate(content::kCitySeed));
  ASSERT_GE(choices.size(), 3U);
  Press("Home/Play");
  StepSeconds(1.0);
  for (std::size_t i = 0; i < choices.size(); ++i) {
    EXPECT_EQ(Find("DrivePanel/Foreground/Place" + std::to_string(i) + "/Label")
                  ->GetComponent<engine::Text>()
                  ->text(),
              choices[i].name);
  }
  // The third place is used because its index cannot be 0: the first choice has index 0 and
  // indices are unique. SetUp leaves spawnPoint at 0, so an ignored press would be noticed.
  Press("DrivePanel/Foreground/Place2");
  Draw("drive-place.png");
  ExpectButtonOnScreen("DrivePanel/Foreground/Place2");  // lit in the highlight colour
  Press("DrivePanel/Foreground/Drive");
  StepSeconds(4.0);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "Gameplay");
  // Looks at the value handed over to the gameplay scene, not at the car's position.
  EXPECT_EQ(game::SceneProps::spawnPoint, choices[2].index);
}

// The rooms list as a room server gives it, from a local server, and the room socket nowhere:
// the drive's room client just keeps trying.
// "Salas" pointed at a rooms list and a room server, through the settings' environment.
class RoomsPanelTest : public MenuPanelsTest {
 protected:
  // The variables must be in place before the base SetUp, which loads the menu. Derived fixtures
  // call this in place of the base SetUp.
  void SetUpWith(const std::string& listAddress, const std::string& roomsUrl) {
    setenv("CORVANTEL_ROOMS_LIST", listAddress.c_str(), 1);
    setenv("CORVANTEL_ROOMS_URL", roomsUrl.c_str(), 1);
    MenuPanelsTest::SetUp();
  }
  // The engine is shut down before the variables go, so the running scene keeps them to its end,
  // and later fixtures in this process start without them.
  void TearDown() override {
    MenuPanelsTest::TearDown();
    unsetenv("CORVANTEL_ROOMS_LIST");
    unsetenv("CORVANTEL_ROOMS_URL");
  }
};

class RoomsMenuTest : public RoomsPanelTest {
 protected:
  void SetUp() override {
    // The route is registered before the server starts, and the port is asked for after it, when
    // it is known. One room is full with 8 of 8, the other has 6 places left.
    list.server().Get("/rooms", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(R"([{"name":"Cheia","capacity":8,"count":8},)"
                           R"({"name":"Livre","capacity":8,"count":2}])",
                           "application/json");
    });
    list.Start();
    SetUpWith("127.0.0.1:" + std::to_string(list.port()) + "/rooms", "ws://127.0.0.1:1/socket.io/");
  }
  // Opens "Salas" and clicks the listed room `name`.
  void ChooseRoom(const std::string& name) {
    // One second of engine time is allowed for the list to arrive from the local server. If the
    // room is not there, FAIL records it and returns to the test, which carries on.
    Press("Home/RoomsButton");
    StepSeconds(1.0);
    for (game::RoomEntry* entry : engine::FindObjectsOfType<game::RoomEntry>()) {
      if (entry->title && entry->title->text() == name) {
        entry->button->Click();
        return;
      }
    }
    FAIL() << "room " << name << " is not listed";
  }

  // Being a member, the server is destroyed after TearDown, so it is still answering while the
  // menu shuts down.
  testing_support::LocalHttpServer list;
};

TEST_F(RoomsMenuTest, ARoomWithAPlaceStartsTheDriveInARoomAndAFullOneStartsItOffline) {
  struct Case {
    const char* room;
    bool online;
  };
  for (const Case c : {Case{"Livre", true}, Case{"Cheia", false}}) {
    SCOPED_TRACE(c.room);
    // The first case ends in the gameplay scene, so the second has to go back to the menu before
    // it can choose a room. Both cases share one engine.
    if (engine::SceneManager::GetActiveScene().name() != "Menu") {
      engine::SceneManager::LoadScene("Menu");
      StepSeconds(2.0);
    }
    ChooseRoom(c.room);
    Step();
    // Read after a single step, while the rooms panel is still there; the wait that follows takes
    // the engine into the drive.
    if (!c.online) {
      EXPECT_NE(
          Find("RoomsPanel/Foreground/Status")->GetComponent<engine::Text>()->text().find("cheia"),
          std::string::npos);
    }
    StepSeconds(6.0);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), "Gameplay");
    // Only the client's presence is checked. It exists in the online case although its socket
    // never gets through, and it must be absent after the full room.
    EXPECT_EQ(engine::FindObjectOfType<game::ClientServer>() != nullptr, c.online);
  }
}

// Someone already driving in a room: a bare socket that joins and stays.
class Roommate {
 public:
  explicit Roommate(const std::string& url) : socket_(url) {
    // A message of at least eight bytes with 102 at offset 4 counts as being seated, whichever way
    // the join was asked for. The size test comes first so that the index is valid.
    socket_.onMessage = [this](const std::vector<std::uint8_t>& bytes) {
      if (bytes.size() >= 8 && bytes[4] == 102) joined_ = true;
    };
  }
  // At random with an empty `room`, else by name. True once the server has seated it.
  bool Join(const std::string& room = "") {
    if (!socket_.Connect()) return false;
    game::BytePacket join;
    join.Write(9);
    // The packet's second value picks the kind of join: 102 takes a place in some room, 110 is
    // followed by the room's name.
    join.Write(room.empty() ? 102 : 110);
    if (!room.empty()) join.Write(room);
    socket_.Send(join.bytes);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Nothing here pumps the socket, so the message arrives on another thread while this one
    // sleeps; that is why the flag is atomic. After five seconds the answer is false.
    while (!joined_ && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return joined_;
  }
  void Leave() { socket_.Close(); }

 private:
  engine::WebSocketClient socket_;
  std::atomic<bool> joined_{false};
};

// "Salas" against a real room server whose rooms take two players each.
class RoomsByNameTest : public RoomsPanelTest {
 protected:
  void SetUp() override {
    // Without a running server process there is nothing to test, so the test is skipped with the
    // reason the process helper gives.
    if (!rooms.started()) GTEST_SKIP() << rooms.problem();
    SetUpWith("127.0.0.1:" + std::to_string(rooms.httpPort()) + "/rooms", rooms.Url());
  }
  // Opens "Salas" and clicks the listed room `name`.
  void ChooseRoom(const std::string& name) {
    Press("Home/RoomsButton");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The list comes from another process in real time, so the panel is polled for up to five
    // seconds of wall time, moving the engine 0.1 s per round, instead of once after a fixed wait.
    while (std::chrono::steady_clock::now() < deadline) {
      StepSeconds(0.1);
      for (game::RoomEntry* entry : engine::FindObjectsOfType<game::RoomEntry>()) {
        if (entry->title && entry->title->text() == name) {
          entry->button->Click();
          return;
        }
      }
    }
    FAIL() << "room " << name << " is not listed";
  }
  // Steps the drive until `done`, for at most 10 s of wall time.
  bool DriveUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the first step, so one that already holds returns at once.
    // The short sleep leaves real time for the server's answers, which stepping alone would
    // outrun.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  // Two players a room let three roommates fill one room and open a second.
  testing_support::RoomServerProcess rooms{{"--room-capacity", "2"}};
};

TEST_F(RoomsByNameTest, APickedRoomIsTheOneJoinedAndOneThatFilledMeanwhileLeavesTheDriveOffline) {
  // Two rooms with a place each: the random join would give the first.
  Roommate first(rooms.Url());
  Roommate second(rooms.Url());
  Roommate third(rooms.Url());
  ASSERT_TRUE(first.Join());
  ASSERT_TRUE(second.Join());
  ASSERT_TRUE(third.Join());
  // The first two fill one room and the third opens "Sala 2". Once the second leaves, both rooms
  // stand at 1 of 2, so landing in "Sala 2" shows that the choice by name was followed.
  second.Leave();
  // Gives the server time to notice the closed socket before the menu asks for its list.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  ChooseRoom("Sala 2");
  StepSeconds(4.0);
  ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), "Gameplay");
  game::ClientServer* client = game::ClientServer::instance;
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(DriveUntil([client] { return client->inRoom.load(); }));
  EXPECT_EQ(client->currentRoom(), "Sala 2");

  // Listed with a place, but taken by the time the drive asks: the drive says so and goes on
  // without the room.
  engine::SceneManager::LoadScene("Menu");
  StepSeconds(2.0);
  Press("Home/RoomsButton");
  StepSeconds(1.0);
  // The order matters: the list was loaded while "Sala 2" had a free place, and only now does this
  // roommate take it. The click below therefore acts on an outdated entry, and the refusal has to
  // come from the server.
  Roommate late(rooms.Url());
  ASSERT_TRUE(late.Join("Sala 2"));
  for (game::RoomEntry* entry : engine::FindObjectsOfType<game::RoomEntry>()) {
    if (entry->title && entry->title->text() == "Sala 2") entry->button->Click();
  }
  StepSeconds(4.0);
  ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), "Gameplay");
  // A refused client removes itself, so the instance going null is the sign to wait for; the
  // notice is looked up only after that.
  ASSERT_TRUE(DriveUntil([] { return game::ClientServer::instance == nullptr; }));
  engine::GameObject* notice = Find("RoomRefused/Notice");
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->activeInHierarchy());
  EXPECT_EQ(notice->GetComponent<engine::Text>()->text(), "Sala 2 cheia: dirigindo offline");
  EXPECT_EQ(engine::FindObjectOfType<game::ClientServer>(), nullptr);
}

}  // namespace
