#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// A 64-bit FNV-1a digest of a sequence of texts. Each text is followed by a separator byte so
// "ab"+"c" and "a"+"bc" differ. The same on every build: integer arithmetic only.
class StateHash {
 public:
  void Add(std::string_view text);
  std::uint64_t value() const { return value_; }

 private:
  static constexpr std::uint64_t kOffset = 14695981039346656037ULL;
  static constexpr std::uint64_t kPrime = 1099511628211ULL;
  void AddByte(unsigned char byte);
  std::uint64_t value_ = kOffset;
};

}  // namespace engine
