#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Record.h"
#include "game/data/CustomsItems.h"

namespace content {

// One car model as data (assets/Cars/CarModels.json): its identity, shape, wheels and the
// customisation record configured on it. Lengths in metres along the car (z forward), heights
// from the ground.
struct CarModel {
  std::string id;                          // model identifier: its customisation file is "Z_" + id
  std::string name;                        // shown name
  float mass = 1200.0F;                    // kg
  float length = 4.2F;                     // m, bumper to bumper
  float halfWidth = 0.9F;                  // m
  float bodyBottom = 0.4F;                 // m, sill height
  float trunkHeight = 0.95F;               // m, top of the boot
  float beltHeight = 1.0F;                 // m, where the windows start
  float hoodHeight = 0.92F;                // m, top of the bonnet
  float roofHeight = 1.45F;                // m
  float cabinRear = -1.2F;                 // m, rear end of the glasshouse
  float cabinFront = 0.9F;                 // m, foot of the windscreen
  float wheelRadius = 0.35F;               // m
  float tyreWidth = 0.24F;                 // m
  float halfTrack = 0.8F;                  // m, wheel centre from the centre line
  float halfWheelbase = 1.3F;              // m
  float mountHeight = 0.5F;                // m, wheel centre at full compression
  float maxCameraDistance = 8.0F;          // m
  float maxCameraDistanceTrailer = 14.0F;  // m
  game::CustomsItems items;                // the record configured on the model

  static constexpr auto Fields() {
    return std::tuple{
        engine::Field("id", &CarModel::id),
        engine::Field("name", &CarModel::name),
        engine::Field("mass", &CarModel::mass),
        engine::Field("length", &CarModel::length),
        engine::Field("halfWidth", &CarModel::halfWidth),
        engine::Field("bodyBottom", &CarModel::bodyBottom),
        engine::Field("trunkHeight", &CarModel::trunkHeight),
        engine::Field("beltHeight", &CarModel::beltHeight),
        engine::Field("hoodHeight", &CarModel::hoodHeight),
        engine::Field("roofHeight", &CarModel::roofHeight),
        engine::Field("cabinRear", &CarModel::cabinRear),
        engine::Field("cabinFront", &CarModel::cabinFront),
        engine::Field("wheelRadius", &CarModel::wheelRadius),
        engine::Field("tyreWidth", &CarModel::tyreWidth),
        engine::Field("halfTrack", &CarModel::halfTrack),
        engine::Field("halfWheelbase", &CarModel::halfWheelbase),
        engine::Field("mountHeight", &CarModel::mountHeight),
        engine::Field("maxCameraDistance", &CarModel::maxCameraDistance),
        engine::Field("maxCameraDistanceTrailer", &CarModel::maxCameraDistanceTrailer),
        engine::Field("items", &CarModel::items)};
  }
};

// The list of car models, in catalog order.
struct CarModels {
  std::vector<CarModel> models;
  static constexpr auto Fields() { return std::tuple{engine::Field("models", &CarModels::models)}; }
};

}  // namespace content
