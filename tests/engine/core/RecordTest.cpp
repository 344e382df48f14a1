/*
 * Checks how structs turn into JSON text and back, driven by the key and member pairs each one
 * returns from Fields(). The structs nest, with a Garage holding Cars and a Car holding Wheels, so
 * one value exercises numbers, strings, enums, engine math types and vectors. Some tests pin the
 * exact text written, others feed hand-written text to the reader, and the round-trip tests join
 * both directions. Results are compared through the defaulted operator==. Each test builds its own
 * values, so none depends on another having run.
 */
#include "engine/core/Record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::Field;

// Stored in JSON as its number, so Drift is written as 5 and the text "Drift" is refused on
// reading. The gap after 0 exposes a writer that used the enumerator's position instead.
enum class Mode { Street = 0, Drift = 5 };

struct Wheel {
  float grip = 1.0F;
  engine::Color tint;
  // Each entry ties a JSON key to a member pointer, and the order of entries is the order of keys
  // in the output.
  static constexpr auto Fields() {
    return std::tuple{Field("grip", &Wheel::grip), Field("tint", &Wheel::tint)};
  }
  // Compares floats exactly. NaN never equals itself, so a Wheel holding one can't be compared
  // with its own copy.
  bool operator==(const Wheel&) const = default;
};

// Keys deliberately not in alphabetical order.
struct Car {
  int zeta = 0;
  std::string name = "car";
  Mode mode = Mode::Street;
  engine::Vector3 position;
  engine::Quaternion rotation;
  std::vector<Wheel> wheels;
  static constexpr auto Fields() {
    return std::tuple{Field("zeta", &Car::zeta),         Field("name", &Car::name),
                      Field("mode", &Car::mode),         Field("position", &Car::position),
                      Field("rotation", &Car::rotation), Field("wheels", &Car::wheels)};
  }
  bool operator==(const Car&) const = default;
};

// Covers what Car lacks: a 64-bit integer, a bool, a double, and vectors of records and of
// vectors. The elements of std::vector<bool> are proxies, so code that binds bool& to an element
// would not compile for flags.
struct Garage {
  std::int64_t savedAt = 0;
  bool premium = false;
  double odometer = 0.0;
  std::vector<Car> cars;
  std::vector<std::vector<int>> grid;
  std::vector<engine::Vector2> points;
  std::vector<bool> flags;
  static constexpr auto Fields() {
    return std::tuple{Field("savedAt", &Garage::savedAt),   Field("premium", &Garage::premium),
                      Field("odometer", &Garage::odometer), Field("cars", &Garage::cars),
                      Field("grid", &Garage::grid),         Field("points", &Garage::points),
                      Field("flags", &Garage::flags)};
  }
  bool operator==(const Garage&) const = default;
};

// Whole strings are compared, so a change in key order, spacing or number format fails. Floats
// keep a decimal part even when whole (0.0), while the int 7 does not. The rotation is never set
// and shows the default 0, 0, 0, 1.
TEST(JsonRecord, WritesCompactTextWithKeysInDeclaredOrder) {
  Car car;
  car.zeta = 7;
  car.name = "Rio";
  car.mode = Mode::Drift;
  car.position = {1.5F, 0.0F, -2.0F};
  car.wheels = {Wheel{0.2F, engine::Color{1.0F, 0.0F, 0.5F, 1.0F}}};
  EXPECT_EQ(engine::ToJsonText(car),
            R"({"zeta":7,"name":"Rio","mode":5,"position":{"x":1.5,"y":0.0,"z":-2.0},)"
            R"("rotation":{"x":0.0,"y":0.0,"z":0.0,"w":1.0},)"
            R"("wheels":[{"grip":0.2,"tint":{"r":1.0,"g":0.0,"b":0.5,"a":1.0}}]})");
  // Empty vectors are written as [] rather than left out.
  EXPECT_EQ(engine::ToJsonText(Garage{}),
            R"({"savedAt":0,"premium":false,"odometer":0.0,"cars":[],"grid":[],"points":[],)"
            R"("flags":[]})");
}

