#pragma once

namespace game {

// What a car light is for.
enum class CarLightType {
  Farol = 0,            // headlight
  Alerta_Direito = 1,   // right indicator
  Alerta_Esquerdo = 2,  // left indicator
  Freio = 3,            // brake light
};

}  // namespace game
