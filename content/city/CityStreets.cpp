/*
 * Turns a world position into a street name. The constructor copies the road centres and half the
 * road width out of the layout, so the object does not need the layout afterwards. NameAt finds
 * the nearest road line separately on x and on z, then gets the words from RuaName and
 * AvenidaName, which depend on the index alone.
 */
#include "content/city/CityStreets.h"

#include <array>
#include <cmath>

namespace content {

namespace {

// West to east.
constexpr std::array<const char*, 17> kRuas = {
    "Rua das Flores",       "Rua do Comércio",    "Rua da Aurora",       "Rua dos Andradas",
    "Rua das Palmeiras",    "Rua do Sol",         "Rua da Alegria",      "Rua dos Ipês",
    "Rua Sete de Setembro", "Rua da Harmonia",    "Rua das Laranjeiras", "Rua do Mercado",
    "Rua da Consolação",    "Rua dos Pescadores", "Rua da Lapa",         "Rua do Porto",
    "Rua da Estação"};
// South to north.
constexpr std::array<const char*, 17> kAvenidas = {
    "Avenida Beira-Mar",  "Avenida Brasil",        "Avenida Atlântica",   "Avenida Central",
    "Avenida das Nações", "Avenida da Liberdade",  "Avenida do Contorno", "Avenida dos Estados",
    "Avenida Boa Vista",  "Avenida das Américas",  "Avenida do Lago",     "Avenida da Saudade",
    "Avenida Rio Branco", "Avenida Independência", "Avenida das Acácias", "Avenida do Farol",
    "Avenida Primavera"};

// The index of the road line nearest `coordinate` and how far it is.
std::pair<std::size_t, float> Nearest(const std::vector<float>& roads, float coordinate) {
  // Only a strictly smaller distance replaces the best, so a tie keeps the lower index.
  std::size_t best = 0;
  float distance = INFINITY;
  for (std::size_t i = 0; i < roads.size(); ++i) {
    const float d = std::abs(roads[i] - coordinate);
    if (d < distance) {
      distance = d;
      best = i;
    }
  }
  return {best, distance};
}

}  // namespace

CityStreets::CityStreets(const CityLayout& city)
    : roads_(city.roads), halfRoad_(city.settings.roadWidth * 0.5F) {}

std::string CityStreets::RuaName(std::size_t index) {
  // Index 17 is past the table and gives "Rua 18", counting from one.
  return index < kRuas.size() ? kRuas[index] : "Rua " + std::to_string(index + 1);
}

std::string CityStreets::AvenidaName(std::size_t index) {
  return index < kAvenidas.size() ? kAvenidas[index] : "Avenida " + std::to_string(index + 1);
}

std::string CityStreets::NameAt(engine::Vector3 position) const {
  if (roads_.empty()) return {};
  const auto [rua, offRua] = Nearest(roads_, position.x);
  const auto [avenida, offAvenida] = Nearest(roads_, position.z);
  // With 16 m roads, offsets of 3 m and 7 m make a corner; 3 m and 9 m do not.
  if (offRua <= halfRoad_ && offAvenida <= halfRoad_) {
    return RuaName(rua) + " com " + AvenidaName(avenida);
  }
  // Points inside a block also end here and take the nearer line's name; an exact tie goes to the
  // Rua.
  return offRua <= offAvenida ? RuaName(rua) : AvenidaName(avenida);
}

}  // namespace content
