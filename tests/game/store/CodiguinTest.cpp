/*
 * Redeems codes against a local HTTP server and checks what the player sees, hears and has saved.
 * A press lower-cases the typed code and starts a request; stepping frames then lets the answer be
 * handled, which sets the alert and, for a reward, changes the coins and the list of redeemed
 * codes. The panel finds the server through an environment variable, which outlives a test and is
 * therefore removed in TearDown.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/store/Codiguin.h"
#include "game/ui/MenuUI.h"
#include "tests/game/data/SaveFixture.h"
#include "tests/support/LocalHttpServer.h"

namespace {

using game::Codiguin;
using game::Save;

class CodiguinTest : public game_data_tests::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    server.server().Get(std::string(Codiguin::kPath),
                        [this](const httplib::Request& req, httplib::Response& res) {
                          // The HTTP library runs handlers on its own threads, while CodesSeen
                          // reads the same vector from the test's thread.
                          const std::lock_guard lock(mutex);
                          codesSeen.push_back(req.get_param_value("code"));
                          res.status = status;
                          res.set_content(body, "text/plain");
                        });
    server.Start();
    setenv(Codiguin::kHostVariable, ("http://127.0.0.1:" + std::to_string(server.port())).c_str(),
           1);
    CreateSave();
    coinsAtStart = Save::coins();

    engine::GameObject& menuObject = engine::GameObject::Create("Menu");
    auto& source = menuObject.AddComponent<engine::AudioSource>();
    source.playOnAwake = false;
    auto& menu = menuObject.AddComponent<game::MenuUI>();
    // The panel is given no audio source here; its sounds are observed on the menu's source, whose
    // clip tells which sound came last.
    menu.SFX = engine::Ref<engine::AudioSource>(source);
    sfx = &source;

    engine::GameObject& go = engine::GameObject::Create("Codiguin");
    go.SetActive(false);
    panel = &go.AddComponent<Codiguin>();
    panel->inputCode =
        engine::GameObject::Create("Input", &go.transform()).AddComponent<engine::InputField>();
    panel->alert =
        engine::GameObject::Create("Alert", &go.transform()).AddComponent<engine::Text>();
    panel->error = engine::AudioClip::Create("error", 4410, 1, 44100);
    panel->success = engine::AudioClip::Create("success", 4410, 1, 44100);
    go.SetActive(true);
    Step();
  }
  void TearDown() override {
    unsetenv(Codiguin::kHostVariable);
    SaveTest::TearDown();
  }

  void Press(const std::string& typed) {
    panel->inputCode->SetText(typed);
    panel->Redeem();
  }
  // Steps frames until the answer for `code` is handled.
  void Wait(const std::string& code) {
    // Real time, because the answer comes from a real server thread. The limit stops a lost answer
    // from hanging the test, and the short sleep lets the other threads run between frames.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (panel->IsPending(code) && std::chrono::steady_clock::now() < deadline) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A fatal failure in a helper returns only from the helper; the calling test goes on.
    ASSERT_FALSE(panel->IsPending(code)) << "no answer for " << code;
  }
  std::vector<std::string> CodesSeen() {
    const std::lock_guard lock(mutex);
    return codesSeen;
  }
  // An empty name means that no clip was set, which is what the failure cases expect.
  std::string Played() const { return sfx->clip ? sfx->clip->name : ""; }
  static game::Economy EconomyOnDisk() {
    game::Files::Flush();
    return game::Files::ReadFile<game::Economy>(".MVN_ECO");
  }

  testing_support::LocalHttpServer server;
  std::mutex mutex;
  std::vector<std::string> codesSeen;
  int status = 200;
  std::string body = "500";
  Codiguin* panel = nullptr;
  engine::AudioSource* sfx = nullptr;
  int coinsAtStart = 0;
};

TEST_F(CodiguinTest, ShowingThePanelPromptsInWhite) {
  EXPECT_EQ(panel->alert->text(), "DIGITE O CODIGO PARA RESGATAR");
  EXPECT_EQ(panel->alert->color(), engine::Color::White());
}

TEST_F(CodiguinTest, EachAnswerGivesItsTextColourSoundAndSave) {
  struct Case {
    int status;
    std::string body;
    const char* text;
    engine::Color colour;
    const char* sound;
    int coins;
    bool stored;
  };
  // A reward needs status 200 and a body that is neither too long nor exactly "undefined". That
  // comparison is case-sensitive: "Undefined" is read as a number, gives 0 coins and still uses up
  // the code. A bad status outranks the body, so 404 with "undefined" is a failure and not an
  // unknown code. Failures and unknown codes store nothing.
  const std::vector<Case> cases{
      {200, "500", "Código resgatado!", engine::Color::Green(), "success", 500, true},
      {200, " -100\n", "Código resgatado!", engine::Color::Green(), "success", -100, true},
      {200, "abc", "Código resgatado!", engine::Color::Green(), "success", 0, true},
      {200, "undefined", "Código não encontrado!", Codiguin::kYellow, "error", 0, false},
      {200, "Undefined", "Código resgatado!", engine::Color::Green(), "success", 0, true},
      {500, "700", "Falha ao resgatar!", engine::Color::Red(), "", 0, false},
      {404, "undefined", "Falha ao resgatar!", engine::Color::Red(), "", 0, false},
      {200, std::string(Codiguin::kMaxBodyBytes + 1, '1'), "Falha ao resgatar!",
       engine::Color::Red(), "", 0, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case needs a fresh code, since a code that has been redeemed is refused without a
    // request.
    const std::string code = "code" + std::to_string(n++);
    status = c.status;
    body = c.body;
    // Cleared so that the sound of the previous case can't be taken for this one.
    sfx->clip = nullptr;
    const int coins = Save::coins();
    const std::size_t storedBefore = Save::economy().redeemedCodes.size();
    Press(code);
    Wait(code);
    // Cut to 20 characters to keep the oversized body out of the failure message.
    SCOPED_TRACE(code + " " + c.body.substr(0, 20));
    EXPECT_EQ(panel->alert->text(), c.text);
    EXPECT_EQ(panel->alert->color(), c.colour);
    EXPECT_EQ(Played(), c.sound);
    EXPECT_EQ(Save::coins(), coins + c.coins);
    EXPECT_EQ(Save::economy().redeemedCodes.size(), storedBefore + (c.stored ? 1 : 0));
    const game::Economy onDisk = EconomyOnDisk();
    EXPECT_EQ(onDisk.coins, Save::coins());
    EXPECT_EQ(onDisk.redeemedCodes, Save::economy().redeemedCodes);
  }
}

TEST_F(CodiguinTest, CodeIsSentAndStoredLowerCasedAndThenRefusedInAnyCase) {
  Press("ABC");
  // Redeem writes the lower-cased code back into the field, so the player sees what was sent.
  EXPECT_EQ(panel->inputCode->text(), "abc");
  Wait("abc");
  EXPECT_EQ(CodesSeen(), std::vector<std::string>{"abc"});
  EXPECT_EQ(Save::economy().redeemedCodes, std::vector<std::string>{"abc"});
  EXPECT_TRUE(log().Contains("recompensa 500"));

  sfx->clip = nullptr;
  // Lower-cased, this is the stored "abc", so the refusal comes within the press itself: no frame
  // is stepped, nothing is pending and the server has still seen one code.
  Press("Abc");
  EXPECT_EQ(panel->alert->text(), "Você já usou este código!");
  EXPECT_EQ(panel->alert->color(), Codiguin::kYellow);
  EXPECT_EQ(Played(), "error");
  EXPECT_FALSE(panel->IsPending("abc"));
  EXPECT_EQ(CodesSeen().size(), 1U);
  EXPECT_EQ(Save::coins(), coinsAtStart + 500);
}

TEST_F(CodiguinTest, SecondPressWhileTheRequestIsInFlightPaysOnce) {
  Press("promo");
  // Becomes the same key as the request in flight, so no second request starts and the 500 coins
  // are paid once.
  Press("PROMO");
  Wait("promo");
  Press("promo");  // now a used code
  EXPECT_EQ(CodesSeen().size(), 1U);
  EXPECT_EQ(Save::coins(), coinsAtStart + 500);
  EXPECT_EQ(Save::economy().redeemedCodes, std::vector<std::string>{"promo"});
}

TEST_F(CodiguinTest, SpacesAndReservedCharactersReachTheServerIntact) {
  // Unescaped, & would end the parameter, # would cut off the rest of the URL and + could be read
  // as a space. The letters are already lower case, so the code must come back unchanged.
  const std::string code = "a b&c=d?e#f%g+h/ç";
  Press(code);
  Wait(code);
  EXPECT_EQ(CodesSeen(), std::vector<std::string>{code});
  EXPECT_EQ(Save::economy().redeemedCodes, std::vector<std::string>{code});
}

TEST_F(CodiguinTest, RefusedConnectionFailsAndLeavesTheCodeFree) {
  server.Stop();
  Press("late");
  // A request that can't connect still ends and stops being pending; otherwise this would run into
  // the time limit.
  Wait("late");
  EXPECT_EQ(panel->alert->text(), "Falha ao resgatar!");
  EXPECT_TRUE(Save::economy().redeemedCodes.empty());
  EXPECT_EQ(Save::coins(), coinsAtStart);
}

TEST_F(CodiguinTest, HostComesFromTheSettingsUnlessAValidOverrideIsSet) {
  // SetUp has set the override, so it has to go before the configured host can be seen.
  unsetenv(Codiguin::kHostVariable);
  EXPECT_EQ(Codiguin::RequestUrl("a b"), "https://zelta.corvantel.example/zelta/reward?code=a%20b");
  // This value has no scheme and carries a path and a query; it is ignored as a whole, not used in
  // part.
  setenv(Codiguin::kHostVariable, "staging.example:8443/x?", 1);
  EXPECT_EQ(Codiguin::RequestUrl("x"), "https://zelta.corvantel.example/zelta/reward?code=x");
  setenv(Codiguin::kHostVariable, "https://staging.example:8443", 1);
  EXPECT_EQ(Codiguin::RequestUrl("x"), "https://staging.example:8443/zelta/reward?code=x");
}

TEST(CodiguinParse, CoinCountsFromTheBody) {
  // White space around the number is dropped and one sign is accepted. Text that is not wholly a
  // number, or a number outside the range of int, gives 0: 2147483647 fits and 2147483648 doesn't.
  // The lowest value is written as a subtraction because 2147483648 is no int literal.
  const std::vector<std::pair<std::string, int>> cases{
      {"500", 500},      {" \t12\r\n", 12},
      {"+7", 7},         {"-100", -100},
      {"+-7", 0},        {"2147483647", 2147483647},
      {"2147483648", 0}, {"-2147483648", -2147483647 - 1},
      {"12abc", 0},      {"", 0},
      {"1 2", 0},
  };
  for (const auto& [text, coins] : cases)
    EXPECT_EQ(Codiguin::ParseCoins(text), coins) << text;
}

}  // namespace