TEST(JsonRecord, FloatsUseTheirShortestRoundTripText) {
  struct Case {
    float value;
    const char* text;
  };
  // The rows cover fractions without an exact binary form, 2^24, exponent notation and both ends
  // of the positive range. A third needs eight digits, because 0.3333333 would read back as a
  // neighbouring float. Going through double would turn 0.2F into 0.20000000298023224.
  const Case cases[] = {
      {0.2F, "0.2"},
      {0.1F, "0.1"},
      {1.0F / 3.0F, "0.33333334"},
      {-2.5F, "-2.5"},
      {16777216.0F, "16777216.0"},
      {1e-7F, "1e-07"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const Case& c : cases) {
    const std::string text = engine::ToJsonText(Wheel{c.value, {}});
    // Cuts the text just before the tint key, so the first row compares {"grip":0.2 with no
    // closing brace.
    EXPECT_EQ(text.substr(0, text.find(",\"tint\"")), std::string("{\"grip\":") + c.text);
    EXPECT_EQ(engine::FromJsonText<Wheel>(text).grip, c.value) << c.text;
  }
}

TEST(JsonRecord, ReadingKeepsDefaultsForMissingKeysAndIgnoresUnknownOnes) {
  // "w" is no key of a Vector3, so unknown keys are skipped inside nested records too. The integer
  // 2 is accepted for a float, and the empty object in wheels still adds one element made of
  // defaults.
  const Car car = engine::FromJsonText<Car>(
      R"({"name":"Uno","extra":[1,{"deep":true}],"position":{"y":2,"w":9},"wheels":[{}]})");
  EXPECT_EQ(car.zeta, 0);
  EXPECT_EQ(car.name, "Uno");
  EXPECT_EQ(car.position, (engine::Vector3{0.0F, 2.0F, 0.0F}));
  EXPECT_EQ(car.rotation, engine::Quaternion::Identity());
  ASSERT_EQ(car.wheels.size(), 1U);
  EXPECT_EQ(car.wheels[0], Wheel{});

  // Reading into an existing value overwrites only what the text has.
  Car existing;
  existing.zeta = 42;
  existing.name = "kept";
  engine::FromJsonTextInto(R"({"name":"new"})", existing);
  EXPECT_EQ(existing.zeta, 42);
  EXPECT_EQ(existing.name, "new");
}

// A RecordError carries the path to the offending value: members are joined by dots and array
// elements use a zero-based index, so the second wheel's grip is wheels[1].grip. A mismatch at the
// root gives an empty path.
TEST(JsonRecord, WrongTypeIsAnErrorNamingTheKey) {
  struct Case {
    const char* text;
    const char* key;
  };
  // An int refuses 1.5 instead of truncating it, and 3000000000 because it exceeds 2147483647.
  // 1e300 is a valid double but lies far above the float maximum of about 3.4e38.
  const Case cases[] = {
      {R"({"zeta":"7"})", "zeta"},
      {R"({"zeta":1.5})", "zeta"},
      {R"({"zeta":3000000000})", "zeta"},
      {R"({"name":null})", "name"},
      {R"({"mode":"Drift"})", "mode"},
      {R"({"position":{"x":true}})", "position.x"},
      {R"({"wheels":{}})", "wheels"},
      {R"({"wheels":[{"grip":1},{"grip":"x"}]})", "wheels[1].grip"},
      {R"({"wheels":[{},{"tint":{"a":[]}}]})", "wheels[1].tint.a"},
      {R"({"wheels":[{"grip":1e300}]})", "wheels[0].grip"},
      {R"([1,2])", ""},
  };
  Car before;
  before.name = "before";
  for (const Case& c : cases) {
    // In the wheels[1] rows the first element is valid, so a reader that filled the target as it
    // went would leave a wheel behind and fail the comparison below.
    Car target = before;
    try {
      engine::FromJsonTextInto(c.text, target);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const engine::RecordError& error) {
      EXPECT_EQ(error.key(), c.key) << c.text;
      // The root case has no key to look for in the message.
      if (*c.key != '\0') {
        EXPECT_NE(std::string(error.what()).find(std::string("\"") + c.key + "\""),
                  std::string::npos)
            << error.what();
      }
    }
    EXPECT_EQ(target, before) << "a failed read must leave the target as it was";
  }
  // Truncated and empty text raise the same exception type as a wrong value, so one catch covers
  // both.
  EXPECT_THROW(engine::FromJsonText<Car>(R"({"zeta":)"), engine::RecordError);
  EXPECT_THROW(engine::FromJsonText<Car>(""), engine::RecordError);
}

TEST(JsonRecord, NestingIsBoundedSoHostileTextCannotTakeTheStack) {
  // Builds matched brackets: two levels of '[' and ']' give [[]], which has depth 2.
  const auto nested = [](int levels, char open, char close) {
    return std::string(static_cast<std::size_t>(levels), open) +
           std::string(static_cast<std::size_t>(levels), close);
  };
  // The limit is inclusive: exactly kMaxJsonDepth levels parse and one more throws.
  EXPECT_NO_THROW(engine::ParseJsonText(nested(engine::kMaxJsonDepth, '[', ']')));
  EXPECT_THROW(engine::ParseJsonText(nested(engine::kMaxJsonDepth + 1, '[', ']')),
               engine::RecordError);
  std::string objects;
  // The <= makes this run kMaxJsonDepth + 1 times, one level past the limit, to show that objects
  // are bounded as arrays are. The closing braces below match that count.
  for (int i = 0; i <= engine::kMaxJsonDepth; ++i)
    objects += R"({"a":)";
  objects += "1" + std::string(engine::kMaxJsonDepth + 1, '}');
  EXPECT_THROW(engine::ParseJsonText(objects), engine::RecordError);
  // Copying or printing a value this deep recursed once per level.
  EXPECT_THROW(engine::FromJsonText<Car>(nested(1000000, '[', ']')), engine::RecordError);
}

TEST(JsonRecord, NestedVectorsOfRecordsRoundTrip) {
  Garage garage;
  // Far outside the 32-bit range, so narrowing it to an int on either side would break the round
  // trip.
  garage.savedAt = 639171216000000000LL;
  garage.premium = true;
  garage.odometer = 0.1;
  garage.cars.resize(2);
  garage.cars[0].zeta = 1;
  garage.cars[0].name = "Olá 🚗";
  garage.cars[0].mode = Mode::Drift;
  garage.cars[1].zeta = 2;
  garage.cars[1].position = {3.25F, -0.2F, 1e6F};
  garage.cars[1].rotation = {0.0F, 0.7F, 0.0F, 0.7F};
  garage.cars[0].wheels = {Wheel{0.95F, engine::Color::Red()}, Wheel{0.9F, engine::Color::Clear()}};
  // The empty middle row must survive as a row of its own, and both int limits must be accepted as
  // in range.
  garage.grid = {{1, 2}, {}, {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}};
  garage.points = {{0.5F, 0.25F}};
  garage.flags = {true, false, true};
  const std::string text = engine::ToJsonText(garage);
  EXPECT_EQ(engine::FromJsonText<Garage>(text), garage);
  // Comparing text as well as values shows that writing is stable: a read followed by a write
  // changes nothing.
  EXPECT_EQ(engine::ToJsonText(engine::FromJsonText<Garage>(text)), text);
}

// JSON has no token for NaN or infinity, so null stands in for them. A float given null keeps its
// default, unlike a string, where null is an error. The NaN grip therefore returns as 1.0, and the
// result equals Wheel{}.
TEST(JsonRecord, NonFiniteFloatsAreWrittenAsNullAndReadBackAsTheDefault) {
  Wheel wheel{std::numeric_limits<float>::quiet_NaN(),
              engine::Color{std::numeric_limits<float>::infinity(), 0.0F, 0.0F, 1.0F}};
  const std::string text = engine::ToJsonText(wheel);
  EXPECT_EQ(text, R"({"grip":null,"tint":{"r":null,"g":0.0,"b":0.0,"a":1.0}})");
  EXPECT_EQ(engine::FromJsonText<Wheel>(text), Wheel{});
}

}  // namespace
