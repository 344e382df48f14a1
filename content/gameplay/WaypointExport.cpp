/*
 * Generates the city from its fixed seed and saves its waypoint graph as JSON. The text is built
 * in memory, written to a temporary file beside the target and then renamed over it, so a failed
 * write leaves the existing file as it was.
 */
#include "content/gameplay/WaypointExport.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "content/city/CityLayout.h"
#include "content/scenes/CityScene.h"

namespace content {

namespace {

// to_chars ignores the locale and gives the shortest text that reads back as the same float, such
// as 0.1; on an error nothing is appended.
void AppendFloat(std::string& out, float value) {
  std::array<char, 32> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), ec == std::errc() ? end : buffer.data());
}

}  // namespace

std::string WaypointGraphJson(const CityLayout& city) {
  std::string out = "{\"points\": [";
  for (std::size_t i = 0; i < city.waypoints.size(); ++i) {
    const CityWaypoint& w = city.waypoints[i];
    out += i == 0 ? "\n" : ",\n";
    out += "{\"position\": [";
    AppendFloat(out, w.position.x);
    out += ", ";
    AppendFloat(out, w.position.y);
    out += ", ";
    AppendFloat(out, w.position.z);
    out += "], \"weight\": " + std::to_string(w.weight) + ", \"neighbours\": [";
    for (std::size_t j = 0; j < w.neighbours.size(); ++j) {
      if (j > 0) out += ", ";
      // Neighbours are indices into the points array, so the points must keep the layout's order.
      out += std::to_string(w.neighbours[j]);
    }
    out += "]}";
  }
  out += "\n]}\n";
  return out;
}

bool ExportWaypoints(const std::string& path, std::string& error, int& count) {
  const CityLayout city = CityLayout::Generate(kCitySeed);
  const std::string text = WaypointGraphJson(city);
  const std::filesystem::path target(path);
  std::filesystem::path temporary = target;
  temporary += ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text;
    file.flush();
    // Checked after the flush, so a failed open, write or flush all end up here.
    if (!file) {
      error = "cannot write " + temporary.string();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  // The stream was closed at the end of the block above, as some platforms refuse to rename an
  // open file.
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    error = "cannot replace " + path + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  count = static_cast<int>(city.waypoints.size());
  return true;
}

}  // namespace content
