/*
 * Checks the store opened during play: browsing cars on a stand, buying one and being told that it
 * went to the garage. SetSpawnPosition opens the store at the first car, ChooseCar moves along the
 * catalog, and Comprar only shows a message. The coins and the car change hands when that message
 * is confirmed with OK, so most purchases here are a pair of calls with steps for the popup's
 * fade.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "game/data/Save.h"
#include "game/store/InGameStoreUI.h"
#include "tests/game/store/StoreFixture.h"

namespace {

using game::InGameStoreUI;

class InGameStoreUITest : public store_tests::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    engine::GameObject& screen = Child("InGameStore");
    // The screen starts closed, so that the tests themselves perform the first opening.
    screen.SetActive(false);
    store = &screen.AddComponent<InGameStoreUI>();
    store->database = catalog;
    store->carPrice = price;
    store->carName = name;
    store->buyOption = buy;
    store->boughtWarn = &Child("Owned");
    store->aspects = aspects;
    store->aviso = aviso;
    store->unlock = unlock;
    store->nextBtn = next;
    store->prevBtn = prev;
  }

  std::string OnStand() const {
    return store->currentCar ? store->currentCar->gameObject().name : std::string("(none)");
  }
  bool OwnedShown() const { return Shown(store->boughtWarn.Get()); }
  int LiveModels() const {
    int alive = 0;
    for (game::CustomCarController* car : engine::FindObjectsOfType<game::CustomCarController>()) {
      // A destroyed object can still be found until the frame ends, so models already on their way
      // out are not counted.
      if (!car->gameObject().IsDestroying()) ++alive;
    }
    return alive;
  }

  InGameStoreUI* store = nullptr;
};

TEST_F(InGameStoreUITest, EveryOpeningShowsEntryZeroAndClosingRemovesTheModel) {
  store->SetSpawnPosition(stand);
  EXPECT_EQ(store->currentIndex, 0);
  EXPECT_EQ(OnStand(), catalog->cars[0].model.name);
  EXPECT_TRUE(OwnedShown());  // car 0 is the starter car
  EXPECT_FALSE(Shown(buy));
  EXPECT_FALSE(prev->interactable());
  const int last = static_cast<int>(catalog->cars.size()) - 1;
  // Ends on the last entry, where the next button must be off, just as the previous button is at
  // entry zero.
  while (store->currentIndex < last)
    store->ChooseCar(true);
  EXPECT_EQ(OnStand(), catalog->cars.back().model.name);
  EXPECT_FALSE(OwnedShown());
  EXPECT_FALSE(next->interactable());
  Step();

  store->gameObject().SetActive(false);
  Step();
  EXPECT_EQ(LiveModels(), 0);
  store->SetSpawnPosition(stand);
  EXPECT_EQ(store->currentIndex, 0);
  EXPECT_EQ(OnStand(), catalog->cars[0].model.name);

  // Closed and reopened within one frame: the old model's destroy is still pending.
  store->ChooseCar(true);
  store->gameObject().SetActive(false);
  store->SetSpawnPosition(stand);
  EXPECT_EQ(store->currentIndex, 0);
  // The step carries out the pending destroy. The new model must survive it, and the old one must
  // not remain beside it.
  Step();
  EXPECT_EQ(OnStand(), catalog->cars[0].model.name);
  EXPECT_EQ(LiveModels(), 1);
}

TEST_F(InGameStoreUITest, PurchaseGoesToTheGarageAndSaysSoAfterTheUnlock) {
  engine::Prefs::SetInt("SelectedCar", 0);
  store->SetSpawnPosition(stand);
  store->ChooseCar(true);
  Step();
  // Exactly the price: having just enough must do, and the balance then ends at 0.
  game::Save::coins() = PriceOf(1);
  store->Comprar();
  EXPECT_EQ(aviso->description->text(), InGameStoreUI::kConfirmText);
  EXPECT_TRUE(DenyShown());
  aviso->OK();
  EXPECT_EQ(game::Save::coins(), 0);
  ASSERT_EQ(game::Save::cars().size(), 2U);
  EXPECT_EQ(game::Save::cars()[1].storeIndex, 1);
  ASSERT_TRUE(unlock->gameObject().activeSelf());
  // The model stays, the car to drive stays the old one, and it can no longer be bought.
  EXPECT_FALSE(OwnedShown());
  EXPECT_FALSE(Shown(buy));
  EXPECT_EQ(OnStand(), catalog->cars[1].model.name);
  EXPECT_EQ(engine::Prefs::GetInt("SelectedCar", -1), 0);
  // Dismissed at once, while the purchase popup is still fading out: the notice must stay up.
  unlock->Dismis();
  EXPECT_TRUE(OwnedShown());
  // Long enough for the purchase popup's fade to end, which must not take the newer notice down
  // with it.
  StepSeconds(1.0);
  ASSERT_TRUE(AvisoUp());
  EXPECT_EQ(aviso->description->text(), InGameStoreUI::kInGarageText);
  EXPECT_FALSE(DenyShown());
}

TEST_F(InGameStoreUITest, AnOwnedCarIsNeverSoldAgain) {
  store->SetSpawnPosition(stand);
  game::Save::coins() = 1000000;
  store->Comprar();  // the starter car
  EXPECT_EQ(aviso->description->text(), InGameStoreUI::kOwnedText);
  EXPECT_FALSE(DenyShown());
  aviso->OK();
  StepSeconds(1.0);
  EXPECT_EQ(game::Save::coins(), 1000000);
  EXPECT_EQ(game::Save::cars().size(), 1U);

  // Bought once, then the confirmation of an earlier press comes in: still one copy.
  store->ChooseCar(true);
  store->Comprar();
  // Two presses before a single confirmation. The price is taken once, and a later press gets the
  // notice that the car is owned.
  store->Comprar();
  aviso->OK();
  StepSeconds(1.0);
  store->Comprar();
  EXPECT_EQ(aviso->description->text(), InGameStoreUI::kOwnedText);
  aviso->OK();
  ASSERT_EQ(game::Save::cars().size(), 2U);
  EXPECT_EQ(game::Save::coins(), 1000000 - PriceOf(1));

  // Browsing back onto it later: the notice, no buy button.
  store->ChooseCar(false);
  store->ChooseCar(true);
  EXPECT_TRUE(OwnedShown());
  EXPECT_FALSE(Shown(buy));
}

TEST_F(InGameStoreUITest, CancelOrTooFewCoinsLeaveEverythingUnchanged) {
  store->SetSpawnPosition(stand);
  store->ChooseCar(true);
  game::Save::coins() = PriceOf(1);
  store->Comprar();
  aviso->CANCEL();
  StepSeconds(1.0);
  // One coin below the price is the closest case that must be refused. Its message has no deny
  // button, and confirming it buys nothing.
  game::Save::coins() = PriceOf(1) - 1;
  store->Comprar();
  EXPECT_EQ(aviso->description->text(), InGameStoreUI::kNoCoinsText);
  EXPECT_FALSE(DenyShown());
  aviso->OK();
  EXPECT_EQ(game::Save::coins(), PriceOf(1) - 1);
  EXPECT_EQ(game::Save::cars().size(), 1U);
  EXPECT_FALSE(unlock->gameObject().activeSelf());
}

// SetSpawnPosition is not called here, so there is nowhere to put a model. The store logs that and
// leaves the current car and the name label empty.
TEST_F(InGameStoreUITest, WithoutAStandSpawnLogsAndShowsNoModel) {
  store->ChooseCar(0);
  EXPECT_TRUE(log().Contains(InGameStoreUI::kNoStandLog));
  EXPECT_FALSE(store->currentCar);
  EXPECT_EQ(LiveModels(), 0);
  EXPECT_EQ(name->text(), "");
}

}  // namespace
