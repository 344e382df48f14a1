#include "game/navigation/Ponto.h"

namespace game {

std::int32_t Ponto::fCost() const {
  // The costs are 32-bit and their sum wraps, as the stored integers would; unsigned
  // arithmetic keeps that defined.
  const std::uint32_t sum = static_cast<std::uint32_t>(gCost) + static_cast<std::uint32_t>(hCost) +
                            static_cast<std::uint32_t>(peso);
  return static_cast<std::int32_t>(sum);
}

}  // namespace game
