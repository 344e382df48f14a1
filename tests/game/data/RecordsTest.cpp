/*
 * Pins the JSON form of the saved records in both directions. Writing is compared as exact text,
 * so a renamed key, a new field or a changed order fails here. Reading is checked for tolerance:
 * absent keys leave the defaults of the record in place, at the top level and inside nested
 * objects, and unknown keys are passed over.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Record.h"
#include "game/data/CustomsItems.h"
#include "game/data/Economy.h"
#include "game/data/Garage.h"
#include "game/data/User.h"

namespace game_data_tests {
namespace {

using engine::Color;

TEST(RecordsTest, DefaultCustomisationIsWrittenCompactlyInFieldOrder) {
  // Floats keep a decimal point (0.0) and integers do not (0). The 0.2F suspension must come out
  // as 0.2, not as the longer digits it shows when widened to double, and the drive mode is
  // written as its number.
  EXPECT_EQ(engine::ToJsonText(game::CustomsItems{}),
            "{\"colors\":{\"paint\":{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":1.0},"
            "\"wheels\":{\"r\":1.0,\"g\":1.0,\"b\":1.0,\"a\":1.0},"
            "\"windows\":{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":1.0},\"wheelMetalness\":0.5},"
            "\"mechanics\":{\"engine\":0,\"transmission\":0,\"steer\":0,\"wheels\":0,\"tires\":0},"
            "\"improvements\":{\"turbo\":false,\"boost\":false},"
            "\"adjusts\":{\"wheels\":0,\"wheelSize\":0.0,\"wheelSuspension\":0.2},"
            "\"driveMode\":0}");
}

TEST(RecordsTest, PlayerRecordsAreWrittenInFieldOrder) {
  game::Economy economy;
  economy.coins = 15000;
  economy.ruby = 100;
  // Eighteen digits do not fit in 32 bits; the text must hold them all, with no exponent.
  economy.redeemAt = 639000000000000000;
  economy.redeemedCodes = {"BEMVINDO"};
  EXPECT_EQ(engine::ToJsonText(economy),
            "{\"coins\":15000,\"ruby\":100,\"redeemAt\":639000000000000000,\"redeemLevel\":0,"
            "\"redeemedCodes\":[\"BEMVINDO\"]}");
  // The colour of a default user has alpha 0, unlike the customisation colours, whose alpha
  // defaults to 1.
  EXPECT_EQ(engine::ToJsonText(game::User{}),
            "{\"name\":\"Guest\",\"email\":\"\",\"age\":0,"
            "\"col\":{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":0.0},\"vip\":false}");
  game::Garage garage;
  garage.cars.resize(1);
  garage.cars[0].databaseIndex = 0;
  garage.cars[0].storeIndex = 4;
  const std::string text = engine::ToJsonText(garage);
  // rfind with start position 0 can match nowhere but at the beginning, so this is a prefix test.
  // The items are left out after their first key because the default customisation text is pinned
  // above.
  EXPECT_EQ(
      text.rfind("{\"cars\":[{\"databaseIndex\":0,\"storeIndex\":4,\"items\":{\"colors\":", 0), 0U)
      << text;
}

TEST(RecordsTest, CustomisationReadFromAnEmptyObjectHasTheDefaults) {
  const auto items = engine::FromJsonText<game::CustomsItems>("{}");
  EXPECT_EQ(items.colors.paint, (Color{0, 0, 0, 1}));
  EXPECT_EQ(items.colors.wheels, (Color{1, 1, 1, 1}));
  EXPECT_EQ(items.colors.windows, (Color{0, 0, 0, 1}));
  EXPECT_EQ(items.colors.wheelMetalness, 0.5F);
  EXPECT_EQ(items.mechanics.engine + items.mechanics.transmission + items.mechanics.steer +
                items.mechanics.wheels + items.mechanics.tires,
            0);
  EXPECT_FALSE(items.improvements.turbo);
  EXPECT_FALSE(items.improvements.boost);
  EXPECT_EQ(items.adjusts.wheels, 0);
  EXPECT_EQ(items.adjusts.wheelSize, 0.0F);
  EXPECT_EQ(items.adjusts.wheelSuspension, 0.2F);
  // This is the mode that the default record writes as 0.
  EXPECT_EQ(items.driveMode, game::DriveMode::FWD);
}

TEST(RecordsTest, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  const auto economy =
      engine::FromJsonText<game::Economy>("{\"coins\":250,\"redeemLevel\":3,\"gems\":9}");
  EXPECT_EQ(economy.coins, 250);
  EXPECT_EQ(economy.ruby, 0);
  EXPECT_EQ(economy.redeemLevel, 3);
  EXPECT_TRUE(economy.redeemedCodes.empty());

  const auto items = engine::FromJsonText<game::CustomsItems>(
      "{\"colors\":{\"paint\":{\"r\":1}},\"adjusts\":{\"wheelSize\":0.3},\"driveMode\":2}");
  // The stored paint has just r, so g, b and a come from the default paint (0, 0, 1) and the
  // result stays opaque. The integer 1 is accepted for a float.
  EXPECT_EQ(items.colors.paint, (Color{1, 0, 0, 1}));
  EXPECT_EQ(items.colors.wheels, (Color{1, 1, 1, 1}));
  EXPECT_EQ(items.adjusts.wheelSize, 0.3F);
  EXPECT_EQ(items.adjusts.wheelSuspension, 0.2F);
  EXPECT_EQ(items.driveMode, game::DriveMode::AWD);
}

}  // namespace
}  // namespace game_data_tests
