/*
 * Asks the GPS once, at start, for a route from origin to destination, then hands its current
 * route to the drawer again in each LateUpdate.
 */
#include "content/scenes/RouteLineShow.h"

#include "game/navigation/GPS.h"
#include "game/navigation/RouteDrawer.h"

namespace content {

void RouteLineShow::Start() {
  if (game::GPS* finder = gps.Get()) finder->LigarGPS(origin, destination);
}

void RouteLineShow::LateUpdate() {
  game::GPS* finder = gps.Get();
  if (finder == nullptr) return;
  game::RouteDrawer* drawer = finder->routeDrawer.Get();
  if (drawer == nullptr) return;
  drawer->DesenharRota(finder->route);
  // The line is switched on only while the GPS reports itself active.
  if (finder->gpsAtivado) drawer->AtivarLinhas();
}

}  // namespace content
