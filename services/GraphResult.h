#pragma once

#include <memory>
#include <string>

#include "engine/render/Texture.h"

namespace services {

// What a Graph request answers: the raw response text and, for pictures, the image.
struct GraphResult {
  std::string rawResult;
  std::shared_ptr<engine::Texture> texture;
  std::string error;  // empty when it worked
};

}  // namespace services
