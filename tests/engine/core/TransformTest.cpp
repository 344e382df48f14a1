/*
 * Builds small object hierarchies and checks how poses, parent links and sibling order react to
 * changes made through the transform. Poses are set on one object and read back from another, so a
 * world value has to be worked out through the parent. Objects without a parent are ordered too,
 * as roots of the active scene. Float results are compared approximately, while indices and
 * pointers are compared exactly.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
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
  // Scale applies first, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), the 90
  // degree yaw turns it to (2, 0, 0), and the parent's position makes it (12, 0, 0).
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
  // The parent is turned by 45 degrees, so an unturned world rotation means the local one took up
  // the opposite turn.
  EXPECT_TRUE(engine::Approximately(a.transform().rotation(), Quaternion::Identity()));

  GameObject& b = GameObject::Create("b");
  b.transform().SetPosition({1, 2, 3});
  b.transform().SetParent(&parent.transform(), false);
  EXPECT_TRUE(engine::Approximately(b.transform().localPosition(), Vector3{1, 2, 3}));

  // The second argument is left to its default here, and the unchanged world position shows that
  // the default keeps the world pose.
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
  // Two children give the valid indices 0 and 1, so 2 is the first one past the end.
  EXPECT_THROW((void)root.transform().GetChild(2), std::out_of_range);
  GameObject& other = GameObject::Create("other");
  // An object without a parent has the scene's other roots as siblings, so index 0 puts it ahead
  // of the older "root".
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
  // The cast is valid because CreateWith made this object's transform a Watched.
  auto& watched = static_cast<Watched&>(child.transform());
  EXPECT_EQ(watched.changes, 1);
  parent.transform().SetPosition({1, 0, 0});
  EXPECT_EQ(watched.changes, 2) << "a parent's move reaches its children";
}

TEST_F(Transforms, ParentingIntoOwnChildIsRefused) {
  GameObject& a = GameObject::Create("a");
  GameObject& b = GameObject::Create("b", &a.transform());
  // Accepting this would close a loop, a under b under a, and a walk up the parents would not end.
  a.transform().SetParent(&b.transform());
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_TRUE(log().Contains(engine::LogLevel::kError, "own child"));
}

}  // namespace
