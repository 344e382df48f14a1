#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Checks the fields of one tuning record as it is loaded or handed to a vehicle. A field that
// is not a number or lies outside what any car could use goes back to its default, with one
// log line naming it; the others are kept.
class ConfigCheck {
 public:
  // `record` names the record and its user, e.g. "Engine configuration of Car1".
  explicit ConfigCheck(std::string record) : record_(std::move(record)) {}

  // `value` must be finite and within [min, max] (above `min` when `aboveMin`).
  void Range(std::string_view field, float& value, float fallback, float min, float max,
             bool aboveMin = false);
  // Every entry must pass Range and the count must be within [minCount, maxCount]; otherwise
  // the whole list goes back to `fallback`, as a list with one bad entry is not the one meant.
  void List(std::string_view field, std::vector<float>& values, const std::vector<float>& fallback,
            std::size_t minCount, std::size_t maxCount, float min, float max);
  // A relation between fields that holds for the defaults: when it fails, the fields named go
  // back to their defaults (done by the caller) and one line says so.
  bool Relation(bool holds, std::string_view fields, std::string_view rule);

  int resets() const { return resets_; }

 private:
  void Report(std::string_view field, std::string_view found, std::string_view rule,
              std::string_view fallback);

  std::string record_;
  int resets_ = 0;
};

}  // namespace kit
