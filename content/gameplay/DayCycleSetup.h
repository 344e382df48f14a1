#pragma once

namespace engine {
class Light;
}
namespace game {
class DayCycle;
}

namespace content {

// The drive's clock: "DayCycle" turning `sun`, with the day's sky, sun and lamp hours, in the
// mode the options stored ("Ciclo" from noon when none). CORVANTEL_TIME_OF_DAY=HH:MM holds the
// clock at that time instead (pictures, benchmarks).
game::DayCycle& BuildDayCycle(engine::Light& sun);

}  // namespace content
