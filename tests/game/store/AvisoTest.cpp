/*
 * Opens a popup with a message and callbacks, presses its buttons and checks which callbacks run
 * and when the popup goes away. Show stores the callbacks and activates the object; OK and CANCEL
 * each use up their own callback, and the popup stays active until its fade has finished.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/store/Aviso.h"
#include "tests/support/EngineFixture.h"

namespace {

using game::Aviso;

class AvisoTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::GameObject& go = engine::GameObject::Create("Aviso");
    go.SetActive(false);
    aviso = &go.AddComponent<Aviso>();
    aviso->background =
        engine::GameObject::Create("Back", &go.transform()).AddComponent<engine::CanvasGroup>();
    aviso->foreground =
        engine::GameObject::Create("Front", &go.transform()).AddComponent<engine::CanvasGroup>();
    aviso->description =
        engine::GameObject::Create("Text", &go.transform()).AddComponent<engine::Text>();
    aviso->denyButton =
        engine::GameObject::Create("Deny", &go.transform()).AddComponent<engine::Button>();
  }
  bool DenyShown() { return aviso->denyButton->gameObject().activeSelf(); }
  bool Up() { return aviso->gameObject().activeSelf(); }

  Aviso* aviso = nullptr;
};

TEST_F(AvisoTest, ShowWithoutCancelHidesTheCancelButton) {
  aviso->Show(
      "Sem moedas suficientes", [] {}, nullptr);
  EXPECT_EQ(Aviso::instance(), aviso);
  EXPECT_TRUE(Up());
  EXPECT_FALSE(DenyShown());
  EXPECT_EQ(aviso->description->text(), "Sem moedas suficientes");
  // The same popup is reused, so a Show with a cancel action has to bring back the button that the
  // first Show hid.
  aviso->Show(
      "Gostaria de comprar este carro?\n", [] {}, [] {});
  EXPECT_TRUE(DenyShown());
}

TEST_F(AvisoTest, OkRunsItsActionOnceEvenWhenPressedAgainDuringTheFade) {
  int confirmed = 0;
  int cancelled = 0;
  aviso->Show(
      "?", [&] { ++confirmed; }, [&] { ++cancelled; });
  StepSeconds(0.5);
  aviso->OK();
  EXPECT_EQ(confirmed, 1);
  StepSeconds(0.1);
  // The fade is still running 0.1 s after OK, so the popup can take a second press, which must
  // find the action already used up.
  EXPECT_TRUE(Up());
  aviso->OK();
  StepSeconds(0.3);
  EXPECT_EQ(confirmed, 1);
  EXPECT_FALSE(Up());
  // OK clears only its own action.
  aviso->CANCEL();
  aviso->CANCEL();
  EXPECT_EQ(cancelled, 1);
}

TEST_F(AvisoTest, ActionThatShowsThePopupAgainKeepsTheNewAction) {
  int second = 0;
  aviso->Show(
      "first",
      [&] {
        aviso->Show(
            "second", [&] { ++second; }, nullptr);
      },
      nullptr);
  // The action calls Show while OK is still running. Clearing the stored action after running it
  // would wipe out the new one, and the second OK would do nothing.
  aviso->OK();
  aviso->OK();
  EXPECT_EQ(second, 1);
}

}  // namespace
