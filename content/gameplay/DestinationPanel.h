#pragma once

namespace engine {
class Transform;
}
namespace game {
class DestinationHud;
class GpsDestination;
class GPS;
}  // namespace game

namespace content {

// The drive's "where to" panel, under the coins at the top right: the arrow towards the GPS's
// destination, its street or place and its distance.
game::DestinationHud& BuildDestinationPanel(engine::Transform& top, game::GPS& gps,
                                            game::GpsDestination& destination);

}  // namespace content
