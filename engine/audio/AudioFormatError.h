#pragma once

#include <stdexcept>
#include <string>

namespace engine {

// An audio file that is not a WAVE or Ogg Vorbis file we can read.
class AudioFormatError : public std::runtime_error {
 public:
  explicit AudioFormatError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace engine
