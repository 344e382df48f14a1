/*
 * Numbers a new car by garage size before insertion: the third gets 2.
 */
#include "game/data/Car.h"

#include "game/data/Save.h"

namespace game {

Car::Car(int storeIndex)
    : databaseIndex(static_cast<int>(Save::cars().size())), storeIndex(storeIndex) {}

}  // namespace game
