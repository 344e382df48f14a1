#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"

// Plain records as JSON. A record lists its fields once, in file order:
//
//   struct Economy {
//     int coins = 0;
//     std::vector<Car> cars;
//     static constexpr auto Fields() {
//       return std::tuple{engine::Field("coins", &Economy::coins),
//                         engine::Field("cars", &Economy::cars)};
//     }
//   };
//
// That list drives both directions. Writing emits every field in declared order. Reading starts
// from the target's current values (a fresh T{} for FromJsonText), overwrites the keys that are
// present, ignores unknown keys and keeps missing ones; a value of the wrong JSON type is an
// error. Floats are written in their shortest round-trip form (0.2f becomes 0.2). Non-finite
// floats are written as null so a save always stays valid JSON, and a null read into a float
// leaves the field as it was.
//
// A type that cannot carry a Fields() member (a math type, an outside struct) can be made a
// record with a free `RecordFields(std::type_identity<T>)` found by argument-dependent lookup.

namespace engine {

using Json = nlohmann::ordered_json;

// A record could not be read: bad JSON text, or a value of the wrong type at `key()`.
class RecordError : public std::runtime_error {
 public:
  RecordError(std::string key, const std::string& message);
  // Dotted path of the offending key ("cars[1].speed"); empty for a text that is not JSON.
  const std::string& key() const { return key_; }

