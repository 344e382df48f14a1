/*
 * Checks the menu's login from the guest name to the profile panel, along with the small text
 * helpers around it. In the fixture a fake SDK takes the place of the real one, and the tests
 * answer its start, login and graph requests by hand, so each stage can be looked at before the
 * next begins. A social login goes through SDK start, user prompt, user request and picture
 * request, in that order. The outcome is kept in the static UserLogin::data, which outlives the
 * menu's objects and is cleared around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/MainThread.h"
#include "engine/core/Objects.h"
#include "engine/core/Platform.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/social/FacebookSDK.h"
#include "game/social/LoginManager.h"
#include "game/social/PoliciesEndpoint.h"
#include "game/social/Profile.h"
#include "game/social/SecretRedactor.h"
#include "game/social/UserInfo.h"
#include "game/social/UserLogin.h"
#include "services/DesktopGraphClient.h"
#include "services/FakeSocialSdk.h"
#include "services/SocialSdk.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::LoginTypes;
using game::UserLogin;

// An id shorter than three characters is used whole, and an empty one leaves just the prefix, so
// the cut must not run past the end of the text.
TEST(GuestName, VisitantePlusTheFirstThreeCharacters) {
  EXPECT_EQ(game::FacebookSDK::GuestName("a1b2c3d4"), "Visitante_a1b");
  EXPECT_EQ(game::FacebookSDK::GuestName("ab"), "Visitante_ab");
  EXPECT_EQ(game::FacebookSDK::GuestName(""), "Visitante_");
}

// Anything that is not a JSON object with these fields gives empty strings instead of an error. A
// numeric id such as 12345 is turned into text, and extra fields like the email are ignored.
TEST(UserInfoJson, ReadsNameAndIdFromWhateverArrives) {
  struct Case {
    const char* text;
    const char* name;
    const char* id;
  };
  for (const Case c : {Case{R"({"name":"Ana","id":"42","email":"x"})", "Ana", "42"},
                       Case{R"({"id":12345})", "", "12345"}, Case{"<html>502</html>", "", ""},
                       Case{"[1,2]", "", ""}, Case{"", "", ""}}) {
    const game::UserInfo info = game::UserInfo::FromJson(c.text);
    EXPECT_EQ(info.name, c.name) << c.text;
    EXPECT_EQ(info.id, c.id) << c.text;
  }
}

// Only the secret's value is replaced; the text around it stays byte for byte. The quoted token
// holds an escaped quote, so the redaction has to run to the real closing quote or the tail would
// stay readable. Names that merely contain the word token, like mytoken, are left alone.
TEST(SecretRedactor, BlanksTokensInQueriesAndJsonOnly) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case c : {Case{"https://x/p.jpg?access_token=EAAB123&type=square",
                            "https://x/p.jpg?access_token=[redacted]&type=square"},
                       Case{R"({"access_token": "EAAB\"q", "id":"7"})",
                            R"({"access_token": "[redacted]", "id":"7"})"},
                       Case{R"({"data":{"url":"https://x/a?signature=abc"}})",
                            R"({"data":{"url":"https://x/a?signature=[redacted]"}})"},
                       Case{R"({"data":{"height":50,"is_silhouette":false}})",
                            R"({"data":{"height":50,"is_silhouette":false}})"},
                       Case{"tokenizer=1 mytoken=2", "tokenizer=1 mytoken=2"}}) {
    EXPECT_EQ(game::SecretRedactor::Redact(c.in), c.out) << c.in;
  }
}

// The host becomes part of an address that is opened for the player, so anything beyond a bare
// host name is refused: an empty text, a path, a user part, a space or another scheme.
TEST(PoliciesEndpoint, HttpsUrlForAPlainHostOnly) {
  EXPECT_EQ(game::PoliciesEndpoint::UrlFor("maker.example"),
            "https://maker.example/zelta/policies/");
  for (const char* bad : {"", "evil.example/x", "user@evil.example", "a b", "file:///etc"}) {
    EXPECT_FALSE(game::PoliciesEndpoint::UrlFor(bad)) << bad;
  }
}

// The desktop stand-in's picture is a light head over light shoulders; textures hold their
// rows from the top, so the head's rows come first and the shoulders' wide rows last.
TEST(DesktopGraphPicture, TheHeadIsAboveTheShoulders) {
  services::DesktopGraphClient graph;
  graph.SetUser("1017", "Ana");
  std::shared_ptr<engine::Texture> picture;
  // The client answers within the call, which is why the picture can be checked on the very next
  // line.
  graph.Get("1017/picture?type=square",
            [&picture](services::GraphResult result) { picture = result.texture; });
  ASSERT_NE(picture, nullptr);
  const int size = picture->height();
  // A profile of the picture: the number of light pixels in each row. The shape is then judged by
  // where the first lit row and the widest row lie.
  std::vector<int> light(static_cast<std::size_t>(size), 0);  // light pixels per row, top first
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < picture->width(); ++x) {
      if (picture->GetPixel(x, y).r > 0.9F) ++light[static_cast<std::size_t>(y)];
    }
  }
  // With several rows of equal width this picks the topmost one, so the check for the lower half
  // holds for the others as well.
  const auto widest = std::max_element(light.begin(), light.end()) - light.begin();
  const auto first = std::find_if(light.begin(), light.end(), [](int n) { return n > 0; });
  EXPECT_GT(widest, size / 2) << "the shoulders are the lower half";
  EXPECT_LT(first - light.begin(), size / 4) << "the head starts near the top";
  // A head begins as a narrow arc, so its first row must be less than half as wide as the
  // shoulders. A picture stored upside down would begin with the wide rows and fail.
  EXPECT_LT(*first, light[static_cast<std::size_t>(widest)] / 2) << "the top is the round head";
}

// The menu's login area: the login driver, the manager and a profile panel.
class SocialTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    // The login and the current SDK are both static. Without the reset, a login left in memory
    // would be shown again and the guest login would not happen.
    UserLogin::data.reset();
    services::SocialSdk::SetCurrent(sdk);
    // Links are collected here instead of being opened in a browser.
    engine::Platform::SetOpenUrlHookForTests(
        [this](const std::string& url) { opened.push_back(url); });
  }
  void TearDown() override {
    // Cleared before the base fixture shuts down, so that neither the login with its picture nor
    // the fake SDK is carried into the next test.
    UserLogin::data.reset();
    services::SocialSdk::SetCurrent(nullptr);
    EngineTest::TearDown();
  }

  // Builds the menu's login objects; the first frame runs their start steps.
  void BuildMenu() {
    // The references are set before the step because the components' start steps already use them.
    // It may be called again in one test: the pointers then refer to the new objects.
    engine::GameObject& root = engine::GameObject::Create("Login");
    face = &root.AddComponent<game::FacebookSDK>();
    loginPanel = &engine::GameObject::Create("LoginPanel");
    menuPanel = &engine::GameObject::Create("MenuPanel");
    nameLabel = &engine::GameObject::Create("Name").AddComponent<engine::Text>();
    avatar = &engine::GameObject::Create("Avatar").AddComponent<engine::Image>();
    manager = &root.AddComponent<game::LoginManager>();
    manager->faceSdk = *face;
    manager->loginPanel = *loginPanel;
    manager->menuPanel = *menuPanel;
    manager->name = *nameLabel;
    manager->avatar = *avatar;
    // This listener is what connects the login event to the manager. The counter shows whether the
    // event was raised at all, which the labels alone cannot tell.
    face->onLogin.AddListener(*manager, [this](const std::shared_ptr<game::LoginInfo>& info) {
      ++logins;
      manager->ValidateLogin(info);
    });
    Step();
  }

  // A social login up to the point where the SDK asks the user.
  void StartSocialLogin() {
    // The login waits until the SDK is ready, so the start is completed first if that has not
    // happened, and the step lets the waiting login go on. The fatal check leaves only this
    // helper, not the calling test.
    face->LoginWithFacebook();
    if (!sdk->initialized) sdk->CompleteInit(true);
    Step();
    ASSERT_EQ(sdk->PendingLogins(), 1);
  }

  // The order matters: the answer to the user request is what sends the picture request, so the
  // second answer has something to reply to only after the first.
  void AnswerGraph(const std::string& userJson) {
    sdk->graph.Answer(services::GraphResult{userJson, nullptr, ""});
    sdk->graph.Answer(services::GraphResult{R"({"data":{"height":50}})", picture, ""});
  }

  std::shared_ptr<services::FakeSocialSdk> sdk = std::make_shared<services::FakeSocialSdk>();
  // Two by two pixels with four bytes each, hence the 16 bytes.
  std::shared_ptr<engine::Texture> picture =
      engine::Texture::FromPixels(2, 2, std::vector<std::uint8_t>(16, 200), "raw");
  std::vector<std::string> opened;
  game::FacebookSDK* face = nullptr;
  game::LoginManager* manager = nullptr;
  engine::GameObject* loginPanel = nullptr;
  engine::GameObject* menuPanel = nullptr;
  engine::Text* nameLabel = nullptr;
  engine::Image* avatar = nullptr;
  int logins = 0;
};

// With no login in memory, the first frame alone makes a guest of the device id, fills the name
// label and swaps the login panel for the menu.
TEST_F(SocialTest, FirstMenuStartLogsInAsGuestFromTheDeviceId) {
  BuildMenu();
  ASSERT_NE(UserLogin::data, nullptr);
  EXPECT_EQ(UserLogin::data->type, LoginTypes::Guest);
  const std::string device = engine::Platform::deviceUniqueIdentifier();
  EXPECT_EQ(UserLogin::data->user.id, device);
  EXPECT_EQ(UserLogin::data->user.name, "Visitante_" + device.substr(0, 3));
  EXPECT_EQ(nameLabel->text(), UserLogin::data->user.name);
  EXPECT_FALSE(loginPanel->activeSelf());
  EXPECT_TRUE(menuPanel->activeSelf());
  EXPECT_EQ(sdk->initCalls, 0);  // the guest login never contacts the network
}

TEST_F(SocialTest, SocialLoginFetchesUserAndPictureAndNeverLogsTheToken) {
  BuildMenu();
  StartSocialLogin();
  EXPECT_EQ(sdk->lastPermissions,
            (std::vector<std::string>{"public_profile", "email", "user_friends", "openid"}));
  sdk->CompleteLogin("1017", "SECRET-TOKEN-XYZ");
  // Only the user is asked for at this point; the picture follows once that answer has arrived.
  EXPECT_EQ(sdk->graph.Paths(), std::vector<std::string>{"1017"});
  AnswerGraph(R"({"name":"Bruna Lima","id":"1017"})");
  EXPECT_EQ(sdk->graph.Paths(), (std::vector<std::string>{"1017", "1017/picture?type=square"}));
  ASSERT_EQ(UserLogin::data->type, LoginTypes::Facebook);
  EXPECT_EQ(UserLogin::data->user.name, "Bruna Lima");
  EXPECT_EQ(UserLogin::data->userImg, picture);
  // The texture arrives under the name "raw" and is renamed to the user's id. It stays the same
  // object, which the avatar's sprite also uses.
  EXPECT_EQ(picture->name, "1017");
  EXPECT_EQ(nameLabel->text(), "Bruna Lima");
  ASSERT_TRUE(avatar->sprite());
  EXPECT_EQ(avatar->sprite()->texture, picture);
  // The raw picture answer is logged on purpose, and the token must not get into the log along
  // with it or any other line.
  EXPECT_TRUE(log().Contains(R"(picture raw result: {"data":{"height":50}})"));
  EXPECT_FALSE(log().Contains("SECRET-TOKEN-XYZ"));
}

TEST_F(SocialTest, ASecondMenuStartShowsTheStoredLoginWithoutANewRequest) {
  BuildMenu();
  StartSocialLogin();
  sdk->CompleteLogin("1017", "t");
  AnswerGraph(R"({"name":"Bruna Lima","id":"1017"})");
  const auto stored = UserLogin::data;

  // The menu scene again: new components, the run's login still in memory.
  engine::Destroy(face->gameObject());
  Step();
  logins = 0;
  BuildMenu();
  EXPECT_EQ(UserLogin::data, stored);
  EXPECT_EQ(nameLabel->text(), "Bruna Lima");
  ASSERT_TRUE(avatar->sprite());
  EXPECT_EQ(avatar->sprite()->texture, picture);
  // Paths keeps answered requests too, so the count of two means that the second menu asked for
  // nothing new.
  EXPECT_EQ(sdk->graph.Paths().size(), 2U);
  // The stored login is shown directly, without raising the login event again.
  EXPECT_EQ(logins, 0);
}

// A cancel sends no graph request and leaves the very same login object in place, here the guest
// from the menu's start.
TEST_F(SocialTest, CancelledLoginKeepsThePreviousOne) {
  BuildMenu();
  const auto guest = UserLogin::data;
  StartSocialLogin();
  sdk->CancelLogin();
  EXPECT_TRUE(log().Contains("User cancelled login"));
  EXPECT_EQ(UserLogin::data, guest);
  EXPECT_EQ(UserLogin::data->type, LoginTypes::Guest);
  EXPECT_EQ(sdk->graph.Pending(), 0);
}

TEST_F(SocialTest, CancelWhileAnEarlierSessionIsOpenIsStillACancel) {
  BuildMenu();
  StartSocialLogin();
  sdk->CompleteLogin("1017", "t");
  AnswerGraph(R"({"name":"Bruna","id":"1017"})");
  const auto first = UserLogin::data;
  face->LoginWithFacebook();
  sdk->CancelLogin();  // the SDK still reports the earlier session as logged in
  EXPECT_TRUE(log().Contains("User cancelled login"));
  // Judging by the open session alone would take the cancel for a success and request the user
  // again.
  EXPECT_EQ(sdk->graph.Pending(), 0);
  EXPECT_EQ(UserLogin::data, first);
}

// Each answer comes from a worker thread and is joined at once, so the order is fixed. The answer
// is only queued there; its effect appears when Drain runs on the test's own thread, which acts as
// the main thread.
TEST_F(SocialTest, CallbacksFromAnotherThreadRunOnTheMainThread) {
  BuildMenu();
  StartSocialLogin();
  std::thread([this] { sdk->CompleteLogin("77", "t"); }).join();
  // The login is complete for the SDK, but the request that follows it must not be sent from the
  // worker.
  EXPECT_EQ(sdk->graph.Pending(), 0);
  engine::MainThread::Drain();
  ASSERT_EQ(sdk->graph.Pending(), 1);
  std::thread([this] {
    sdk->graph.Answer(services::GraphResult{R"({"name":"Caio","id":"77"})", nullptr, ""});
  }).join();
  // The name has been delivered but not yet handled. Even after the next drain the login stays a
  // guest until the picture has been handled too.
  EXPECT_EQ(UserLogin::data->type, LoginTypes::Guest);
  engine::MainThread::Drain();
  ASSERT_EQ(sdk->graph.Pending(), 1);  // the picture request
  std::thread([this] { sdk->graph.Answer(services::GraphResult{"{}", picture, ""}); }).join();
  EXPECT_EQ(UserLogin::data->type, LoginTypes::Guest);
  engine::MainThread::Drain();
  EXPECT_EQ(UserLogin::data->user.name, "Caio");
  EXPECT_EQ(UserLogin::data->type, LoginTypes::Facebook);
}

// A failed start is logged, but the login neither gives up nor starts the SDK a second time. It
// keeps checking each frame and goes on as soon as the SDK reports itself ready.
TEST_F(SocialTest, LoginWaitsForTheSdkAndReportsAFailedStart) {
  BuildMenu();
  face->LoginWithFacebook();
  EXPECT_EQ(sdk->initCalls, 1);
  EXPECT_TRUE(face->calledInitialize());
  sdk->CompleteInit(false);
  EXPECT_TRUE(log().Contains("Failed to Initialize the Facebook SDK"));
  Step(3);
  EXPECT_EQ(sdk->PendingLogins(), 0);  // still waiting
  // Set directly and without the completion callback, so only the login's own waiting can notice
  // the change.
  sdk->initialized = true;
  Step();
  EXPECT_EQ(sdk->PendingLogins(), 1);
  EXPECT_EQ(sdk->initCalls, 1);
}

TEST_F(SocialTest, InitializeActivatesAndHidingPausesTheGame) {
  BuildMenu();
  face->Initialize();
  sdk->CompleteInit(true);
  EXPECT_EQ(sdk->activations, 1);
  face->Initialize();  // already initialized: activation only
  EXPECT_EQ(sdk->activations, 2);
  EXPECT_EQ(sdk->initCalls, 1);
  // The argument says whether the game is visible: false stops time, true lets it run at normal
  // speed again.
  sdk->RaiseHideGame(false);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0F);
  sdk->RaiseHideGame(true);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0F);
}

TEST_F(SocialTest, ProfileShowsTheLoginAndNothingWithoutOne) {
  auto& profile = engine::GameObject::Create("Profile").AddComponent<game::Profile>();
  auto& name = engine::GameObject::Create("N").AddComponent<engine::Text>();
  auto& id = engine::GameObject::Create("I").AddComponent<engine::Text>();
  // A visible placeholder tells a label that was left alone from one that was overwritten with an
  // empty name.
  name.text() = "-";
  profile.name = name;
  profile.id = id;
  Step();
  EXPECT_EQ(name.text(), "-");
  BuildMenu();
  // Switching the panel off and on makes it read the login again; the values are checked only
  // after that.
  profile.gameObject().SetActive(false);
  profile.gameObject().SetActive(true);
  EXPECT_EQ(name.text(), UserLogin::data->user.name);
  EXPECT_EQ(id.text(), engine::Platform::deviceUniqueIdentifier());
}

TEST_F(SocialTest, PoliciesLinkOpensTheMakersPageFromTheSettings) {
  BuildMenu();
  face->PoliciesLink();
  ASSERT_EQ(opened.size(), 1U);
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  EXPECT_EQ(opened[0].rfind("https://", 0), 0U);
  EXPECT_NE(opened[0].find("/zelta/policies/"), std::string::npos);
  // Compared with the endpoint's own address, so the test does not depend on which host is set.
  EXPECT_EQ(opened[0], game::PoliciesEndpoint::Url());
}

}  // namespace
