#pragma once

#include <memory>

#include "engine/core/math/Color.h"

namespace engine {
class Texture;
}

namespace content {

// Pictures for the map test scenes, drawn at run time until the city's own map art exists.

// A square road map of the world −scale … +scale m on x and z, `size` pixels a side: city
// blocks, a street every `streetSpacing` m, an avenue every second street, a park and a lake.
// Column = world x, rows from the top = world z from +scale down, as a map image lies on screen.
std::shared_ptr<engine::Texture> CityMapPicture(int size, float scale, float streetSpacing);

// What a place's pin shows on its coloured disc.
// kDrift, kRace and kDelivery mark the city's events.
enum class PinSymbol { kCar, kHouse, kFlag, kDrift, kRace, kDelivery };

// A round pin: a disc in `fill` with a white rim and a white symbol, 64 × 64 pixels.
std::shared_ptr<engine::Texture> PinPicture(engine::Color fill, PinSymbol symbol);
// The player's arrow, pointing up, 64 × 64 pixels.
std::shared_ptr<engine::Texture> CarArrowPicture();

}  // namespace content
