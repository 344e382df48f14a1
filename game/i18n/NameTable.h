#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace game {

// The names of an enumeration whose values run 0..N-1, in value order, looked up both ways.
// `what` names the enumeration in the error ("no language of value 16").
template <class E, std::size_t N>
std::string_view NameOf(const std::array<std::string_view, N>& names, E value,
                        std::string_view what) {
  const auto index = static_cast<std::int64_t>(value);
  if (index < 0 || index >= static_cast<std::int64_t>(N)) {
    throw std::out_of_range("no " + std::string(what) + " of value " + std::to_string(index));
  }
  return names[static_cast<std::size_t>(index)];
}

template <class E, std::size_t N>
std::optional<E> ValueNamed(const std::array<std::string_view, N>& names, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace game
