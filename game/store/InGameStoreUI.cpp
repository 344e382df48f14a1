/*
 * Runs a shop at a stand in the world: SetSpawnPosition takes the stand and activates the object,
 * and ChooseCar sets the index, buttons and groups before Spawn builds the model. Disabling drops
 * that model, and the emptied reference is what makes the next opening begin at the first car.
 * Buying goes from Comprar through a confirmation to Purchase, then to the unlock panel, whose
 * dismissal leads to AfterUnlock.
 */
#include "game/store/InGameStoreUI.h"

#include <string>

#include "engine/core/Log.h"
#include "game/data/Save.h"
#include "game/store/StoreStand.h"

namespace game {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& group, bool shown) {
  if (engine::GameObject* object = group.Get()) object->SetActive(shown);
}

}  // namespace

void InGameStoreUI::SetSpawnPosition(engine::Ref<engine::Transform> pos) {
  spawnPoint_ = pos;
  gameObject().SetActive(true);
  // The int literal picks the index overload, not the bool one. A model still standing means the
  // store is already open, so its car stays.
  if (!currentCar) ChooseCar(0);
}

void InGameStoreUI::OnEnable() {
  const int last = database ? static_cast<int>(database->cars.size()) - 1 : 0;
  if (engine::Button* next = nextBtn.Get()) next->interactable() = currentIndex < last;
  if (engine::Button* prev = prevBtn.Get()) prev->interactable() = currentIndex > 0;
  SetShown(boughtWarn, true);
  SetShown(buyOption, false);
}

void InGameStoreUI::OnDisable() {
  store_stand::DestroyModel(currentCar);
}

void InGameStoreUI::ChooseCar(bool next) {
  store_stand::DestroyModel(currentCar);
  ChooseCar(currentIndex + (next ? 1 : -1));
}

void InGameStoreUI::ChooseCar(int index) {
  currentIndex = index;
  const int count = static_cast<int>(database->cars.size());
  // With 3 cars, index 0 turns previous off and index 2 turns next off (2 + 1 == 3), which keeps
  // browsing inside the catalog.
  if (engine::Button* next = nextBtn.Get()) next->interactable() = index + 1 != count;
  if (engine::Button* prev = prevBtn.Get()) prev->interactable() = currentIndex != 0;
  const bool owned = CarWasBought(currentIndex).has_value();
  SetShown(buyOption, !owned);
  SetShown(boughtWarn, owned);
  Spawn(currentIndex);
}

void InGameStoreUI::Spawn(int index) {
  const engine::Transform* stand = spawnPoint_.Get();
  // Without a stand no model is built and the labels keep their text, though ChooseCar has already
  // moved the index and switched the groups.
  if (stand == nullptr) {
    engine::Log::Info(kNoStandLog);
    return;
  }
  store_stand::DestroyModel(currentCar);
  const SellingCar& car = database->cars.at(static_cast<std::size_t>(index));
  if (engine::Text* price = carPrice.Get()) price->text() = std::to_string(car.price);
  if (engine::Text* name = carName.Get()) name->text() = car.name;
  currentCar = store_stand::SpawnModel(car, *stand);
  if (CarAspects* gauge = aspects.Get()) gauge->Active(car);
}

std::optional<Car> InGameStoreUI::CarWasBought(int index) {
  return store_stand::FindOwned(index);
}

void InGameStoreUI::Comprar() {
  const int price = database->cars.at(static_cast<std::size_t>(currentIndex)).price;
  if (CarWasBought(currentIndex)) {
    aviso->Show(
        kOwnedText, [] {}, nullptr);
    return;
  }
  if (Save::coins() < price) {
    aviso->Show(
        kNoCoinsText, [] {}, nullptr);
    return;
  }
  // The popup may outlast the store, so its callback holds a reference and does nothing once the
  // store is gone.
  const engine::Ref<InGameStoreUI> self(this);
  aviso->Show(
      kConfirmText,
      [self, price] {
        if (InGameStoreUI* store = self.Get()) store->Purchase(price);
      },
      [] {});
}

void InGameStoreUI::Purchase(int price) {
  // Bought meanwhile (a second confirmation of the same car): never a second copy.
  if (CarWasBought(currentIndex)) return;
  Save::coins() -= price;
  Save::cars().emplace_back(currentIndex);
  // Garage before coins: an interruption between the two writes cannot leave coins spent without
  // the car.
  Save::instance().SaveCars();
  Save::instance().SaveEconomy();
  SetShown(buyOption, false);
  const engine::Ref<InGameStoreUI> self(this);
  if (UnlockPanel* panel = unlock.Get()) {
    // The owned notice and the garage message wait until the celebration is dismissed.
    panel->SetUlockable(database->cars.at(static_cast<std::size_t>(currentIndex)), [self] {
      if (InGameStoreUI* store = self.Get()) store->AfterUnlock();
    });
  }
}

void InGameStoreUI::AfterUnlock() {
  SetShown(boughtWarn, true);
  aviso->Show(
      kInGarageText, [] {}, nullptr);
}

void InGameStoreUI::Update() {
  CustomCarController* model = currentCar.Get();
  const engine::Transform* stand = spawnPoint_.Get();
  if (model == nullptr || stand == nullptr) return;
  store_stand::FollowStand(*model, *stand);
}

}  // namespace game
