/*
 * Does the leaf work of records: converting single JSON values, building error paths, and turning
 * text into JSON and back. The header's templates walk fields and elements and call these
 * functions for the values inside. A mismatch throws a ReadError with an empty path, the enclosing
 * levels prepend their keys and indexes as it unwinds, and Rethrow turns the result into the
 * public RecordError.
 */
#include "engine/core/Record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace engine {

namespace {

std::string Describe(const std::string& key, const std::string& message) {
  if (key.empty()) return "record: " + message;
  return "record key \"" + key + "\": " + message;
}

const char* KindName(const Json& json) {
  switch (json.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a fractional number";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    default:
      return "an unsupported value";
  }
}

// The path starts empty because a leaf does not know its own key; the callers that catch the error
// add it.
[[noreturn]] void Fail(const Json& json, const char* expected) {
  throw record_detail::ReadError{"",
                                 std::string("expected ") + expected + ", found " + KindName(json)};
}

[[noreturn]] void OutOfRange(const Json& json) {
  throw record_detail::ReadError{"", "value " + json.dump() + " is out of range"};
}

}  // namespace

RecordError::RecordError(std::string key, const std::string& message)
    : std::runtime_error(Describe(key, message)), key_(std::move(key)) {}

namespace record_detail {

// Paths grow from the inside out. "speed" becomes "[1].speed" through PrependIndex(1), then
// "cars[1].speed" here, with no dot before a bracket.
void ReadError::Prepend(std::string_view key) {
  if (path.empty() || path.front() == '[') {
    path.insert(0, key);
  } else {
    path.insert(0, std::string(key) + ".");
  }
}

// Nested arrays join without a dot: index 2 inside index 0 gives "[0][2]".
void ReadError::PrependIndex(std::size_t index) {
  const std::string segment = "[" + std::to_string(index) + "]";
  if (path.empty() || path.front() == '[') {
    path.insert(0, segment);
  } else {
    path.insert(0, segment + ".");
  }
}

Json WriteFloat(float value) {
  if (!std::isfinite(value)) return Json(nullptr);
  // The shortest text that reads back as this float, taken as a double, prints the same way.
  char buffer[32] = {};
  // to_chars writes no terminator, so written.ptr marks the end for from_chars. Widening 0.2f
  // directly would print 0.20000000298023224; going through the text "0.2" gives the double that
  // prints as 0.2.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  double widened = static_cast<double>(value);
  std::from_chars(buffer, written.ptr, widened);
  return Json(widened);
}

Json WriteDouble(double value) {
  if (!std::isfinite(value)) return Json(nullptr);
  return Json(value);
}

bool ReadBool(const Json& json) {
  if (!json.is_boolean()) Fail(json, "a boolean");
  return json.get<bool>();
}

std::int64_t ReadSigned(const Json& json, std::int64_t min, std::int64_t max) {
  // Tested first because is_number_integer is also true for unsigned values. Comparing before the
  // cast keeps a value above the int64 range from turning negative. The minimum is not checked
  // here, which relies on min being zero or less.
  if (json.is_number_unsigned()) {
    const auto value = json.get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(max)) OutOfRange(json);
    return static_cast<std::int64_t>(value);
  }
  if (!json.is_number_integer()) Fail(json, "an integer");
  const auto value = json.get<std::int64_t>();
  if (value < min || value > max) OutOfRange(json);
  return value;
}

std::uint64_t ReadUnsigned(const Json& json, std::uint64_t max) {
  if (!json.is_number_integer()) Fail(json, "an integer");
  // The parser stores integers written without a minus sign as unsigned, so a negative such as -1
  // is reported as out of range, not as a wrong type.
  if (!json.is_number_unsigned()) OutOfRange(json);
  const auto value = json.get<std::uint64_t>();
  if (value > max) OutOfRange(json);
  return value;
}

bool ReadDouble(const Json& json, double& out) {
  if (json.is_null()) return false;
  // Integers pass too, so a field holding 3 reads as 3.0.
  if (!json.is_number()) Fail(json, "a number");
  out = json.get<double>();
  return true;
}

bool ReadFloat(const Json& json, float& out) {
  double value = 0.0;
  if (!ReadDouble(json, value)) return false;
  // Doubles up to half a step past the largest float still round to it; beyond is an error
  // rather than an infinity nobody wrote.
  const double largest = static_cast<double>(std::numeric_limits<float>::max());
  // Neighbouring floats at the top of the range are 2^104 apart, so half a step is 2^103. The
  // exact midpoint would round to infinity, hence the >= below.
  const double roundsToLargest = largest + std::ldexp(1.0, 103);
  if (std::fabs(value) >= roundsToLargest) OutOfRange(json);
  // The clamp comes before the cast because converting a double beyond the float range is
  // undefined behaviour.
  out = static_cast<float>(std::clamp(value, -largest, largest));
  return true;
}

std::string ReadString(const Json& json) {
  if (!json.is_string()) Fail(json, "a string");
  return json.get<std::string>();
}

void ExpectKind(const Json& json, Json::value_t kind, const char* expected) {
  // Compares the exact type, so null is refused for objects and arrays, unlike for floating-point
  // fields.
  if (json.type() != kind) Fail(json, expected);
}

void Rethrow(ReadError&& error) {
  throw RecordError(std::move(error.path), error.message);
}

}  // namespace record_detail

std::string DumpJsonText(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json ParseJsonText(std::string_view text) {
  // The parser itself keeps no stack per level; the callback stops it at the first level too
  // deep, before that value is built.
  const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
    const bool opens =
        event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    // The outermost value opens at depth 0, so depths 0 to 63 give the 64 permitted levels and the
    // 65th throws. That RecordError is not a parse_error, so it passes the catch below unchanged.
    if (opens && depth >= kMaxJsonDepth) {
      throw RecordError("", "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    return true;
  };
  try {
    return Json::parse(text, limitDepth);
  } catch (const Json::parse_error& error) {
    throw RecordError("", std::string("not valid JSON: ") + error.what());
  }
}

}  // namespace engine