 private:
  std::string key_;
};

// One entry of a record's field list: the JSON key and the member it maps to.
template <class T, class M>
struct FieldDef {
  std::string_view name;
  M T::*member = nullptr;
};

template <class T, class M>
constexpr FieldDef<T, M> Field(std::string_view name, M T::*member) {
  return FieldDef<T, M>{name, member};
}

constexpr auto RecordFields(std::type_identity<Vector2>) {
  return std::tuple{Field("x", &Vector2::x), Field("y", &Vector2::y)};
}
constexpr auto RecordFields(std::type_identity<Vector3>) {
  return std::tuple{Field("x", &Vector3::x), Field("y", &Vector3::y), Field("z", &Vector3::z)};
}
constexpr auto RecordFields(std::type_identity<Quaternion>) {
  return std::tuple{Field("x", &Quaternion::x), Field("y", &Quaternion::y),
                    Field("z", &Quaternion::z), Field("w", &Quaternion::w)};
}
constexpr auto RecordFields(std::type_identity<Color>) {
  return std::tuple{Field("r", &Color::r), Field("g", &Color::g), Field("b", &Color::b),
                    Field("a", &Color::a)};
}

template <class T>
concept Record = requires {
  T::Fields();
}
|| requires {
  RecordFields(std::type_identity<T>{});
};

namespace record_detail {

template <class T>
constexpr auto FieldsOf() {
  if constexpr (requires { T::Fields(); }) {
    return T::Fields();
  } else {
    return RecordFields(std::type_identity<T>{});
  }
}

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

// Thrown while reading; the path is built up on the way out and becomes a RecordError.
struct ReadError {
  std::string path;
  std::string message;
  void Prepend(std::string_view key);
  void PrependIndex(std::size_t index);
};

Json WriteFloat(float value);
Json WriteDouble(double value);
bool ReadBool(const Json& json);
std::int64_t ReadSigned(const Json& json, std::int64_t min, std::int64_t max);
std::uint64_t ReadUnsigned(const Json& json, std::uint64_t max);
// False for null (the field keeps its value); throws for a non-number or an out-of-range float.
bool ReadDouble(const Json& json, double& out);
bool ReadFloat(const Json& json, float& out);
std::string ReadString(const Json& json);
void ExpectKind(const Json& json, Json::value_t kind, const char* expected);
[[noreturn]] void Rethrow(ReadError&& error);

template <class V>
Json Write(const V& value);
template <class V>
void Read(const Json& json, V& out);

template <class T>
Json WriteRecord(const T& value) {
  Json out = Json::object();
  std::apply(
      [&](const auto&... field) {
        ((out[std::string(field.name)] = Write(value.*(field.member))), ...);
      },
      FieldsOf<T>());
  return out;
}

template <class T, class F>
void ReadField(const Json& json, const F& field, T& out) {
  const auto it = json.find(field.name);
  if (it == json.end()) return;
  try {
    Read(*it, out.*(field.member));
  } catch (ReadError& error) {
    error.Prepend(field.name);
    throw;
  }
}

template <class T>
void ReadRecord(const Json& json, T& out) {
  ExpectKind(json, Json::value_t::object, "an object");
  std::apply([&](const auto&... field) { (ReadField(json, field, out), ...); }, FieldsOf<T>());
}

template <class V>
Json Write(const V& value) {
  if constexpr (std::same_as<V, float>) {
    return WriteFloat(value);
  } else if constexpr (std::same_as<V, double>) {
    return WriteDouble(value);
  } else if constexpr (std::integral<V> || std::same_as<V, std::string>) {
    return Json(value);
  } else if constexpr (std::is_enum_v<V>) {
    return Json(static_cast<std::underlying_type_t<V>>(value));
  } else if constexpr (IsVector<V>::value) {
    Json out = Json::array();
    for (const auto& item : value) {
      if constexpr (std::same_as<typename V::value_type, bool>) {
        out.push_back(Json(static_cast<bool>(item)));
      } else {
        out.push_back(Write(item));
      }
    }
    return out;
  } else {
    static_assert(Record<V>, "not a record field type");
    return WriteRecord(value);
  }
}

template <class V>
void Read(const Json& json, V& out) {
  if constexpr (std::same_as<V, bool>) {
    out = ReadBool(json);
  } else if constexpr (std::same_as<V, float>) {
    ReadFloat(json, out);
  } else if constexpr (std::same_as<V, double>) {
    ReadDouble(json, out);
  } else if constexpr (std::integral<V> && std::is_signed_v<V>) {
    out = static_cast<V>(
        ReadSigned(json, std::numeric_limits<V>::min(), std::numeric_limits<V>::max()));
  } else if constexpr (std::integral<V>) {
    out = static_cast<V>(ReadUnsigned(json, std::numeric_limits<V>::max()));
  } else if constexpr (std::is_enum_v<V>) {
    std::underlying_type_t<V> raw{};
    Read(json, raw);
    out = static_cast<V>(raw);
  } else if constexpr (std::same_as<V, std::string>) {
    out = ReadString(json);
  } else if constexpr (IsVector<V>::value) {
    ExpectKind(json, Json::value_t::array, "an array");
    V items;
    items.reserve(json.size());
    for (std::size_t i = 0; i < json.size(); ++i) {
      typename V::value_type item{};
      try {
        Read(json[i], item);
      } catch (ReadError& error) {
        error.PrependIndex(i);
        throw;
      }
      items.push_back(std::move(item));
    }
    out = std::move(items);
  } else {
    static_assert(Record<V>, "not a record field type");
    ReadRecord(json, out);
  }
}

}  // namespace record_detail

// The JSON value of a record (or any supported field type), keys in declared order.
template <class T>
Json ToJson(const T& value) {
  return record_detail::Write(value);
}

// Overwrites `target` with the keys present in `json`. On a RecordError `target` is unchanged.
template <class T>
void FromJson(const Json& json, T& target) {
  T copy = target;
  try {
    record_detail::Read(json, copy);
  } catch (record_detail::ReadError& error) {
    record_detail::Rethrow(std::move(error));
  }
  target = std::move(copy);
}

// Compact JSON text (no spaces); invalid UTF-8 in strings is replaced rather than thrown.
std::string DumpJsonText(const Json& json);
// Deeper nesting than any record or asset of ours has: a file nested beyond it is refused, so
// a hostile one cannot take the stack of whatever walks the parsed value.
constexpr int kMaxJsonDepth = 64;
// Parses JSON text; throws RecordError when it is not valid JSON or nests objects and arrays
// more than kMaxJsonDepth deep.
Json ParseJsonText(std::string_view text);

template <class T>
std::string ToJsonText(const T& value) {
  return DumpJsonText(ToJson(value));
}

// Reads text into `target` with FromJson's rules; throws RecordError.
template <class T>
void FromJsonTextInto(std::string_view text, T& target) {
  FromJson(ParseJsonText(text), target);
}

// A fresh T{} with the text's keys applied; throws RecordError.
template <class T>
T FromJsonText(std::string_view text) {
  T value{};
  FromJsonTextInto(text, value);
  return value;
}

}  // namespace engine
