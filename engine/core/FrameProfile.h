#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// Number of timed phases: FramePhase values before kIdle.
inline constexpr std::size_t kFramePhaseCount = 8;

// What one hook of one component cost in a frame (the frame-time overlay's top list).
struct ComponentCost {
  std::string name;           // "<object name>/<component type>"
  double milliseconds = 0.0;  // summed over the frame's hooks of that component
};

// Wall-clock cost of the last frame, phase by phase, for the frame-time overlay and benchmarks.
struct FrameProfile {
  std::array<double, kFramePhaseCount> phaseMilliseconds{};  // indexed by FramePhase
  double totalMilliseconds = 0.0;
  // Per-frame hooks called (FixedUpdate, Update, LateUpdate), by phase: the components the
  // frame's walks reached, which are only those whose class overrides the hook.
  std::array<std::size_t, kFramePhaseCount> hookCalls{};
  // Most expensive components of the frame, costliest first; filled only while component
  // timing is on (Engine::SetComponentTiming), since timing every hook has a price.
  std::vector<ComponentCost> topComponents;
};

}  // namespace engine
