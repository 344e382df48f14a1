#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

// SipHash-2-4, the keyed hash for short inputs; used to derive ids that do not reveal their input.
class SipHash {
 public:
  using Key = std::array<std::uint8_t, 16>;
  static std::uint64_t Hash64(const Key& key, std::string_view data);
  // The 128-bit output variant, bytes in the reference order.
  static std::array<std::uint8_t, 16> Hash128(const Key& key, std::string_view data);
};

}  // namespace engine
