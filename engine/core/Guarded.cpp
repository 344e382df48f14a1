#include "engine/core/Guarded.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

void ReportUncaught(std::string_view owner, const std::exception_ptr& error) noexcept {
  try {
    std::string text = "Unknown exception";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      text = e.what();
    } catch (...) {
    }
    if (!owner.empty()) {
      text += " (";
      text += owner;
      text += ")";
    }
    Log::Write(LogLevel::kException, text);
  } catch (...) {
    // Out of memory while reporting: nothing sensible is left to do.
  }
}

}  // namespace engine
