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

// The dealership in the city: browses the catalog at a stand in the world and buys into the
// garage. It selects nothing; the player is told the car waits in the garage.
class InGameStoreUI : public engine::Component {
 public:
  std::shared_ptr<const GameStoreScriptable> database;
  int currentIndex = 0;                         // catalog index on display
  engine::Ref<CustomCarController> currentCar;  // the display model this store made
  engine::Ref<engine::Text> carPrice;           // decimal digits only
  engine::Ref<engine::Text> carName;
  engine::Ref<engine::GameObject> buyOption;   // price and buy button, for cars not owned
  engine::Ref<engine::GameObject> boughtWarn;  // "already yours"
  engine::Ref<CarAspects> aspects;
  engine::Ref<Aviso> aviso;
  engine::Ref<UnlockPanel> unlock;
  engine::Ref<engine::Button> nextBtn;
  engine::Ref<engine::Button> prevBtn;

  static constexpr const char* kNoCoinsText = "Você não possui moedas o suficiente.";
  static constexpr const char* kOwnedText = "Este carro já é seu";
  static constexpr const char* kConfirmText = "Gostaria de comprar este carro?\n";
  static constexpr const char* kInGarageText = "O carro estará disponível em sua garagem";
  static constexpr const char* kNoStandLog = "spawn point null";

  // Opens the store at stand `pos`; an opening after a close starts at catalog entry 0.
  void SetSpawnPosition(engine::Ref<engine::Transform> pos);
  // The browse buttons: true from next, false from previous.
  void ChooseCar(bool next);
  void ChooseCar(int index);
  void Spawn(int index);
  static std::optional<Car> CarWasBought(int index);
  // The buy button; a car already in the garage is not sold again.
  void Comprar();

  const engine::Ref<engine::Transform>& spawnPoint() const { return spawnPoint_; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Purchase(int price);
  void AfterUnlock();

  engine::Ref<engine::Transform> spawnPoint_;  // set only by SetSpawnPosition
};

}  // namespace game
