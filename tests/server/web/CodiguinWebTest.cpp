/*
 * The game's redeem panel talks here to a running web service, reached through an environment
 * variable that holds its address. Each test types a code, steps the engine until the request is
 * answered, and compares the status text and the saved coins. The service is set up and started
 * before the panel is created, and the variable is removed again at the end so that it does not
 * leak into later tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/data/Save.h"
#include "game/social/PoliciesEndpoint.h"
#include "game/store/Codiguin.h"
#include "game/ui/MenuUI.h"
#include "tests/game/data/SaveFixture.h"
#include "tests/server/web/WebServiceProcess.h"

namespace {

using game::Codiguin;
using game::Save;
using testing_support::WebServiceProcess;

// The game's redeem panel against the real service, as scripts/play wires them.
class CodiguinWebTest : public game_data_tests::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    // Added in mixed case and redeemed below as umso, so the service's lower-casing is part of
    // what is tested.
    ASSERT_EQ(web.Tool({"codes", "add", "UmSo", "--coins", "250"}).exitCode, 0);
    ASSERT_TRUE(web.Start()) << web.problem();
    ::setenv(Codiguin::kHostVariable, web.Url().c_str(), 1);
    CreateSave();
    engine::GameObject& menuObject = engine::GameObject::Create("Menu");
    auto& source = menuObject.AddComponent<engine::AudioSource>();
    source.playOnAwake = false;
    menuObject.AddComponent<game::MenuUI>().SFX = engine::Ref<engine::AudioSource>(source);
    engine::GameObject& go = engine::GameObject::Create("Codiguin");
    panel = &go.AddComponent<Codiguin>();
    panel->inputCode =
        engine::GameObject::Create("Input", &go.transform()).AddComponent<engine::InputField>();
    panel->alert =
        engine::GameObject::Create("Alert", &go.transform()).AddComponent<engine::Text>();
    panel->error = engine::AudioClip::Create("error", 4410, 1, 44100);
    panel->success = engine::AudioClip::Create("success", 4410, 1, 44100);
    Step();
  }
  void TearDown() override {
    ::unsetenv(Codiguin::kHostVariable);
    SaveTest::TearDown();
  }

  // Types, presses and waits for the answer; the status line it left.
  std::string Redeem(const std::string& typed) {
    panel->inputCode->SetText(typed);
    panel->Redeem();
    // Read back after Redeem instead of using typed, so that the wait asks about the text the
    // panel left in the field.
    const std::string code = panel->inputCode->text();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The answer is picked up while the engine steps, so sleeping alone would not do. After 20
    // seconds the loop gives up and the check below reports it.
    while (panel->IsPending(code) && std::chrono::steady_clock::now() < deadline) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(panel->IsPending(code)) << "no answer for " << code;
    return panel->alert->text();
  }

  // Made without --no-seed, so the welcome code the first test redeems exists.
  WebServiceProcess web;
  Codiguin* panel = nullptr;
};

TEST_F(CodiguinWebTest, TheWelcomeCodePaysOnceAndEveryOtherOutcomeShows) {
  const int coins = Save::coins();
  EXPECT_EQ(Redeem("BemVindo"), "Código resgatado!");
  EXPECT_EQ(Save::coins(), coins + 1000);
  EXPECT_EQ(Save::economy().redeemedCodes, std::vector<std::string>{"bemvindo"});
  EXPECT_EQ(Redeem("bemvindo"), "Você já usou este código!");
  EXPECT_EQ(Redeem("nao-existe"), "Código não encontrado!");
  EXPECT_EQ(Redeem("umso"), "Código resgatado!");
  // 1000 from the welcome code and 250 from umso; the two failed attempts in between added
  // nothing.
  EXPECT_EQ(Save::coins(), coins + 1250);

  // Another player took the last use of a code this device has not redeemed.
  ASSERT_EQ(web.Tool({"codes", "add", "ultimo", "--coins", "5"}).exitCode, 0);
  // The code was added without --uses and serves once. This direct request takes that use and gets
  // the 5 coins as its body, so the panel that asks next finds nothing left.
  ASSERT_EQ(testing_support::Get(web.port(), "/zelta/reward?code=ultimo").body, "5");
  EXPECT_EQ(Redeem("ultimo"), "Código não encontrado!");

  // With the service gone the panel must show a failure of the request, not an unknown code, and
  // leave the coins alone.
  ASSERT_EQ(web.Stop(), 0);
  EXPECT_EQ(Redeem("outro"), "Falha ao resgatar!");
  EXPECT_EQ(Save::coins(), coins + 1250);
}

TEST_F(CodiguinWebTest, ThePoliciesLinkOpensTheSameService) {
  const std::optional<std::string> url = game::PoliciesEndpoint::Url();
  ASSERT_TRUE(url);
  EXPECT_EQ(*url, web.Url() + "/zelta/policies/");
  // Cuts off scheme, host and port, since Get takes the port and path separately.
  const std::string path = url->substr(web.Url().size());
  EXPECT_EQ(testing_support::Get(web.port(), path).status, 200);
}

}  // namespace
