#pragma once

#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/car/CustomCarController.h"
#include "game/data/Car.h"
#include "game/store/Aviso.h"
#include "game/store/CarAspects.h"
#include "game/store/GameStoreScriptable.h"
#include "game/store/UnlockPanel.h"

namespace game {

// The menu's car store: one catalog car at a time as a live model on the stand, with its
// name, price and capacity; buys with coins after a confirmation and picks the car to drive.
// `currentIndex` follows browsing, `selectedCar` the car the screen treats as chosen, which the
// stand goes back to when the player leaves.
class StoreUI : public engine::Component {
 public:
  std::shared_ptr<const GameStoreScriptable> database;
  int currentIndex = 0;                         // catalog index on display
  int selectedCar = 0;                          // catalog index treated as chosen
  engine::Ref<CustomCarController> currentCar;  // the display model this screen made
  engine::Ref<engine::Transform> spawnPoint;    // the stand
  engine::Ref<engine::Text> carPrice;           // decimal digits only
  engine::Ref<engine::Text> carName;
  engine::Ref<Aviso> aviso;
  engine::Ref<UnlockPanel> unlock;
  engine::Ref<engine::GameObject> buyOption;     // price and buy button: car not owned
  engine::Ref<engine::GameObject> boughtOption;  // select button: car owned
  engine::Ref<CarAspects> aspects;
  engine::Ref<engine::Button> nextBtn;
  engine::Ref<engine::Button> prevBtn;

  static constexpr const char* kNoCoinsText = "Você não possui moedas o suficiente.";
  static constexpr const char* kOwnedText = "Este carro já é seu";
  static constexpr const char* kConfirmText = "Gostaria de comprar este carro?\n";

  // Start-up, once saved data exists: the preference's car on the stand, then the refresh of
  // a showing.
  void AfterLoaded();
  // Puts catalog car `index` on the stand with its labels and gauge.
  void Spawn(int index);
  // The browse buttons: true from next, false from previous.
  void ChooseCar(bool next);
  // The first owned car of catalog index `index`.
  static std::optional<Car> CarWasBought(int index);
  // The buy button: asks first, or says the coins are short.
  void Comprar();
  // The select button.
  void SelectCar();
  void Select();
  // Leaving the store: the stand goes back to the chosen car.
  void OnQuit();

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Refresh();
  void Purchase(int price);
  void SetBrowseButtons();
};

}  // namespace game
