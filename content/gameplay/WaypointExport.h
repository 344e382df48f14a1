#pragma once

#include <string>

namespace content {

struct CityLayout;

// The city's lane graph in the form the GPS stores it and corvantel-route reads:
// {"points": [{"position": [x, y, z], "weight": w, "neighbours": [i, ...]}, ...]}, in waypoint
// order, floats in their shortest round-trip form.
std::string WaypointGraphJson(const CityLayout& city);

// Writes the graph of the game's city to `path` (through a temporary file renamed over it, so a
// failed write leaves no half file). False with `error` filled when the file cannot be written.
bool ExportWaypoints(const std::string& path, std::string& error, int& count);

}  // namespace content
