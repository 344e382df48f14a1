/*
 * Turns the stored waypoints into linked search nodes and keeps a driving route over them. Start
 * builds the graph once; LigarGPS then picks the nodes nearest both ends and runs FindRoute, which
 * settles nodes from the open set until the destination comes out and writes `rota` and `route`.
 * While the GPS is on, Update searches again when the car nears another waypoint and switches off
 * on arrival. `rota`, `ultimoPonto` and the node links are raw pointers into `pontos`, so they
 * hold only as long as that vector is not rebuilt.
 */
#include "game/navigation/GPS.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/navigation/PointEdit.h"
#include "game/navigation/RouteDrawer.h"

namespace game {
namespace {

// Stands for "no path found yet" in gCost and is also the cap for distances. A new cost must be
// strictly smaller to be accepted.
constexpr std::int32_t kUnreached = std::numeric_limits<std::int32_t>::max();

// Costs are 32-bit and wrap on overflow, as the stored integers would.
std::int32_t WrapAdd(std::int32_t a, std::int32_t b) {
  // Signed overflow would be undefined, so the sum is made in unsigned: 2147483647 + 1 gives
  // -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

void GPS::Start() {
  BuildGraph();
}

void GPS::LoadGPSData() {
  engine::Transform& self = transform();
  const int count = self.childCount();
  // One slot for each child, even one without a marker, so that child number and point number
  // agree. A child without a marker stays a default point with no links of its own.
  points.assign(static_cast<std::size_t>(count), Point{});
  std::vector<PointEdit*> markers(static_cast<std::size_t>(count), nullptr);
  for (int i = 0; i < count; ++i) {
    PointEdit* marker = self.GetChild(i).gameObject().GetComponent<PointEdit>();
    markers[static_cast<std::size_t>(i)] = marker;
    if (marker == nullptr) continue;
    Point& point = points[static_cast<std::size_t>(i)];
    point.position = marker->position;
    point.weight = marker->weight;
    point.neighbours.assign(marker->neighbours.size(), 0);
  }
  for (int i = 0; i < count; ++i) {
    const PointEdit* marker = markers[static_cast<std::size_t>(i)];
    if (marker == nullptr) continue;
    Point& point = points[static_cast<std::size_t>(i)];
    for (std::size_t j = 0; j < marker->neighbours.size(); ++j) {
      // A marker whose neighbour was deleted would read a dead reference; it links to -1,
      // which BuildGraph refuses.
      const PointEdit* neighbour = marker->neighbours[j].Get();
      // The number comes from the neighbour's own `index` field, so that field has to match its
      // child position before this runs.
      point.neighbours[j] = neighbour != nullptr ? neighbour->index : -1;
    }
  }
}

bool GPS::BuildGraph() {
  // These lists point into the old nodes and have to be emptied before `pontos` is. Doing it ahead
  // of the link check also means a rejected graph keeps no stale pointers.
  listaAberta.Clear();
  listaFechada.clear();
  rota.clear();
  posicoes.clear();
  ultimoPonto = nullptr;
  gpsAtivado = false;  // a route over the old nodes means nothing now
  routeDrawer = engine::Ref<RouteDrawer>(GetComponent<RouteDrawer>());
  // Lets Update compare squared lengths without a root: 20 becomes 400. A later change of
  // `distanciadestino` takes effect only at the next build.
  distanciadestinosqr = distanciadestino * distanciadestino;
  pontos.clear();
  grid_.Clear();
  graphRejected_ = false;

  // All links are checked before a node is made, because the second loop indexes `pontos` with
  // them unchecked.
  const std::size_t count = points.size();
  for (std::size_t i = 0; i < count; ++i) {
    for (const int neighbour : points[i].neighbours) {
      if (neighbour < 0 || static_cast<std::size_t>(neighbour) >= count) {
        engine::Log::Error("GPS (" + gameObject().name + "): waypoint " + std::to_string(i) +
                           " links to waypoint " + std::to_string(neighbour) + ", outside the " +
                           std::to_string(count) + " waypoints; the GPS stays off");
        graphRejected_ = true;
        return false;
      }
    }
  }
  // Created at full size first: links may point forward to higher indexes, and growing the vector
  // while linking would move nodes already pointed to.
  pontos = std::vector<Ponto>(count);
  for (std::size_t i = 0; i < count; ++i) {
    Ponto& node = pontos[i];
    node.posicao = points[i].position;
    node.peso = points[i].weight;
    node.indice = static_cast<int>(i);
    node.Destinos.reserve(points[i].neighbours.size());
    for (const int neighbour : points[i].neighbours)
      node.Destinos.push_back(&pontos[static_cast<std::size_t>(neighbour)]);
  }
  grid_.Build(pontos);
  return true;
}

// Hands out the same object on each call, reset to defaults. With an empty graph, start and
// destination are therefore one node, and FindRoute ends at once with a route of that single node.
Ponto& GPS::Unlinked() {
  if (!unlinked_) unlinked_ = std::make_unique<Ponto>();
  *unlinked_ = Ponto{};
  return *unlinked_;
}

Ponto& GPS::FindNearestPoint(engine::Vector3 position) {
  const int nearest = grid_.Nearest(position);
  if (nearest < 0) return Unlinked();
  return pontos[static_cast<std::size_t>(nearest)];
}

// Squares are summed along a path, so two hops of 10 cost 200 while one link of 20 costs 400: the
// search leans towards chains of short links.
std::int32_t GPS::CalcularDistancia(const Ponto& origem, const Ponto& destino) {
  const float squared = (origem.posicao - destino.posicao).sqrMagnitude();
  // Truncation toward zero; beyond the 32-bit range (or for a non-finite position) the cost
  // saturates rather than taking whatever the conversion would give.
  if (!(squared < 2147483648.0F)) return kUnreached;
  // Only values below 2^31 get here, so the cast is defined; 20.9 becomes 20. NaN fails every
  // comparison, which is why the test above is written negated.
  return static_cast<std::int32_t>(squared);
}

// Has to run before a node's gCost or flags are read in a search. hCost is not reset, since
// FindRoute writes it before each Push.
void GPS::Touch(Ponto& node) const {
  if (node.busca == busca_) return;
  node.busca = busca_;
  node.gCost = kUnreached;
  node.origem = nullptr;
  node.aberto = false;
  node.fechado = false;
}

void GPS::FindRoute(Ponto& inicio, Ponto& destino) {
  listaAberta.Clear();
  listaFechada.clear();
  if (++busca_ == 0) {
    // The counter wrapped: stamps from 2^32 searches ago must not pass for current ones.
    for (Ponto& node : pontos)
      node.busca = 0;
    if (unlinked_) unlinked_->busca = 0;
    // 0 is the stamp of a fresh node, so no search may carry that number, or Touch would skip the
    // reset.
    busca_ = 1;
  }
  Touch(inicio);
  Touch(destino);
  inicio.gCost = 0;
  inicio.origem = nullptr;
  inicio.hCost = CalcularDistancia(inicio, destino);
  listaAberta.Push(inicio);
  while (!listaAberta.Empty()) {
    Ponto& current = listaAberta.Pop();
    if (&current == &destino) {
      // Every node of the path is settled, so nothing later in the search could change it.
      rota = RetornarCaminho(destino);
      MostrarRota(destino.posicao);
      return;
    }
    // Set before the links are walked, so a node that links to itself is skipped.
    current.fechado = true;
    listaFechada.push_back(&current);
    for (Ponto* next : current.Destinos) {
      Touch(*next);
      // A settled node is never reopened. Its `origem` stays fixed, which keeps the chain back to
      // the start free of loops.
      if (next->fechado) continue;
      // `peso` is left out: it counts in fCost, not in the cost handed on. From gCost 100 over a
      // link of 25 the neighbour gets 125, whatever the weight.
      const std::int32_t tentative = WrapAdd(current.gCost, CalcularDistancia(current, *next));
      if (tentative < next->gCost) {
        next->origem = &current;
        next->gCost = tentative;
        next->hCost = CalcularDistancia(*next, destino);
        // Also reached for a node that is already open and has just become cheaper.
        listaAberta.Push(*next);
      }
    }
  }
}

Ponto* GPS::MenorFCost(const std::vector<Ponto*>& verticesListaAberta) {
  if (verticesListaAberta.empty()) return nullptr;
  Ponto* best = verticesListaAberta.front();
  for (Ponto* node : verticesListaAberta) {
    // Strict comparison keeps the earlier node on a tie: costs 7, 4, 4 give the second.
    if (node->fCost() < best->fCost()) best = node;
  }
  return best;
}

std::vector<Ponto*> GPS::RetornarCaminho(Ponto& destino) {
  std::vector<Ponto*> path;
  // Stops at the start node, whose `origem` FindRoute sets to null.
  for (Ponto* node = &destino; node != nullptr; node = node->origem)
    path.push_back(node);
  std::reverse(path.begin(), path.end());
  return path;
}

void GPS::MostrarRota(engine::Vector3 /*destino*/) {
  if (rota.size() < 2) return;
  route.clear();
  route.reserve(rota.size());
  for (const Ponto* node : rota)
    route.push_back(node->posicao);
}

engine::Vector3 GPS::LigarGPS(engine::Ref<engine::GameObject> origem,
                              engine::Ref<engine::GameObject> destino) {
  engine::GameObject* from = origem.Get();
  engine::GameObject* to = destino.Get();
  origemT = from != nullptr ? engine::Ref<engine::Transform>(from->transform()) : nullptr;
  destinoT = to != nullptr ? engine::Ref<engine::Transform>(to->transform()) : nullptr;
  engine::Log::Info("Ligar GPS: o>: " + (from != nullptr ? from->name : std::string()) +
                    " | <d: " + (to != nullptr ? to->name : std::string()));
  if (from == nullptr || to == nullptr)
    return to != nullptr ? to->transform().position() : engine::Vector3{};
  // This position is returned whether or not a route is found, so it says nothing about success.
  const engine::Vector3 target = to->transform().position();
  if (graphRejected_) return target;
  FindRoute(FindNearestPoint(from->transform().position()), FindNearestPoint(target));
  if (rota.empty()) return target;
  gpsAtivado = true;
  ultimoPonto = rota.front();
  return target;
}

void GPS::DesligarGPS() {}

void GPS::Update() {
  if (!gpsAtivado) return;
  tempo += engine::Time::deltaTime();
  engine::Transform* from = origemT.Get();
  engine::Transform* to = destinoT.Get();
  if (tempo >= limiteTempo) {
    tempo = 0.0F;
    if (from != nullptr && to != nullptr && !rota.empty()) {
      Ponto& start = FindNearestPoint(from->position());
      // No search runs while the nearest waypoint is still the head of the route or the one where
      // the GPS was turned on.
      if (&start != rota.front() && &start != ultimoPonto)
        FindRoute(start, FindNearestPoint(to->position()));
    }
  } else {
    posicoes.clear();
    for (const Ponto* node : rota)
      posicoes.push_back(node->posicao);
    route = posicoes;
  }
  // Checked every frame, in a straight line to the object itself rather than its waypoint. A lost
  // origin or destination also ends the route, and testing for it first protects the dereferences.
  if (from == nullptr || to == nullptr ||
      (from->position() - to->position()).sqrMagnitude() < distanciadestinosqr) {
    gpsAtivado = false;
    if (RouteDrawer* drawer = routeDrawer.Get()) drawer->DesativarLinhas();
  }
}

}  // namespace game
