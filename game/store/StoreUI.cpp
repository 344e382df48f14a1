/*
 * Drives the menu store from one catalog index: start-up and each enabling read it from the saved
 * preference, browsing moves it, and Spawn puts that car's model, labels and gauge on the stand.
 * Buying passes Comprar's checks, then a confirmation, then Purchase, which writes the garage and
 * the coins. Spawning, browsing and buying need the catalog to be set; Refresh checks for it and
 * otherwise does nothing.
 */
#include "game/store/StoreUI.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/data/Save.h"
#include "game/navigation/BlipPoint.h"
#include "game/navigation/BlipsBehaviour.h"
#include "game/store/StoreStand.h"

namespace game {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& group, bool shown) {
  if (engine::GameObject* object = group.Get()) object->SetActive(shown);
}

}  // namespace

void StoreUI::AfterLoaded() {
  currentIndex = store_stand::ReadSelectedCar(*database);
  selectedCar = currentIndex;
  // Refresh sets only the index, stand, buttons and groups, so the model has to be built here.
  Spawn(currentIndex);
  Refresh();
}

void StoreUI::OnEnable() {
  Refresh();
}

// Every showing starts from the car to drive, which is owned by definition, so the garage is
// not consulted.
void StoreUI::Refresh() {
  if (!database) return;
  currentIndex = store_stand::ReadSelectedCar(*database);
  if (BlipsBehaviour* blips = BlipsBehaviour::instance()) {
    if (BlipPoint* shop = blips->carShopBlip.Get()) {
      // The shop marker's point, when there is one, replaces the stand held so far; otherwise that
      // one stays.
      if (shop->point) spawnPoint = shop->point;
    }
  }
  const int last = static_cast<int>(database->cars.size()) - 1;
  if (engine::Button* next = nextBtn.Get()) next->interactable() = currentIndex < last;
  if (engine::Button* prev = prevBtn.Get()) prev->interactable() = currentIndex > 0;
  SetShown(boughtOption, true);
  SetShown(buyOption, false);
}

void StoreUI::Spawn(int index) {
  store_stand::DestroyModel(currentCar);
  const SellingCar& car = database->cars.at(static_cast<std::size_t>(index));
  if (engine::Text* price = carPrice.Get()) price->text() = std::to_string(car.price);
  if (engine::Text* name = carName.Get()) name->text() = car.name;
  currentCar = store_stand::SpawnModel(car, *spawnPoint);
  if (CarAspects* gauge = aspects.Get()) gauge->Active(car);
}

void StoreUI::SetBrowseButtons() {
  const int count = static_cast<int>(database->cars.size());
  if (engine::Button* next = nextBtn.Get()) next->interactable() = currentIndex + 1 != count;
  if (engine::Button* prev = prevBtn.Get()) prev->interactable() = currentIndex != 0;
}

void StoreUI::ChooseCar(bool next) {
  store_stand::DestroyModel(currentCar);
  // No clamp here: the range rests on SetBrowseButtons turning off the button at either end, since
  // Spawn's at() throws for an index outside the catalog. With 4 cars, stepping from 2 to 3 turns
  // next off (3 + 1 == 4).
  currentIndex += next ? 1 : -1;
  SetBrowseButtons();
  const bool owned = CarWasBought(currentIndex).has_value();
  SetShown(buyOption, !owned);
  SetShown(boughtOption, owned);
  Spawn(currentIndex);
}

std::optional<Car> StoreUI::CarWasBought(int index) {
  return store_stand::FindOwned(index);
}

void StoreUI::Comprar() {
  const int price = database->cars.at(static_cast<std::size_t>(currentIndex)).price;
  // The buy group is hidden for owned cars, but the stand may show an owned car behind it.
  if (CarWasBought(currentIndex)) {
    aviso->Show(
        kOwnedText, [] {}, nullptr);
    return;
  }
  // Coins equal to the price are enough: 500 coins buy a car priced 500, 499 do not.
  if (Save::coins() < price) {
    aviso->Show(
        kNoCoinsText, [] {}, nullptr);
    return;
  }
  const engine::Ref<StoreUI> self(this);
  aviso->Show(
      kConfirmText,
      [self, price] {
        if (StoreUI* store = self.Get()) store->Purchase(price);
      },
      [self] {
        // Declining sets the chosen car back to the preference's; the browsed car stays on the
        // stand.
        if (StoreUI* store = self.Get())
          store->selectedCar = store_stand::ReadSelectedCar(*store->database);
      });
}

void StoreUI::Purchase(int price) {
  if (CarWasBought(currentIndex)) return;
  // OnQuit now keeps the new car on the stand; writing the preference is left to SelectCar.
  selectedCar = currentIndex;
  Save::coins() -= price;
  Save::cars().emplace_back(currentIndex);
  // The garage first: a crash between the two writes leaves the car and the coins, never
  // coins spent on nothing.
  Save::instance().SaveCars();
  Save::instance().SaveEconomy();
  SetShown(buyOption, false);
  SetShown(boughtOption, true);
  Spawn(currentIndex);
  if (UnlockPanel* panel = unlock.Get()) {
    panel->SetUlockable(database->cars.at(static_cast<std::size_t>(currentIndex)), nullptr);
  }
}

void StoreUI::SelectCar() {
  engine::Prefs::SetInt(store_stand::kSelectedCarKey, currentIndex);
  Select();
}

void StoreUI::Select() {
  selectedCar = currentIndex;
  engine::Prefs::SetInt(store_stand::kSelectedCarKey, currentIndex);
}

void StoreUI::OnQuit() {
  // The chosen car is already the one on display, so its model is not rebuilt.
  if (currentIndex == selectedCar) return;
  Spawn(selectedCar);
  currentIndex = selectedCar;
}

void StoreUI::Update() {
  CustomCarController* model = currentCar.Get();
  const engine::Transform* stand = spawnPoint.Get();
  if (model == nullptr || stand == nullptr) return;
  store_stand::FollowStand(*model, *stand);
}

}  // namespace game
