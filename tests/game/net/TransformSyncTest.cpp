#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "game/net/TransformSync.h"
#include "tests/game/net/RoomClientFixture.h"

namespace game::testing {
namespace {

class TransformSyncTest : public RoomClientTest {
 protected:
  void SetUp() override {
    client = &MakeClient();
    Join(*client);
  }
  // An object of the room with this owner, at `position`, whose last received pose is given.
  TransformSync& Object(const std::string& owner, engine::Vector3 position, engine::Vector3 target,
                        engine::Vector3 angles = {}, engine::Vector3 targetAngles = {}) {
    engine::GameObject& go = engine::GameObject::Create("Object");
    go.transform().SetPositionAndRotation(position, engine::Quaternion::Euler(angles));
    auto& sync = go.AddComponent<TransformSync>();
    sync.owner = owner;
    BytePacket state;
    state.Write(target);
    state.Write(targetAngles);
    sync.Receive(state);
    return sync;
  }

  ClientServer* client = nullptr;
};

TEST_F(TransformSyncTest, CopiesGlideAtThirtyUnitsASecondAndStayThere) {
  TransformSync& copy = Object("you", {0, 0, 0}, {3, 0, 0});
  Step(3);  // 0.05 s
  EXPECT_NEAR(copy.transform().position().x, 1.5F, 1e-4F);
  Step(3);  // 0.1 s: 3 units at 30 units a second
  EXPECT_NEAR(copy.transform().position().x, 3.0F, 1e-4F);
  Step(60);
  EXPECT_EQ(copy.transform().position(), (engine::Vector3{3, 0, 0})) << "no overshoot, no drift";
}

TEST_F(TransformSyncTest, OnlyObjectsOfOtherOwnersAreSmoothed) {
  struct Case {
    const char* owner;
    bool moves;
  };
  // An own object is local once its owner is this client's id; before registration has set
  // the owner it is not, and is drawn towards the origin it was given as its pose.
  for (const Case c : {Case{"me", false}, Case{"", true}, Case{"you", true}}) {
    TransformSync& sync = Object(c.owner, {10, 0, 0}, {0, 0, 0});
    Step(6);
    EXPECT_EQ(sync.isLocal(), !c.moves) << c.owner;
    EXPECT_NEAR(sync.transform().position().x, c.moves ? 7.0F : 10.0F, 1e-3F) << c.owner;
  }
}

TEST_F(TransformSyncTest, ATurnFrom350To10DegreesGoesBackThrough180) {
  TransformSync& copy = Object("you", {}, {}, {0, 350, 0}, {0, 10, 0});
  std::vector<float> headings;
  for (int second = 0; second < 12; ++second) {
    Step(60);
    headings.push_back(copy.transform().eulerAngles().y);
  }
  // 30 degrees a second, downwards all the way.
  EXPECT_NEAR(headings[0], 320.0F, 0.05F);
  EXPECT_NEAR(headings[4], 200.0F, 0.05F);
  EXPECT_NEAR(headings[5], 170.0F, 0.05F);
  for (std::size_t i = 1; i < headings.size(); ++i) {
    EXPECT_LE(headings[i], headings[i - 1]) << "second " << i;
  }
  EXPECT_NEAR(headings.back(), 10.0F, 0.05F);
}

}  // namespace
}  // namespace game::testing
