/*
 * Drives the store screen through its public calls and checks the car on the stand, the buttons
 * offered and what a purchase changes in the save. AfterLoaded puts the preference car on the
 * stand, ShowStore activates the screen, ChooseCar browses, and Comprar opens a popup whose OK or
 * CANCEL settles the purchase. Three indexes must be kept apart: currentIndex is the car on the
 * stand, selectedCar is the store's own choice, and the SelectedCar preference is the stored car
 * to drive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "game/data/Economy.h"
#include "game/data/Files.h"
#include "game/data/Garage.h"
#include "game/data/Save.h"
#include "game/navigation/BlipPoint.h"
#include "game/navigation/BlipsBehaviour.h"
#include "game/store/MenuFlowManager.h"
#include "game/store/StoreUI.h"
#include "tests/game/store/StoreFixture.h"

namespace {

using game::StoreUI;

class StoreUITest : public store_tests::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The stand comes from the car shop's blip, as in the menu scene.
    engine::GameObject& blips = Child("Blips");
    auto& behaviour = blips.AddComponent<game::BlipsBehaviour>();
    auto& shop = Child("CarShop").AddComponent<game::BlipPoint>();
    shop.point = stand;
    behaviour.carShopBlip = shop;

    engine::GameObject& screen = Child("Store");
    // Inactive before StoreUI is added, so the references below are set by the time ShowStore
    // activates the screen.
    screen.SetActive(false);
    store = &screen.AddComponent<StoreUI>();
    store->database = catalog;
    store->carPrice = price;
    store->carName = name;
    store->aviso = aviso;
    store->unlock = unlock;
    store->buyOption = buy;
    store->boughtOption = &Child("Bought");
    store->aspects = aspects;
    store->nextBtn = next;
    store->prevBtn = prev;
    store->spawnPoint = &Child("SceneStand").transform();  // the scene's own, until shown
  }

  void ShowStore() { store->gameObject().SetActive(true); }
  // Gives a readable name even with no model, so a missing car fails the comparison instead of
  // dereferencing null.
  std::string OnStand() const {
    return store->currentCar ? store->currentCar->gameObject().name : std::string("(none)");
  }
  bool BuyShown() const { return Shown(store->buyOption.Get()); }
  bool BoughtShown() const { return Shown(store->boughtOption.Get()); }

  StoreUI* store = nullptr;
};

TEST_F(StoreUITest, MenuStartShowsThePreferenceCarOnTheBlipStand) {
  // No preference stored: car 0.
  auto& flow = Child("Flow").AddComponent<game::MenuFlowManager>();
  flow.store = store;
  // The frame runs the flow's start-up, which fills the stand although the store screen is still
  // inactive.
  Step();
  EXPECT_EQ(OnStand(), catalog->cars[0].model.name);
  EXPECT_EQ(name->text(), NameOf(0));
  EXPECT_EQ(price->text(), std::to_string(PriceOf(0)));

  // Showing takes the blip's stand, starts from the preference and shows the select group.
  engine::Prefs::SetInt("SelectedCar", 1);
  ShowStore();
  EXPECT_EQ(store->spawnPoint.Get(), stand);
  EXPECT_EQ(store->currentIndex, 1);
  EXPECT_TRUE(BoughtShown());
  EXPECT_FALSE(BuyShown());
  EXPECT_TRUE(next->interactable());
  EXPECT_TRUE(prev->interactable());

  // The model keeps the stand's x and z and its own height.
  store->Spawn(1);
  Step();
  // The stand moves after the car was spawned, so the next step must carry the car along. Its
  // height of 5 would show up in the car's y if the model copied it.
  stand->SetPosition({-3.0F, 5.0F, 7.0F});
  const float ownY = store->currentCar->transform().position().y;
  Step();
  const engine::Vector3 at = store->currentCar->transform().position();
  EXPECT_FLOAT_EQ(at.x, -3.0F);
  EXPECT_FLOAT_EQ(at.z, 7.0F);
  EXPECT_NEAR(at.y, ownY, 0.1F);
}

TEST_F(StoreUITest, BrowseButtonsFollowTheIndexAndOneCarDisablesBoth) {
  struct Case {
    std::size_t cars;
    int selected;
    bool next;
    bool prev;
  };
  // Next needs a car after the index and prev needs one before it: of 3 cars, index 0 opens only
  // next, index 1 opens both and index 2 opens only prev.
  for (const Case c : {Case{1, 0, false, false}, Case{3, 0, true, false}, Case{3, 1, true, true},
                       Case{3, 2, false, true}}) {
    // Hidden first, so that ShowStore below is a real activation. The buttons are checked after
    // AfterLoaded and again after showing, because both must leave them right.
    store->gameObject().SetActive(false);
    store->database = FirstCars(c.cars);
    engine::Prefs::SetInt("SelectedCar", c.selected);
    store->AfterLoaded();
    EXPECT_EQ(next->interactable(), c.next) << c.cars << " cars at " << c.selected;
    EXPECT_EQ(prev->interactable(), c.prev) << c.cars << " cars at " << c.selected;
    ShowStore();
    EXPECT_EQ(next->interactable(), c.next) << c.cars << " cars at " << c.selected;
    EXPECT_EQ(prev->interactable(), c.prev) << c.cars << " cars at " << c.selected;
  }
}

TEST_F(StoreUITest, BrowsingShowsBuyForCarsNotOwnedAndSelectForOwnedOnes) {
  store->AfterLoaded();
  ShowStore();
  store->ChooseCar(true);
  EXPECT_EQ(store->currentIndex, 1);
  EXPECT_TRUE(BuyShown());
  EXPECT_FALSE(BoughtShown());
  EXPECT_EQ(OnStand(), catalog->cars[1].model.name);
  EXPECT_TRUE(prev->interactable());
  const int last = static_cast<int>(catalog->cars.size()) - 1;
  // Ends only because each ChooseCar(true) moves the index forward; a call that left it in place
  // would loop forever.
  while (store->currentIndex < last)
    store->ChooseCar(true);
  EXPECT_FALSE(next->interactable());
  while (store->currentIndex > 0)
    store->ChooseCar(false);
  EXPECT_EQ(OnStand(), catalog->cars[0].model.name);
  EXPECT_FALSE(BuyShown());
  EXPECT_TRUE(BoughtShown());
  EXPECT_FALSE(prev->interactable());
  // A frame passes before the count, so models still waiting for destruction are not included.
  Step();
  // Each browse destroyed the model before it; only the last one is left.
  EXPECT_EQ(engine::FindObjectsOfType<game::CustomCarController>().size(), 1U);
}

TEST_F(StoreUITest, AnExactBalanceBuysLeavesZeroAndKeepsTheDrivingCar) {
  engine::Prefs::SetInt("SelectedCar", 0);
  store->AfterLoaded();
  ShowStore();
  store->ChooseCar(true);
  // Exactly the price, the lowest balance that still buys; one coin less is refused in the
  // too-few-coins test.
  game::Save::coins() = PriceOf(1);
  // Comprar only asks here. The coins, the garage and the unlock screen are checked after OK,
  // which carries the purchase out.
  store->Comprar();
  ASSERT_TRUE(AvisoUp());
  EXPECT_EQ(aviso->description->text(), StoreUI::kConfirmText);
  EXPECT_TRUE(DenyShown());
  aviso->OK();

  EXPECT_EQ(game::Save::coins(), 0);
  ASSERT_EQ(game::Save::cars().size(), 2U);
  // storeIndex is the catalog index, while the position in cars() is the order of ownership. Both
  // happen to be 1 here.
  EXPECT_EQ(game::Save::cars()[1].storeIndex, 1);
  EXPECT_EQ(store->selectedCar, 1);
  EXPECT_FALSE(BuyShown());
  EXPECT_TRUE(BoughtShown());
  EXPECT_TRUE(unlock->gameObject().activeSelf());
  EXPECT_EQ(OnStand(), catalog->cars[1].model.name);
  // Both files hold the purchase.
  game::Files::Flush();
  // Read back from the files, not from Save's memory, so the flush has to come first.
  EXPECT_EQ(game::Files::ReadFile<game::Garage>(".MVN_GAR").cars.size(), 2U);
  EXPECT_EQ(game::Files::ReadFile<game::Economy>(".MVN_ECO").coins, 0);
  // Not selected: the spawner still builds the old car, but the stand keeps the new one.
  EXPECT_EQ(engine::Prefs::GetInt("SelectedCar", -1), 0);
  // Leaving puts selectedCar on the stand, and the purchase set that to 1 although the preference
  // is still 0.
  store->OnQuit();
  EXPECT_EQ(store->currentIndex, 1);
  EXPECT_EQ(OnStand(), catalog->cars[1].model.name);

  // Selecting is the step that writes the preference; buying alone left it at 0.
  store->SelectCar();
  EXPECT_EQ(engine::Prefs::GetInt("SelectedCar", -1), 1);
}

TEST_F(StoreUITest, AnOwnedCarIsNeverSoldAgain) {
  store->AfterLoaded();
  ShowStore();
  // Far more than any price involved, so the refusal can only come from ownership.
  game::Save::coins() = 1000000;
  store->Comprar();  // the starter car on the stand
  EXPECT_EQ(aviso->description->text(), StoreUI::kOwnedText);
  EXPECT_FALSE(DenyShown());
  aviso->OK();
  // Gives the popup time to close before the next purchase opens it again.
  StepSeconds(1.0);
  EXPECT_EQ(game::Save::cars().size(), 1U);

  // Two presses before the confirmation: one copy, paid once.
  store->ChooseCar(true);
  store->Comprar();
  store->Comprar();
  aviso->OK();
  StepSeconds(1.0);
  store->Comprar();
  EXPECT_EQ(aviso->description->text(), StoreUI::kOwnedText);
  aviso->OK();
  EXPECT_EQ(game::Save::cars().size(), 2U);
  EXPECT_EQ(game::Save::coins(), 1000000 - PriceOf(1));
}

TEST_F(StoreUITest, TooFewCoinsShowsTheOneButtonPopupAndChangesNothing) {
  store->AfterLoaded();
  ShowStore();
  store->ChooseCar(true);
  // One coin short, the highest balance that must still be refused.
  game::Save::coins() = PriceOf(1) - 1;
  store->Comprar();
  ASSERT_TRUE(AvisoUp());
  EXPECT_EQ(aviso->description->text(), StoreUI::kNoCoinsText);
  EXPECT_FALSE(DenyShown());
  aviso->OK();
  EXPECT_EQ(game::Save::coins(), PriceOf(1) - 1);
  EXPECT_EQ(game::Save::cars().size(), 1U);
  EXPECT_TRUE(BuyShown());
  EXPECT_FALSE(unlock->gameObject().activeSelf());
}

TEST_F(StoreUITest, CancelRestoresTheStoredCarAndLeavingPutsItBackOnTheStand) {
  store->AfterLoaded();
  ShowStore();
  store->ChooseCar(true);
  store->Comprar();
  aviso->OK();  // car 1 bought, not selected: selectedCar 1, preference 0
  ASSERT_EQ(store->selectedCar, 1);
  StepSeconds(1.0);

  // Moves on to car 2, so the stand, selectedCar (1) and the preference (0) all differ before the
  // cancel.
  store->ChooseCar(true);
  game::Save::coins() = 100000;
  store->Comprar();
  // Cancelling takes selectedCar from the preference, so it becomes 0 and not the 1 it held before
  // this attempt.
  aviso->CANCEL();
  EXPECT_EQ(store->selectedCar, 0);
  EXPECT_EQ(game::Save::coins(), 100000);
  // The stand still has car 2 after the cancel; OnQuit replaces it with selectedCar, now 0.
  store->OnQuit();
  EXPECT_EQ(store->currentIndex, 0);
  EXPECT_EQ(OnStand(), catalog->cars[0].model.name);
}

TEST_F(StoreUITest, CarWasBoughtFindsTheFirstOwnedCar) {
  game::Save::cars().emplace_back(2);
  game::Save::cars().emplace_back(2);
  const std::optional<game::Car> owned = StoreUI::CarWasBought(2);
  ASSERT_TRUE(owned.has_value());
  // databaseIndex is the position in the garage, not in the catalog: the starter is at 0 and the
  // two copies of car 2 are at 1 and 2, so the first match gives 1.
  EXPECT_EQ(owned->databaseIndex, 1);
  EXPECT_FALSE(StoreUI::CarWasBought(1).has_value());
}

TEST_F(StoreUITest, APreferenceOutsideTheCatalogFallsBackToTheStarterCar) {
  auto& flow = Child("Flow").AddComponent<game::MenuFlowManager>();
  flow.store = store;
  // One value past the end of the catalog and one below zero, so both bounds are tested.
  for (const int damaged : {7, -1}) {
    engine::Prefs::SetInt("SelectedCar", damaged);
    // Cleared on each pass, so the warning found below belongs to this value and this load.
    log().Clear();
    store->AfterLoaded();
    EXPECT_EQ(store->currentIndex, 0);
    EXPECT_EQ(store->selectedCar, 0);
    EXPECT_EQ(OnStand(), catalog->cars[0].model.name);
    EXPECT_TRUE(log().Contains("SelectedCar " + std::to_string(damaged) +
                               " is outside the catalog; using car 0"));
    ShowStore();
    EXPECT_EQ(store->currentIndex, 0);
    // Hidden again so that the next pass's ShowStore activates the screen anew.
    store->gameObject().SetActive(false);
  }
  Step();  // the menu's start-up reads it too
  EXPECT_EQ(OnStand(), catalog->cars[0].model.name);
}

}  // namespace
