/*
 * Computes keyed 64-bit and 128-bit SipHash digests. Compress mixes key and data into a State,
 * then each public function applies its own constant and finishes. Words are read and written byte
 * by byte in little-endian order, so results do not depend on the host.
 */
#include "engine/core/SipHash.h"

#include <cstring>

namespace engine {

namespace {

struct State {
  std::uint64_t v0 = 0;
  std::uint64_t v1 = 0;
  std::uint64_t v2 = 0;
  std::uint64_t v3 = 0;

  // `b` must stay within 1 to 63; a shift by 64 would be undefined.
  static std::uint64_t Rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

  void Round() {
    v0 += v1;
    v1 = Rotl(v1, 13);
    v1 ^= v0;
    v0 = Rotl(v0, 32);
    v2 += v3;
    v3 = Rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = Rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = Rotl(v1, 17);
    v1 ^= v2;
    v2 = Rotl(v2, 32);
  }

  void Absorb(std::uint64_t m) {
    v3 ^= m;
    // Two rounds per word here and four in Finish are the 2-4 of SipHash-2-4.
    Round();
    Round();
    v0 ^= m;
  }

  // Changes the state, so a second call carries on from the first, as Hash128 needs.
  std::uint64_t Finish() {
    for (int i = 0; i < 4; ++i)
      Round();
    return v0 ^ v1 ^ v2 ^ v3;
  }
};

std::uint64_t LoadLittleEndian(const unsigned char* bytes, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i)
    value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return value;
}

State Compress(const SipHash::Key& key, std::string_view data, bool wide) {
  const std::uint64_t k0 = LoadLittleEndian(key.data(), 8);
  const std::uint64_t k1 = LoadLittleEndian(key.data() + 8, 8);
  State s{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
          k1 ^ 0x7465646279746573ULL};
  // Separates the variants, so a 128-bit digest does not simply begin with the 64-bit one.
  if (wide) s.v1 ^= 0xee;
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  const std::size_t whole = data.size() / 8 * 8;
  for (std::size_t i = 0; i < whole; i += 8)
    s.Absorb(LoadLittleEndian(bytes + i, 8));
  // The top byte holds the length modulo 256, below it the 0 to 7 leftover bytes. For 13 bytes,
  // `whole` is 8, and this word carries the last 5 bytes plus 13 on top.
  const std::uint64_t last = (static_cast<std::uint64_t>(data.size()) << 56) |
                             LoadLittleEndian(bytes + whole, data.size() - whole);
  s.Absorb(last);
  return s;
}

void StoreLittleEndian(std::uint64_t value, std::uint8_t* out) {
  for (int i = 0; i < 8; ++i)
    out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::uint64_t SipHash::Hash64(const Key& key, std::string_view data) {
  State s = Compress(key, data, false);
  s.v2 ^= 0xff;
  return s.Finish();
}

std::array<std::uint8_t, 16> SipHash::Hash128(const Key& key, std::string_view data) {
  State s = Compress(key, data, true);
  std::array<std::uint8_t, 16> out{};
  s.v2 ^= 0xee;
  StoreLittleEndian(s.Finish(), out.data());
  s.v1 ^= 0xdd;
  StoreLittleEndian(s.Finish(), out.data() + 8);
  return out;
}

}  // namespace engine
