/*
 * Shows the garage over the saved cars and checks its rows, the car on the stand and what earlier
 * showings leave behind. Each showing makes one row per saved car; pressing a row builds that
 * car's catalog entry on the stand, stores the entry's index under SelectedCar and makes the car
 * the target of the TargetManager. The target outlives the showing, and the next one takes it back
 * as the car on the stand. Cars can be added to the save between showings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/car/Customs.h"
#include "game/data/CustomsItems.h"
#include "game/data/Files.h"
#include "game/data/Save.h"
#include "game/gameplay/TargetManager.h"
#include "game/store/GarageCar.h"
#include "game/store/GarageCarItem.h"
#include "tests/game/store/StoreFixture.h"

namespace {

using game::GarageCar;

class GarageCarTest : public store_tests::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    targets = &Child("Targets").AddComponent<game::TargetManager>();
    engine::GameObject& screen = Child("Garage");
    // Kept inactive while the references below are filled in; the first showing comes after them.
    screen.SetActive(false);
    garage = &screen.AddComponent<GarageCar>();
    list = &Child("List").transform();
    garage->container = list;
    garage->store = catalog;
    garage->carItem = engine::Prefab{
        "Row", [](engine::Transform* parent) -> engine::GameObject& {
          engine::GameObject& row = engine::GameObject::Create("Row", parent);
          auto& item = row.AddComponent<game::GarageCarItem>();
          item.icon =
              engine::GameObject::Create("Icon", &row.transform()).AddComponent<engine::Image>();
          item.title =
              engine::GameObject::Create("Title", &row.transform()).AddComponent<engine::Text>();
          item.button = row.AddComponent<engine::Button>();
          return row;
        }};
  }

  // Giving the garage its stand is also what shows it, so HideGarage is the only direct change to
  // its active state.
  void ShowGarage() { garage->SetSpawnPosition(stand); }
  void HideGarage() { garage->gameObject().SetActive(false); }
  std::size_t RowsInList() const {
    std::size_t rows = 0;
    for (engine::Transform* child : list->children()) {
      // A destroyed object stays among the children until the frame completes, so rows on their
      // way out are left out of the count.
      if (!child->gameObject().IsDestroying()) ++rows;
    }
    return rows;
  }
  // Takes a row number, which is the position in the saved cars and not the catalog index.
  void Press(std::size_t row) { garage->items.at(row)->button->Click(); }
  std::string OnStand() const {
    return garage->carController ? garage->carController->gameObject().name : std::string("(none)");
  }

  game::TargetManager* targets = nullptr;
  GarageCar* garage = nullptr;
  engine::Transform* list = nullptr;
};

TEST_F(GarageCarTest, RowsAreRebuiltOnEveryShowingOnePerOwnedCar) {
  // Joins the starter car, entry 0, already in the save. Row 1 now stands for entry 2, so mixing
  // up rows and catalog indexes would show in the titles.
  game::Save::cars().emplace_back(2);
  for (int showing = 0; showing < 3; ++showing) {
    ShowGarage();
    HideGarage();
  }
  ShowGarage();
  // Completes the destruction of the old rows; before it, children() could still hold them.
  Step();
  EXPECT_EQ(RowsInList(), 2U);
  ASSERT_EQ(garage->items.size(), 2U);
  EXPECT_EQ(list->children().size(), 2U) << "old rows are gone, not just hidden";
  EXPECT_EQ(garage->items[0]->title->text(), NameOf(0));
  EXPECT_EQ(garage->items[1]->title->text(), NameOf(2));
  EXPECT_EQ(garage->save.Get(), &game::Save::instance());

  // A car bought while the garage was closed is listed on the next showing.
  HideGarage();
  game::Save::cars().emplace_back(1);
  ShowGarage();
  Step();
  EXPECT_EQ(RowsInList(), 3U);

  // A collector's garage, shown twice in one frame.
  for (int i = 0; i < 500; ++i)
    game::Save::cars().emplace_back(i % 3);
  HideGarage();
  ShowGarage();
  HideGarage();
  ShowGarage();
  Step();
  // Three cars from before and 500 new ones. Repeated entries each get a row, and the rows of the
  // showing earlier in the same frame are gone.
  EXPECT_EQ(list->children().size(), 503U);
}

TEST_F(GarageCarTest, PressingARowPutsTheCustomisedCarOnTheStandAsTheCarToDrive) {
  // The model's saved paint, as the paint shop writes it.
  engine::GameObject& probe = catalog->cars[2].model.build(nullptr);
  // The paint file is named after the id of the model's Customs component, so the model is built
  // once just to read the id and then destroyed.
  const std::string file = "Z_" + probe.GetComponentInChildren<game::Customs>(true)->id();
  engine::Destroy(probe);
  game::CustomsItems saved;
  saved.colors.paint = engine::Color{0.1F, 0.7F, 0.2F, 1.0F};
  // The file has to exist before the press, because the car built by the press takes its paint
  // from it.
  game::Files::WriteFile(file, saved);
  game::Save::cars().emplace_back(2);

  ShowGarage();
  Press(1);
  EXPECT_EQ(OnStand(), catalog->cars[2].model.name);
  EXPECT_EQ(engine::Prefs::GetInt("SelectedCar", -1), 2);
  EXPECT_EQ(targets->target.Get(), garage->carController.Get());
  // Gives the new car some frames to start up before its paint is compared.
  StepSeconds(0.5);
  auto* customs = garage->carController->GetComponent<game::Customs>();
  ASSERT_NE(customs, nullptr);
  EXPECT_EQ(customs->items.colors.paint, saved.colors.paint);

  // The car stays on the stand's x, z and heading.
  stand->SetPositionAndRotation({1.0F, 3.0F, 9.0F}, engine::Quaternion::Euler(0.0F, 90.0F, 0.0F));
  Step();
  const engine::Vector3 at = garage->carController->transform().position();
  EXPECT_FLOAT_EQ(at.x, 1.0F);
  EXPECT_FLOAT_EQ(at.z, 9.0F);
  EXPECT_NEAR(garage->carController->transform().eulerAngles().y, 90.0F, 0.01F);

  // The next showing takes the target as the car on the stand and moves it there.
  HideGarage();
  garage->carController->transform().SetPosition({50.0F, 0.0F, 50.0F});
  // With the garage's own reference gone, the target is the only way back to this car. It was also
  // moved far off, so finding it at x = 1 proves that the showing placed it again.
  garage->carController.Reset();
  ShowGarage();
  ASSERT_TRUE(garage->carController);
  EXPECT_EQ(garage->carController.Get(), targets->target.Get());
  EXPECT_FLOAT_EQ(garage->carController->transform().position().x, 1.0F);
}

TEST_F(GarageCarTest, TwoCarsOfOneEntryGiveTwoRowsThatShowTheSameModel) {
  // Works on a copy so that the icon doesn't end up in the catalog held by the fixture.
  auto withIcon = std::make_shared<game::GameStoreScriptable>(*catalog);
  withIcon->cars[1].icon = engine::Sprite("car-1-icon", {64, 64});
  garage->store = withIcon;
  game::Save::cars().emplace_back(1);
  game::Save::cars().emplace_back(1);
  ShowGarage();
  ASSERT_EQ(garage->items.size(), 3U);
  for (const std::size_t row : {1U, 2U}) {
    EXPECT_EQ(garage->items[row]->title->text(), NameOf(1));
    ASSERT_TRUE(garage->items[row]->icon->sprite().has_value());
    EXPECT_EQ(garage->items[row]->icon->sprite()->name, "car-1-icon");
  }
  Press(1);
  Step();
  Press(2);
  // Both rows lead to entry 1, so the name can't tell the two cars apart; the count below shows
  // that the second replaced the first.
  EXPECT_EQ(OnStand(), catalog->cars[1].model.name);
  Step();
  // The first press's car went when the second came.
  int alive = 0;
  for (game::CustomCarController* car : engine::FindObjectsOfType<game::CustomCarController>()) {
    if (!car->gameObject().IsDestroying()) ++alive;
  }
  EXPECT_EQ(alive, 1);
}

TEST_F(GarageCarTest, ACarOutsideTheCatalogShowsAndDrivesTheStarterCar) {
  game::Save::cars()[0].storeIndex = 9;
  ShowGarage();
  ASSERT_EQ(garage->items.size(), 1U);
  EXPECT_EQ(garage->items[0]->title->text(), NameOf(0));
  Press(0);
  EXPECT_EQ(OnStand(), catalog->cars[0].model.name);
  // The index stored is the corrected one, not the 9 from the save, so a later reader gets a valid
  // entry.
  EXPECT_EQ(engine::Prefs::GetInt("SelectedCar", -1), 0);
  EXPECT_TRUE(log().Contains("storeIndex 9 is outside the catalog; using car 0"));
}

}  // namespace
