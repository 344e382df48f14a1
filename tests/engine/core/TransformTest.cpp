/*
 * Checks how poses, parent links, sibling order and active state carry through a tree of
 * transforms. The small tests build their objects directly, change one transform and read the
 * effect on its relatives at once, with no frame in between. The last test loads a chain of
 * 100,000 levels as a scene and counts hooks in static fields shared by its components, so the
 * counters are cleared before the load, and Step runs before the results of the load and of the
 * destruction are read.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using Transforms = testing_support::EngineTest;

TEST_F(Transforms, ChildPoseFollowsParent) {
  GameObject& parent = GameObject::Create("p");
  GameObject& child = GameObject::Create("c", &parent.transform());
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetRotation(Quaternion::Euler(0, 90, 0));
  parent.transform().SetLocalScale({2, 2, 2});
  child.transform().SetLocalPosition({0, 0, 1});
  // Scale applies first, then rotation, then position: (0,0,1) doubles to (0,0,2), the 90° yaw
  // turns it to (2,0,0), and the parent's x of 10 makes it 12.
  EXPECT_TRUE(engine::Approximately(child.transform().position(), Vector3{12, 0, 0}));
  EXPECT_TRUE(engine::Approximately(child.transform().forward(), Vector3::Right()));
  const Vector3 p{3, 4, 5};
  EXPECT_TRUE(engine::Approximately(
      parent.transform().InverseTransformPoint(parent.transform().TransformPoint(p)), p));
  EXPECT_TRUE(engine::Approximately(child.transform().lossyScale(), Vector3{2, 2, 2}));
}

TEST_F(Transforms, SetParentKeepsWorldPoseOrLocalPose) {
  GameObject& parent = GameObject::Create("p");
  parent.transform().SetPosition({5, 0, 0});
  parent.transform().SetRotation(Quaternion::Euler(0, 45, 0));
  GameObject& a = GameObject::Create("a");
  a.transform().SetPosition({1, 2, 3});
  a.transform().SetParent(&parent.transform(), true);
  EXPECT_TRUE(engine::Approximately(a.transform().position(), Vector3{1, 2, 3}));
  EXPECT_TRUE(engine::Approximately(a.transform().rotation(), Quaternion::Identity()));

  GameObject& b = GameObject::Create("b");
  b.transform().SetPosition({1, 2, 3});
  // With false the local numbers stay and the world pose changes: under this parent, b ends up
  // near (7.83, 2, 1.41) in the world.
  b.transform().SetParent(&parent.transform(), false);
  EXPECT_TRUE(engine::Approximately(b.transform().localPosition(), Vector3{1, 2, 3}));

  // Leaving out the second argument keeps the world pose, as passing true does. Only b is then
  // left under the parent.
  a.transform().SetParent(nullptr);
  EXPECT_TRUE(engine::Approximately(a.transform().position(), Vector3{1, 2, 3}));
  EXPECT_EQ(parent.transform().childCount(), 1);
}

TEST_F(Transforms, SiblingOrderAndLookups) {
  GameObject& root = GameObject::Create("root");
  GameObject& x = GameObject::Create("x", &root.transform());
  GameObject& y = GameObject::Create("y", &root.transform());
  GameObject::Create("deep", &y.transform());
  EXPECT_EQ(y.transform().GetSiblingIndex(), 1);
  y.transform().SetAsFirstSibling();
  EXPECT_EQ(&root.transform().GetChild(0), &y.transform());
  EXPECT_EQ(x.transform().GetSiblingIndex(), 1);
  EXPECT_NE(root.transform().Find("y/deep"), nullptr);
  EXPECT_EQ(root.transform().Find("x/deep"), nullptr);
  // Two children give valid indices 0 and 1, so 2 is the first one past the end. "deep" is a
  // grandchild and does not count.
  EXPECT_THROW((void)root.transform().GetChild(2), std::out_of_range);
  GameObject& other = GameObject::Create("other");
  // An object without a parent takes its sibling index among the scene's roots, so index 0 puts it
  // before "root", which was created earlier.
  other.transform().SetSiblingIndex(0);
  EXPECT_EQ(engine().activeScene().GetRootGameObjects().front(), &other);
}

TEST_F(Transforms, SubclassesHearOfParentingAtCreationAndOfMoves) {
  struct Watched : engine::Transform {
    int changes = 0;
    void OnTransformChanged() override { ++changes; }
  };
  GameObject& parent = GameObject::Create("p");
  GameObject& child = GameObject::CreateWith<Watched>("c", &parent.transform());
  auto& watched = static_cast<Watched&>(child.transform());
  // The one call comes from being parented during CreateWith, which means the object is already a
  // Watched when its parent is set.
  EXPECT_EQ(watched.changes, 1);
  parent.transform().SetPosition({1, 0, 0});
  EXPECT_EQ(watched.changes, 2) << "a parent's move reaches its children";
}

TEST_F(Transforms, ParentingIntoOwnChildIsRefused) {
  GameObject& a = GameObject::Create("a");
  GameObject& b = GameObject::Create("b", &a.transform());
  // Accepting this would close a loop between a and b. The call logs an error and leaves a as a
  // root instead of throwing.
  a.transform().SetParent(&b.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogLevel::kError, "own child"));
}

}  // namespace

namespace {

// Counts its hooks; the last one of a chain also marks the leaf for searches.
struct Counted : engine::Component {
  // The counters are static so that one number covers the whole chain. They are never reset by the
  // component itself.
  static inline int enables = 0;
  static inline int disables = 0;
  static inline int destroys = 0;
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  void OnDestroy() override { ++destroys; }
};
struct Leaf : engine::Component {};

// Far deeper than the thread's stack allows for one frame per level (under ASan about
// 30,000 were enough to overflow it).
constexpr int kDeep = 100000;

TEST_F(Transforms, AHierarchyDeeperThanTheStackMovesSwitchesSearchesAndDies) {
  engine::SceneManager::AddToBuild("Deep", [](engine::Scene&) {
    GameObject* parent = &GameObject::Create("level0");
    parent->AddComponent<Counted>();
    for (int i = 1; i < kDeep; ++i) {
      parent = &GameObject::Create("level" + std::to_string(i), &parent->transform());
      parent->AddComponent<Counted>();
      // Each level sits one unit further along z than its parent, so a leaf's depth can be read
      // from its world position.
      parent->transform().SetLocalPosition({0.0F, 0.0F, 1.0F});
    }
    parent->AddComponent<Leaf>();
  });
  Counted::enables = Counted::disables = Counted::destroys = 0;
  // A scene load sets the whole tree's active flags before any hook runs.
  engine::SceneManager::LoadScene("Deep");
  Step();
  EXPECT_EQ(Counted::enables, kDeep);
  GameObject* root = engine::FindGameObject("level0");
  ASSERT_NE(root, nullptr);

  Leaf* leaf = root->GetComponentInChildren<Leaf>();
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(engine::FindGameObject("level" + std::to_string(kDeep - 1)), &leaf->gameObject());
  EXPECT_EQ(root->GetComponentsInChildren<Counted>().size(), static_cast<std::size_t>(kDeep));

  root->transform().SetPosition({5.0F, 0.0F, 0.0F});
  // The root has no offset of its own, so 99,999 steps of 1 add up to z = 99999, a whole number
  // that a float holds exactly.
  EXPECT_TRUE(engine::Approximately(leaf->transform().position(),
                                    Vector3{5.0F, 0.0F, static_cast<float>(kDeep - 1)}));
  root->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  EXPECT_TRUE(engine::Approximately(leaf->transform().forward(), Vector3::Right()));

  root->SetActive(false);
  // Read without a Step in between: SetActive has to run the hooks of the whole tree before it
  // returns.
  EXPECT_EQ(Counted::disables, kDeep);
  EXPECT_FALSE(leaf->gameObject().activeInHierarchy());
  root->SetActive(true);
  // The counter still holds the 100,000 calls from the load, and switching back on adds as many
  // again.
  EXPECT_EQ(Counted::enables, 2 * kDeep);

  engine::Destroy(*root);
  Step();
  EXPECT_EQ(Counted::destroys, kDeep);
  EXPECT_EQ(engine::FindGameObject("level1"), nullptr);
}

}  // namespace
