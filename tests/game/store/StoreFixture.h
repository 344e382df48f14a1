/*
 * Prepares what the store tests share: a fresh save, the shipped catalog, a stand, two popups and
 * loose widgets. A derived fixture calls this SetUp first and then wires the pieces into the
 * screen it tests. Preferences are cleared on both sides of a test because the store picks its
 * starting car from them.
 */
#pragma once

#include <memory>
#include <string>

#include "content/cars/CarFactory.h"
#include "content/cars/StoreCatalog.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/store/Aviso.h"
#include "game/store/CarAspects.h"
#include "game/store/GameStoreScriptable.h"
#include "game/store/UnlockPanel.h"
#include "tests/game/data/SaveFixture.h"

namespace store_tests {

// A first-run save (15000 coins, car 0 owned), the shipped catalog of real factory cars, a
// stand, and the popups and widgets the store screens point at.
class StoreTest : public game_data_tests::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    // Done before the save is created, so a car selected by an earlier test cannot decide which
    // one the store starts on.
    engine::Prefs::ResetForTests();
    CreateSave();
    // The catalog is loaded from this factory, and the fixture holds on to both for the whole
    // test.
    factory = std::make_shared<const content::CarFactory>();
    catalog = content::LoadStoreCatalog(factory);
    stand = &engine::GameObject::Create("Stand").transform();
    stand->SetPosition({4.0F, 0.0F, -2.0F});
    aviso = &Popup<game::Aviso>("Aviso");
    aviso->description = Child("Text").AddComponent<engine::Text>();
    aviso->denyButton = Child("Deny").AddComponent<engine::Button>();
    unlock = &Popup<game::UnlockPanel>("Unlock");
    unlock->icon = Child("Icon").AddComponent<engine::Image>();
    unlock->flare = &Child("Flare").transform();
    price = &Child("Price").AddComponent<engine::Text>();
    name = &Child("Name").AddComponent<engine::Text>();
    next = &Child("Next").AddComponent<engine::Button>();
    prev = &Child("Prev").AddComponent<engine::Button>();
    buy = &Child("Buy");
    aspects = &Child("Aspects").AddComponent<game::CarAspects>();
    aspects->capacity = Child("Fill").AddComponent<engine::Image>();
  }
  void TearDown() override {
    engine::Prefs::ResetForTests();
    SaveTest::TearDown();
  }

  // A catalog of the shipped catalog's first `count` cars.
  std::shared_ptr<const game::GameStoreScriptable> FirstCars(std::size_t count) const {
    // The shared catalog is const and stays whole; only the copy is cut. Keep `count` within the
    // catalog's size, since a larger one would append blank cars.
    auto few = std::make_shared<game::GameStoreScriptable>(*catalog);
    few->cars.resize(count);
    return few;
  }
  int PriceOf(int index) const { return catalog->cars.at(static_cast<std::size_t>(index)).price; }
  const std::string& NameOf(int index) const {
    return catalog->cars.at(static_cast<std::size_t>(index)).name;
  }
  // A null object counts as not shown, so callers can pass an unset reference.
  static bool Shown(const engine::GameObject* object) {
    return object != nullptr && object->activeSelf();
  }
  bool AvisoUp() const { return Shown(&aviso->gameObject()); }
  bool DenyShown() const { return Shown(&aviso->denyButton->gameObject()); }

  // No parent is given, so despite the name the new object sits at the root of the scene.
  static engine::GameObject& Child(const std::string& objectName) {
    return engine::GameObject::Create(objectName);
  }

  std::shared_ptr<const content::CarFactory> factory;
  std::shared_ptr<const game::GameStoreScriptable> catalog;
  engine::Transform* stand = nullptr;
  game::Aviso* aviso = nullptr;
  game::UnlockPanel* unlock = nullptr;
  engine::Text* price = nullptr;
  engine::Text* name = nullptr;
  engine::Button* next = nullptr;
  engine::Button* prev = nullptr;
  engine::GameObject* buy = nullptr;
  game::CarAspects* aspects = nullptr;

 private:
  template <class T>
  static T& Popup(const std::string& objectName) {
    engine::GameObject& go = engine::GameObject::Create(objectName);
    // Inactive before the popup component is added, so the popup has its background and foreground
    // by the time it is first shown.
    go.SetActive(false);
    T& popup = go.AddComponent<T>();
    popup.background =
        engine::GameObject::Create("Back", &go.transform()).AddComponent<engine::CanvasGroup>();
    popup.foreground =
        engine::GameObject::Create("Front", &go.transform()).AddComponent<engine::CanvasGroup>();
    return popup;
  }
};

}  // namespace store_tests
