/*
 * Plays the part of another player's machine: it builds car states by hand, hands them to
 * CarSync::Receive and checks what the remote copy and the player's own box then do in the physics
 * scene. The fixture joins a room, lays the ground and lets the player's box settle before a test
 * body starts. From there a test feeds single states, streams them through Drive while frames run,
 * sends them from a second thread, or has the client build cars from a prefab when they are
 * announced. Results show after a Step, so each check follows at least one frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/TargetManager.h"
#include "game/net/CarSync.h"
#include "game/net/RemoteCarsView.h"
#include "game/net/TransformSync.h"
#include "kit/VehicleController.h"
#include "tests/game/net/RoomClientFixture.h"

namespace game::testing {
namespace {

// A car's state as its owner writes it after the id.
BytePacket CarState(engine::Vector3 position, float heading, engine::Vector3 velocity,
                    float senderTime, const std::string& name = "Ana") {
  // The sequence of writes is the layout: no tag separates one field from the next, so a field
  // moved or resized here shifts what is read for those after it. The id is left out because the
  // state goes straight to the copy and needs no lookup.
  BytePacket state;
  state.Write(position);
  state.Write(engine::Vector3{0.0F, heading, 0.0F});
  state.Write(velocity);
  state.Write(senderTime);
  // The lowest byte is red: 0xFF3366CC has CC in bits 0 to 7, then 66, then 33, with the alpha FF
  // on top. The look test expects exactly Color32{CC, 66, 33, FF} back.
  state.Write(static_cast<std::int32_t>(0xFF3366CCU));  // paint: CC 66 33, opaque
  state.Write(static_cast<std::int32_t>(0xFF000000U));  // windows
  state.Write(static_cast<std::int32_t>(0xFFFFFFFFU));  // rims
  state.Write(std::int32_t{2});                         // rim model
  state.Write(0.25F);                                   // wheel size
  state.Write(std::int32_t{0});                         // fresh
  state.Write(name);
  return state;
}

// A car-sized box: the player's (dynamic, driven by no one) or another player's (kinematic).
engine::GameObject& CarBox(const char* name, engine::Vector3 position, bool remote) {
  engine::GameObject& car = engine::GameObject::Create(name);
  car.transform().SetPosition(position);
  auto& body = car.AddComponent<engine::Rigidbody>();
  body.mass = 1200.0F;
  // A kinematic body is moved by its script and not by contacts or gravity, so a remote box can
  // push the player's box without being pushed back.
  body.isKinematic = remote;
  body.useGravity = !remote;
  car.AddComponent<engine::BoxCollider>().size = {1.8F, 1.2F, 4.2F};
  return car;
}

// Common scene for the car tests. The highest and climb marks start at zero for each test and grow
// across its Drive calls, since nothing resets them in between.
class CarSyncTest : public RoomClientTest {
 protected:
  void SetUp() override {
    client = &MakeClient();
    Join(*client);
    engine::GameObject& ground = engine::GameObject::Create("Ground");
    // The slab is 1 m thick and centred at -0.5, which puts its top at y = 0. A car box 1.2 m high
    // therefore rests with its centre at 0.6, the height used for most positions here.
    ground.transform().SetPosition({0.0F, -0.5F, 0.0F});
    ground.AddComponent<engine::BoxCollider>().size = {400.0F, 1.0F, 400.0F};
    engine::GameObject& player = CarBox("Player", {0.0F, 0.6F, 0.0F}, false);
    auto& vehicle = player.AddComponent<kit::VehicleController>();
    vehicle.playerControlled = false;
    playerBody = player.GetComponent<engine::Rigidbody>();
    auto& manager = engine::GameObject::Create("TargetManager").AddComponent<TargetManager>();
    manager.target = engine::Ref<kit::VehicleController>(vehicle);
    Step(30);  // the player's box settles on the ground
  }

  // The owner differs from the id the client has in the room, so the car counts as somebody
  // else's.
  CarSync& Remote(engine::Vector3 at) {
    engine::GameObject& go = CarBox("Remote", at, true);
    auto& sync = go.AddComponent<CarSync>();
    sync.owner = "you";
    return sync;
  }

  // Runs `seconds` of frames while the remote car's owner sends ten states a second of a
  // drive along z at `speed` from `start`. Tracks how high the player's box went.
  void Drive(CarSync& remote, engine::Vector3 start, float speed, double seconds) {
    // States lie on a fixed grid of 0.1 s from begin, whatever the frame times are. One state at
    // most goes out per frame, before the frame is stepped, so the first frame already has a pose
    // to show.
    const double begin = engine::Time::unscaledTimeAsDouble();
    double nextSend = begin;
    while (engine::Time::unscaledTimeAsDouble() - begin < seconds) {
      const double now = engine::Time::unscaledTimeAsDouble();
      if (now >= nextSend) {
        // Position and sender time both come from nextSend, not from now, so a late frame does not
        // make the car look uneven. At 8 m/s from z = -12, the state for t = 0.5 says z = -8.
        const auto t = static_cast<float>(nextSend - begin);
        BytePacket state = CarState(start + engine::Vector3{0.0F, 0.0F, speed * t}, 0.0F,
                                    {0.0F, 0.0F, speed}, static_cast<float>(nextSend));
        remote.Receive(state);
        nextSend += 0.1;
      }
      Step();
      highest = std::max(highest, playerBody->position().y);
      climb = std::max(climb, playerBody->velocity().y);
    }
  }

  ClientServer* client = nullptr;
  engine::Rigidbody* playerBody = nullptr;
  float highest = 0.0F;  // m, the player's box's highest point
  float climb = 0.0F;    // m/s, its fastest rise
};

TEST_F(CarSyncTest, ARemoteCarDrivingIntoThePlayersCarPushesItButNeverLaunchesOrPassesIt) {
  // The boxes are 4.2 m long, so they meet when the remote centre reaches z = -4.2: after 7.8 m,
  // or about one second of the four.
  const engine::Vector3 start{0.0F, 0.6F, -12.0F};
  CarSync& remote = Remote(start);
  Drive(remote, start, 8.0F, 4.0);
  EXPECT_TRUE(remote.solid());
  const float pushed = playerBody->position().z;
  EXPECT_GT(pushed, 3.0F) << "the player's car was shoved along";
  // Centres of touching boxes are 4.2 m apart. Asking for more than 2 m leaves room for some
  // overlap under pressure but fails if the remote car has gone through.
  EXPECT_GT(pushed, remote.transform().position().z + 2.0F) << "still in front, not tunnelled";
  EXPECT_LT(highest, 1.2F) << "not thrown up";
  EXPECT_LT(climb, 1.5F);
}

TEST_F(CarSyncTest, ACarThatAppearsOnThePlayersStaysAGhostUntilClearThenTurnsSolid) {
  const engine::Vector3 start{0.3F, 0.6F, 0.5F};  // all but on top of the player's car
  CarSync& remote = Remote(start);
  // At speed zero each state repeats the same place, so the overlap lasts the whole second and the
  // copy has no chance to turn solid.
  Drive(remote, start, 0.0F, 1.0);
  EXPECT_FALSE(remote.solid());
  EXPECT_LT(highest, 0.8F) << "not shoved out of the overlap";
  EXPECT_LT(playerBody->velocity().magnitude(), 0.3F);
  // It drives off; clear of the player's car it is solid again.
  Drive(remote, start, 10.0F, 1.5);
  // From z = 0.5 at 10 m/s the sent positions pass the 4.2 m needed to clear the player's box
  // after about 0.4 s, well within the 1.5 s drive.
  EXPECT_TRUE(remote.solid());
  EXPECT_LT(playerBody->velocity().magnitude(), 0.3F);
}

TEST_F(CarSyncTest, ACopyWearsTheLookAndNameItIsSentAndFollowsTheBuffer) {
  CarSync& remote = Remote({0.0F, 0.6F, 30.0F});
  BytePacket state = CarState({5.0F, 0.6F, 30.0F}, 90.0F, {}, 12.0F, "Bia");
  remote.Receive(state);
  Step();
  EXPECT_EQ(remote.loginName, "Bia");
  EXPECT_EQ(remote.look.color, (CustomizableProps::Color32{0xCC, 0x66, 0x33, 0xFF}));
  EXPECT_EQ(remote.look.rimModel, 2);
  EXPECT_FLOAT_EQ(remote.look.wheelSize, 0.25F);
  // The copy was created at x = 0 and one frame later stands at 5. With a single state there is
  // nothing to blend from, so it has to jump there.
  EXPECT_NEAR(remote.transform().position().x, 5.0F, 1e-3F) << "put at its first pose";
  EXPECT_NEAR(remote.transform().eulerAngles().y, 90.0F, 0.01F);
}

TEST_F(CarSyncTest, ATemplateWithItsOwnSyncGetsNoSecondOne) {
  client->store.list.push_back(
      engine::Prefab{"Car", [](engine::Transform* parent) -> engine::GameObject& {
                       engine::GameObject& car = engine::GameObject::Create("Car", parent);
                       car.AddComponent<CarSync>();
                       return car;
                     }});
  // The second argument is the template index. The fixture's own template holds index 0, so the
  // one pushed above is index 1.
  client->OnMessage(Add("you", 1, 0, "car-1"));
  Step();
  GameObjectSync* object = client->serverObjects.Find("car-1");
  ASSERT_NE(object, nullptr);
  EXPECT_NE(dynamic_cast<CarSync*>(object), nullptr);
  EXPECT_EQ(object->gameObject().GetComponents<GameObjectSync>().size(), 1U);
  EXPECT_EQ(object->owner, "you");
}

TEST_F(CarSyncTest, StatesFromTheReceivingThreadReachTheCopyWhileItIsShown) {
  CarSync& remote = Remote({0.0F, 0.6F, 40.0F});
  // Far more states than the pose buffer holds, so it must drop old ones while frames read from
  // it. The i-th state has x = i * 0.01, which makes the last one 4.0.
  constexpr int kStates = 400;
  std::thread receiver([&remote] {
    for (int i = 1; i <= kStates; ++i) {
      BytePacket state = CarState({static_cast<float>(i) * 0.01F, 0.6F, 40.0F}, 0.0F, {},
                                  static_cast<float>(i) * 0.1F);
      remote.Receive(state);
    }
  });
  for (int frame = 0; frame < 60; ++frame)
    Step();
  receiver.join();
  // States that came in after the loop's final frame still have to be taken over, hence one more
  // frame once the sender has finished.
  Step();
  ASSERT_NE(remote.poses.newest(), nullptr);
  EXPECT_FLOAT_EQ(remote.poses.newest()->position.x, static_cast<float>(kStates) * 0.01F)
      << "every state handed over, the last one last";
  EXPECT_EQ(remote.poses.size(), PoseBuffer::kCapacity);
}

TEST_F(CarSyncTest, NameTagsComeWithTheOthersCarsAndGoWhenTheyAreRemovedOrTheSessionRenews) {
  client->store.list.push_back(
      engine::Prefab{"Car", [](engine::Transform* parent) -> engine::GameObject& {
                       engine::GameObject& car = engine::GameObject::Create("Car", parent);
                       car.AddComponent<CarSync>();
                       return car;
                     }});
  engine::GameObject& layer = engine::GameObject::Create("Tags");
  auto& view = layer.AddComponent<RemoteCarsView>();
  view.tagLayer = engine::Ref<engine::Transform>(layer.transform());
  // Not a rect: the tag goes with its car whatever the template makes.
  view.tagTemplate = engine::Prefab{"Tag", [](engine::Transform* parent) -> engine::GameObject& {
                                      return engine::GameObject::Create("Tag", parent);
                                    }};
  // The layer has no children but the tags, so its child count is the number of tags on show.
  const auto tags = [&layer] { return layer.transform().childCount(); };
  const auto send = [this](const std::string& id, const std::string& name) {
    BytePacket state = CarState({0.0F, 0.6F, 50.0F}, 0.0F, {}, 1.0F, name);
    client->serverObjects.Find(id)->Receive(state);
  };
  client->OnMessage(Add("you", 1, 0, "car-1"));
  client->OnMessage(Add("they", 1, 0, "car-2"));
  // The cars are built during a frame. Without this step Find would return null in send.
  Step();
  send("car-1", "Ana");
  send("car-2", "Bia");
  Step(2);
  ASSERT_EQ(RemoteCarsView::RemoteCars().size(), 2U);
  EXPECT_EQ(tags(), 2);
  client->OnMessage(Message(9, Handlers::REMOVE_OBJECT).Str("car-1"));
  Step(2);
  EXPECT_EQ(RemoteCarsView::RemoteCars().size(), 1U);
  EXPECT_EQ(tags(), 1) << "a player who left takes the tag along";
  // The server restarted: a new id, and the old session's cars go with their tags.
  client->OnMessage(Message(9, Handlers::ON_CONNECTED).Str("me-again"));
  Step(2);
  EXPECT_TRUE(RemoteCarsView::RemoteCars().empty());
  EXPECT_EQ(tags(), 0);
}

}  // namespace
}  // namespace game::testing
