#pragma once

#include <exception>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

// Writes an exception that escaped a hook, callback, listener, post or routine step to the
// log as one exception line: its text, then the owner's name in parentheses when there is
// one. Anything that is not a std::exception is logged as "Unknown exception".
void ReportUncaught(std::string_view owner, const std::exception_ptr& error) noexcept;

// The engine's one exception policy: runs `fn`, catching everything it throws, logs it with
// its owner's name and goes on. Returns false when `fn` threw.
template <class F>
bool Guarded(std::string_view owner, F&& fn) noexcept {
  try {
    std::forward<F>(fn)();
    return true;
  } catch (...) {
    ReportUncaught(owner, std::current_exception());
    return false;
  }
}

// Same, with the owner's name asked for only after a throw: hot paths (every component hook)
// pay nothing for it, and a hook that renames its object cannot leave a stale name behind.
template <class OwnerName, class F>
requires std::is_invocable_v<OwnerName&>
[[gnu::always_inline]] inline bool Guarded(OwnerName&& ownerName, F&& fn) noexcept {
  try {
    std::forward<F>(fn)();
    return true;
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    try {
      ReportUncaught(ownerName(), error);
    } catch (...) {
      ReportUncaught({}, error);
    }
    return false;
  }
}

}  // namespace engine
