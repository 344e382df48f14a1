#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// Thrown when code uses a reference whose target was destroyed or never set.
class MissingReferenceError : public std::runtime_error {
 public:
  explicit MissingReferenceError(const std::string& what) : std::runtime_error(what) {}
};

// Base of everything a Ref<T> can point at (game objects and components). Each object holds a
// slot in a generation-checked handle table, so stale references are detected, never followed.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  Object(Object&&) = delete;
  Object& operator=(Object&&) = delete;

  std::uint32_t handleSlot() const { return slot_; }
  std::uint32_t handleGeneration() const { return generation_; }

  // True for handles whose object is still alive. Inline: every Ref check and every entry of
  // the engine's component walks asks it.
  static bool IsAlive(std::uint32_t slot, std::uint32_t generation) {
    return generation != 0 && slot < generations_.size() && generations_[slot] == generation;
  }
  // Number of live objects (tests use it to check nothing leaks between scenes).
  static int LiveCount();

 private:
  // Current generation of each handle slot (main thread only, so no lock).
  static inline std::vector<std::uint32_t> generations_;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
};

}  // namespace engine
