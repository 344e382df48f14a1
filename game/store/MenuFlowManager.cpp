/*
 * Start-up spawns the saved car directly and leaves the store's currentIndex and selectedCar
 * alone.
 */
#include "game/store/MenuFlowManager.h"

#include "game/store/StoreStand.h"

namespace game {

void MenuFlowManager::Start() {
  StoreUI& stand = *store;
  stand.Spawn(store_stand::ReadSelectedCar(*stand.database));
}

}  // namespace game
