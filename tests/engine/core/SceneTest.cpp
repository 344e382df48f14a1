/*
 * Covers registering, loading, activating and tearing down scenes, along with object lookup and
 * prefab creation. The fixture registers a builder callback for each of two scenes, and loading a
 * scene fills it through its callback. A load requested through SceneManager moves forward as the
 * test steps frames, so results are checked after a Step. Marker components raise counters in the
 * fixture when destroyed, which tells a replaced object from one that was kept.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::GameObject;
using engine::SceneManager;

struct Marker : engine::Component {
  int* destroyed = nullptr;
  // The counter is optional: the Marker in the second scene has none and is destroyed without
  // being counted.
  void OnDestroy() override {
    if (destroyed != nullptr) ++*destroyed;
  }
};

class Scenes : public testing_support::EngineTest {
 protected:
  // The order of registration gives the build indices, First 0 and Second 1, which tests use to
  // load by number.
  void SetUp() override {
    SceneManager::AddToBuild("First", [this](engine::Scene&) {
      GameObject::Create("first-object").AddComponent<Marker>().destroyed = &firstDestroyed;
      GameObject& keeper = GameObject::Create("keeper");
      keeper.AddComponent<Marker>().destroyed = &keeperDestroyed;
    });
    SceneManager::AddToBuild("Second", [](engine::Scene&) {
      GameObject::Create("second-object").AddComponent<Marker>();
    });
  }
  int firstDestroyed = 0;
  int keeperDestroyed = 0;
};

// Looking up an unknown name gives -1, while trying to load one throws. Index 7 is refused the
// same way, as only 0 and 1 exist.
TEST_F(Scenes, BuildListHasIndicesAndRejectsUnknownNames) {
  EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 2);
  EXPECT_EQ(SceneManager::BuildIndexOf("Second"), 1);
  EXPECT_EQ(SceneManager::BuildIndexOf("Nowhere"), -1);
  EXPECT_THROW(SceneManager::LoadScene("Nowhere"), engine::UnknownSceneError);
  EXPECT_THROW(SceneManager::LoadSceneAsync(7), engine::UnknownSceneError);
}

TEST_F(Scenes, AsyncLoadReportsProgressCompletesOnceAndKeepsPersistentObjects) {
  engine().LoadFirstScene("First");
  GameObject* keeper = engine::FindGameObject("keeper");
  ASSERT_NE(keeper, nullptr);
  // Has to happen before the scene changes, otherwise keeper would be destroyed along with
  // first-object.
  engine::DontDestroyOnLoad(*keeper);
  // A Ref tests false once its object is destroyed, so it can still be asked after the change,
  // when a raw pointer would dangle.
  const engine::Ref<GameObject> keeperRef(*keeper);
  const engine::Ref<GameObject> firstRef(*engine::FindGameObject("first-object"));

  auto op = SceneManager::LoadSceneAsync("Second");
  int completions = 0;
  op->completed.AddUnownedListener([&completions](engine::SceneLoadOperation&) { ++completions; });
  std::vector<float> progress;
  // Progress is sampled before each step, so entry 0 is the state at the request (0.0) and entry 1
  // the state after one frame (0.9).
  for (int i = 0; i < 5; ++i) {
    progress.push_back(op->Progress());
    Step();
  }
  progress.push_back(op->Progress());
  EXPECT_EQ(progress.front(), 0.0F);
  EXPECT_FLOAT_EQ(progress[1], 0.9F);
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(op->Progress(), 1.0F);
  EXPECT_EQ(completions, 1);

  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
  EXPECT_FALSE(firstRef);
  EXPECT_EQ(firstDestroyed, 1);
  EXPECT_TRUE(keeperRef) << "a persistent object survives the change";
  EXPECT_NE(engine::FindGameObject("second-object"), nullptr);

  // Persistence only protects against scene changes. The step lets the destruction finish before
  // the Ref is checked.
  engine::Destroy(*keeperRef);
  Step();
  EXPECT_FALSE(keeperRef) << "and can still be destroyed later";
  EXPECT_EQ(keeperDestroyed, 1);
}

TEST_F(Scenes, HeldActivationWaitsAtNinetyPercent) {
  engine().LoadFirstScene("First");
  auto op = SceneManager::LoadSceneAsync(1);
  op->allowSceneActivation() = false;
  // Five frames complete a whole load in the test above, so staying at 0.9 here is due to the flag
  // and not to a lack of time.
  Step(5);
  EXPECT_FLOAT_EQ(op->Progress(), 0.9F);
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
  EXPECT_EQ(engine::FindGameObject("second-object"), nullptr) << "not findable before activation";
  op->allowSceneActivation() = true;
  Step();
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
}

TEST_F(Scenes, ShuttingDownDuringAHeldLoadFreesTheWaitingScene) {
  engine().LoadFirstScene("First");
  auto op = SceneManager::LoadSceneAsync("Second");
  op->allowSceneActivation() = false;
  // Leaves First active and Second held back. Shutdown has to release the objects of both,
  // although the waiting ones were never activated.
  Step(2);
  ASSERT_GT(engine::Object::LiveCount(), 0);
  host_.Shutdown();
  EXPECT_EQ(engine::Object::LiveCount(), 0) << "every object, the waiting scene's too, is freed";
  // The test still holds the operation after shutdown, and it must not report a load that never
  // activated as done.
  EXPECT_FALSE(op->IsDone());
}

TEST_F(Scenes, FindObjectsOfTypeSeesLoadedScenesOnly) {
  engine().LoadFirstScene("First");
  // Both Markers of the first scene count. Deactivating keeper hides one from the default search,
  // and passing true brings inactive objects back in.
  EXPECT_EQ(engine::FindObjectsOfType<Marker>().size(), 2U);
  engine::FindGameObject("keeper")->SetActive(false);
  EXPECT_EQ(engine::FindObjectsOfType<Marker>().size(), 1U);
  EXPECT_EQ(engine::FindObjectsOfType<Marker>(true).size(), 2U);
  SceneManager::LoadScene("Second");
  Step();
  EXPECT_EQ(engine::FindObjectsOfType<Marker>().size(), 1U);
}

TEST_F(Scenes, InstantiateBuildsAFreshPosedTreeBeforeCreationSteps) {
  // Records what OnCreate can see. The start value -1 differs from both the default 0 and the
  // assigned 7, so an OnCreate that never ran would show.
  struct Probe : engine::Component {
    engine::Vector3 seenAtCreate;
    int setting = 0;
    int settingAtCreate = -1;
    void OnCreate() override {
      seenAtCreate = transform().position();
      settingAtCreate = setting;
    }
  };
  const engine::Prefab prefab{"Crate", [](engine::Transform* parent) -> GameObject& {
                                GameObject& root = GameObject::Create("Crate", parent);
                                GameObject::Create("Lid", &root.transform());
                                // The setting is assigned after AddComponent returns, yet OnCreate
                                // must see 7. Instantiate therefore has to hold creation steps
                                // back until the builder is finished and the position applied.
                                root.AddComponent<Probe>().setting = 7;
                                return root;
                              }};
  GameObject& a = engine::Instantiate(prefab, {1, 2, 3}, engine::Quaternion::Identity());
  GameObject& b = engine::Instantiate(prefab, {4, 5, 6}, engine::Quaternion::Identity());
  EXPECT_NE(&a, &b);
  EXPECT_EQ(a.GetComponent<Probe>()->settingAtCreate, 7);
  // The second instance sees its own 4, 5, 6 rather than the 1, 2, 3 of the first, already in
  // place when OnCreate runs.
  EXPECT_EQ(b.GetComponent<Probe>()->seenAtCreate, (engine::Vector3{4, 5, 6}));
  EXPECT_NE(a.transform().Find("Lid"), nullptr);
  // A default-made Prefab has no builder to call, which is reported as an invalid argument.
  EXPECT_THROW(engine::Instantiate(engine::Prefab{}), std::invalid_argument);
}

}  // namespace
