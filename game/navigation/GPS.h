#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector3.h"
#include "game/navigation/Point.h"
#include "game/navigation/Ponto.h"
#include "game/navigation/RouteOpenSet.h"
#include "game/navigation/WaypointGrid.h"

namespace engine {
class GameObject;
}

namespace game {

class RouteDrawer;

// The city's route finder. When it starts it turns the stored waypoint graph into search nodes;
// LigarGPS finds a route from the waypoint nearest the origin (the player's car) to the one
// nearest the destination, the tracking step keeps it current while the car moves, and the GPS
// turns itself off on arrival. The minimap draws `route`.
class GPS : public engine::Component {
 public:
  std::vector<Point> points;                // the authored graph
  float distanciadestino = 20.0F;           // arrival radius, m
  float distanciadestinosqr = 0.0F;         // its square, set when the graph is built
  std::vector<engine::Vector3> route;       // current route positions, start to destination
  engine::Ref<engine::Transform> origemT;   // the route's origin (the car)
  engine::Ref<engine::Transform> destinoT;  // the route's destination
  std::vector<Ponto> pontos;                // the search graph, same order as `points`
  std::vector<Ponto*> rota;                 // nodes of the current route, start first
  engine::Ref<RouteDrawer> routeDrawer;     // the world-space line, on the same object
  float tempo = 0.0F;                       // s since the last re-route check
  float limiteTempo = 0.1F;                 // s between re-route checks
  bool gpsAtivado = false;                  // the GPS is on
  std::vector<engine::Vector3> posicoes;    // scratch list for building `route`
  Ponto* ultimoPonto = nullptr;             // first route node when the GPS was turned on
  RouteOpenSet listaAberta;                 // open set of the search, reused by every search
  std::vector<Ponto*> listaFechada;         // nodes settled by the last search, in order

  // Authoring: fills `points` from the PointEdit markers among the object's children.
  void LoadGPSData();
  // Builds `pontos` from `points` (done when the component starts). A link to an index outside
  // `points` rejects the whole graph: an error is logged, `pontos` stays empty and LigarGPS
  // will not turn on. Returns whether the graph was taken.
  bool BuildGraph();
  bool graphRejected() const { return graphRejected_; }

  // The node nearest to `position` (lowest index on ties); with no nodes a fresh unlinked node
  // at the origin.
  Ponto& FindNearestPoint(engine::Vector3 position);
  // Squared distance between the nodes, truncated to a 32-bit integer (saturated beyond it).
  static std::int32_t CalcularDistancia(const Ponto& origem, const Ponto& destino);
  // The route search; leaves the route in `rota` and `route` and keeps them when the
  // destination cannot be reached.
  void FindRoute(Ponto& inicio, Ponto& destino);
  // The first node of the list with the smallest fCost (null for an empty list).
  static Ponto* MenorFCost(const std::vector<Ponto*>& verticesListaAberta);
  // Follows `origem` back from `destino`; start node first.
  static std::vector<Ponto*> RetornarCaminho(Ponto& destino);
  // Publishes `rota` as `route` when it holds at least two nodes. The argument is unused.
  void MostrarRota(engine::Vector3 destino);
  // Turns the GPS on from `origem` to `destino` when a route is found; returns the
  // destination's position (the origin of the world when it is missing).
  engine::Vector3 LigarGPS(engine::Ref<engine::GameObject> origem,
                           engine::Ref<engine::GameObject> destino);
  // Turning off by request does nothing yet.
  void DesligarGPS();

 protected:
  void Start() override;
  void Update() override;

 private:
  // Gives `node` the reset state of this search the first time the search meets it, so a
  // search costs what it visits rather than the whole graph.
  void Touch(Ponto& node) const;
  Ponto& Unlinked();

  WaypointGrid grid_;
  std::unique_ptr<Ponto> unlinked_;  // what FindNearestPoint gives for an empty graph
  bool graphRejected_ = false;
  std::uint32_t busca_ = 0;  // number of the current search
};

}  // namespace game
