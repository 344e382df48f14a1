#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/math/Vector3.h"
#include "game/navigation/GPS.h"
#include "game/navigation/Ponto.h"

namespace testing_support {

// The route search and the nearest-waypoint query written the plain way: open and closed lists
// scanned front to back, every node reset before each search, every node scanned for the
// nearest. The GPS must give exactly what this gives; tests compare the two and the benchmark
// measures the difference.
class LiteralRoute {
 public:
  explicit LiteralRoute(game::GPS& gps) : gps_(gps) {}

  // Index of the nearest node, -1 when none is closer than the largest float.
  int Nearest(engine::Vector3 position) const {
    float best = std::numeric_limits<float>::max();
    int bestIndex = -1;
    for (std::size_t i = 0; i < gps_.pontos.size(); ++i) {
      const float d = (gps_.pontos[i].posicao - position).sqrMagnitude();
      if (d < best) {
        best = d;
        bestIndex = static_cast<int>(i);
      }
    }
    return bestIndex;
  }

  void FindRoute(game::Ponto& inicio, game::Ponto& destino) {
    open_.clear();
    closed_.clear();
    open_.push_back(&inicio);
    for (game::Ponto& node : gps_.pontos) {
      node.gCost = std::numeric_limits<std::int32_t>::max();
      node.origem = nullptr;
    }
    inicio.gCost = 0;
    inicio.hCost = game::GPS::CalcularDistancia(inicio, destino);
    while (!open_.empty()) {
      game::Ponto* current = game::GPS::MenorFCost(open_);
      if (current == &destino) {
        gps_.rota = game::GPS::RetornarCaminho(destino);
        gps_.MostrarRota(destino.posicao);
      }
      open_.erase(std::find(open_.begin(), open_.end(), current));
      closed_.push_back(current);
      for (game::Ponto* n : current->Destinos) {
        if (std::find(closed_.begin(), closed_.end(), n) != closed_.end()) continue;
        const auto tentative = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(current->gCost) +
            static_cast<std::uint32_t>(game::GPS::CalcularDistancia(*current, *n)));
        if (tentative < n->gCost) {
          n->origem = current;
          n->gCost = tentative;
          n->hCost = game::GPS::CalcularDistancia(*n, destino);
          if (std::find(open_.begin(), open_.end(), n) == open_.end()) open_.push_back(n);
        }
      }
    }
  }

 private:
  game::GPS& gps_;
  std::vector<game::Ponto*> open_;
  std::vector<game::Ponto*> closed_;
};

}  // namespace testing_support
