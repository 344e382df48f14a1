/*
 * Tests tuning values against bounds and overwrites the bad ones in place, so a record is usable
 * once its checks have run. Range and List repair the field themselves; Relation only judges and
 * reports, and its caller has to restore the fields when it returns false. One failure adds one to
 * the reset count, whether it concerns a number, a whole list or several related fields.
 */
#include "kit/ConfigCheck.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace kit {

namespace {
// With `aboveMin` the lower bound itself is refused: for 0 to 20000, a 0 fails but 20000 passes.
bool Within(float value, float min, float max, bool aboveMin) {
  if (!std::isfinite(value) || value > max) return false;
  return aboveMin ? value > min : value >= min;
}

std::string RuleText(float min, float max, bool aboveMin) {
  return fmt::format("{} {} and at most {}", aboveMin ? "above" : "at least", min, max);
}
}  // namespace

void ConfigCheck::Report(std::string_view field, std::string_view found, std::string_view rule,
                         std::string_view fallback) {
  ++resets_;
  engine::Log::Warning(fmt::format("{}: {} is {}, it must be {}; the default {} is used", record_,
                                   field, found, rule, fallback));
}

void ConfigCheck::Range(std::string_view field, float& value, float fallback, float min, float max,
                        bool aboveMin) {
  if (Within(value, min, max, aboveMin)) return;
  // Reported before the overwrite, so the log line still shows the value that was found.
  Report(field, fmt::format("{}", value), RuleText(min, max, aboveMin),
         fmt::format("{}", fallback));
  value = fallback;
}

void ConfigCheck::List(std::string_view field, std::vector<float>& values,
                       const std::vector<float>& fallback, std::size_t minCount,
                       std::size_t maxCount, float min, float max) {
  const auto defaults = [&fallback] { return fmt::format("[{}]", fmt::join(fallback, ", ")); };
  if (values.size() < minCount || values.size() > maxCount) {
    Report(field, fmt::format("a list of {}", values.size()),
           fmt::format("a list of {} to {}", minCount, maxCount), defaults());
    values = fallback;
    return;
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (Within(values[i], min, max, true)) continue;
    Report(fmt::format("{}[{}]", field, i), fmt::format("{}", values[i]), RuleText(min, max, true),
           defaults());
    values = fallback;
    // The list now holds the fallback, so going on would test the defaults instead of the loaded
    // entries.
    return;
  }
}

bool ConfigCheck::Relation(bool holds, std::string_view fields, std::string_view rule) {
  if (holds) return true;
  ++resets_;
  engine::Log::Warning(
      fmt::format("{}: {} break the rule {}; their defaults are used", record_, fields, rule));
  return false;
}

}  // namespace kit
