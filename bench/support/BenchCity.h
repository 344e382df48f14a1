#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/city/CityLayout.h"
#include "content/scenes/CityScene.h"
#include "engine/core/Log.h"

namespace bench {

// A data directory of the benchmark's own under the system's temporary folder, set as the
// game's, with the log kept off the terminal so it does not disturb the timings.
inline std::filesystem::path QuietDataDirectory(const std::string& name) {
  const std::filesystem::path data = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(data);
  setenv("CORVANTEL_DATA_DIR", data.c_str(), 1);
  engine::Log::SetStderr(false);
  return data;
}

// The game's own city, as the drive builds it.
inline std::shared_ptr<const content::CityLayout> GameCity() {
  return std::make_shared<const content::CityLayout>(
      content::CityLayout::Generate(content::kCitySeed));
}

}  // namespace bench
