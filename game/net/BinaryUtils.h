#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Record.h"

namespace game {

// Debugging and conversion helpers for the room protocol.
class BinaryUtils {
 public:
  // Each byte in decimal followed by one space.
  static std::string BytesToString(std::span<const std::uint8_t> bytes);

  // A record's round trip through bytes (its JSON text); no object gives no array. No message
  // uses these, so the format is ours to choose.
  template <class T>
  static std::optional<std::vector<std::uint8_t>> ToByteArray(const T* object) {
    if (object == nullptr) return std::nullopt;
    const std::string text = engine::ToJsonText(*object);
    return std::vector<std::uint8_t>(text.begin(), text.end());
  }
  template <class T>
  static T FromByteArray(std::span<const std::uint8_t> bytes) {
    return engine::FromJsonText<T>(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
};

}  // namespace game
