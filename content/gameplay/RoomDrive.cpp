/*
 * Puts a driving scene into a shared room when the settings ask for it. BuildRoomDrive makes one
 * room object holding the connection, the join request, the registrar of the player's own car, the
 * view of the others' cars and a periodic log report. It also adds a line to the pause panel and,
 * for a room picked by name, a refusal notice that is handed the room's objects. The settings have
 * to be filled in before BuildRoomDrive runs, because it reads them once and copies what it needs.
 */
#include "content/gameplay/RoomDrive.h"

#include <fmt/format.h>

#include "content/gameplay/DriveHud.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/Prefab.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/car/Customs.h"
#include "game/gameplay/PauseUI.h"
#include "game/gameplay/TargetManager.h"
#include "game/net/CarSync.h"
#include "game/net/ClientServer.h"
#include "game/net/RemoteCarsView.h"
#include "game/net/RoomCarRegistrar.h"
#include "game/net/RoomPauseInfo.h"
#include "game/net/RoomRefusedNotice.h"
#include "game/net/RoomSettings.h"
#include "game/social/UserLogin.h"
#include "game/store/GameStoreScriptable.h"
#include "game/store/StoreStand.h"
#include "kit/DamageController.h"
#include "kit/VehicleController.h"

namespace content {

namespace {

using engine::GameObject;
using engine::RectTransform;

// Another player's car: the catalog car, made a kinematic body moved by what its owner sends.
// It drives nothing, takes no dents, scores nothing here and wears no saved look of ours.
engine::Prefab RemoteCarTemplate(const engine::Prefab& model) {
  // The lambda captures the model by value, so the template does not depend on the catalog entry
  // it was made from. The changes are made to the freshly built car, not to the model, so the
  // player's own car of the same model is unaffected.
  return engine::Prefab{model.name, [model](engine::Transform* parent) -> GameObject& {
                          GameObject& car = model.build(parent);
                          car.name = "RemoteCar";
                          if (auto* customs = car.GetComponent<game::Customs>()) {
                            customs->SetId("0");
                            customs->carDamage = {};
                          }
                          if (auto* damage = car.GetComponent<kit::DamageController>())
                            damage->SetEnabled(false);
                          if (auto* driver = car.GetComponent<kit::VehicleController>())
                            driver->SetEnabled(false);
                          // A kinematic body is not moved by forces or gravity, so physics does
                          // not fight the positions that come from the owner.
                          if (auto* body = car.GetComponent<engine::Rigidbody>()) {
                            body->isKinematic = true;
                            body->useGravity = false;
                            body->simulated = true;
                          }
                          // The catalog name travels with the car, which lets the reports below
                          // say which model it is.
                          car.AddComponent<game::CarSync>().model = model.name;
                          return car;
                        }};
}

// The join goes once the server has given this client its id; a join before that is lost.
class JoinWhenConnected : public engine::Component {
 public:
  std::string room;  // the room picked from the list; empty: whichever has a place

 protected:
  void Update() override {
    game::ClientServer* client = game::ClientServer::instance;
    // Checked every frame until all the conditions hold; asked_ then keeps this component to a
    // single request.
    if (asked_ || client == nullptr || !client->IsConnected() || client->clientId().empty()) return;
    asked_ = true;
    // And again by itself after a reconnection.
    if (room.empty()) {
      client->JoinRoom();
    } else {
      client->JoinNamedRoom(room);
    }
  }

 private:
  bool asked_ = false;
};

// Without a login name the player gets one from the first four characters of the device's
// identifier: "a1b2c3" gives "Jogador a1b2".
std::string LoginName() {
  if (game::UserLogin::data && !game::UserLogin::data->user.name.empty())
    return game::UserLogin::data->user.name;
  return "Jogador " + engine::Platform::deviceUniqueIdentifier().substr(0, 4);
}

// The name tag over another player's car.
engine::Prefab TagTemplate() {
  return engine::Prefab{
      "NameTag", [](engine::Transform* parent) -> GameObject& {
        RectTransform& rect = RectTransform::CreateChild("NameTag", *parent, {}, {360.0F, 52.0F});
        // The pivot is the middle of the bottom edge, so the tag stands on the point where it is
        // placed instead of covering it.
        rect.SetPivot({0.5F, 0.0F});
        hud::Panel(rect, engine::Color{0.02F, 0.03F, 0.06F, 0.6F});
        hud::Fill("Name", rect, {350.0F, 52.0F}, "", 34);
        return rect.gameObject();
      }};
}

// Another player's car on the minimap: a cyan square, unlike the police's blinking spots.
engine::Prefab BlipTemplate() {
  return engine::Prefab{
      "RemoteBlip", [](engine::Transform* parent) -> GameObject& {
        RectTransform& rect = RectTransform::CreateChild("RemoteBlip", *parent, {}, {22.0F, 22.0F});
        rect.SetPivot({0.5F, 0.5F});
        hud::Panel(rect, engine::Color{0.2F, 0.85F, 1.0F, 1.0F});
        return rect.gameObject();
      }};
}

// Two upper-case digits a channel, padded with zero: 255, 8, 0 gives "#FF0800".
std::string Hex(const game::CustomizableProps::Color32& c) {
  return fmt::format("#{:02X}{:02X}{:02X}", c.r, c.g, c.b);
}

// Null when there is no manager, no current target or no CarSync on the target, so callers must
// check. It is looked up on each call because the player may change cars.
game::CarSync* OwnCar() {
  const game::TargetManager* manager = game::TargetManager::instance();
  const kit::VehicleController* car = manager != nullptr ? manager->target.Get() : nullptr;
  return car != nullptr ? car->GetComponent<game::CarSync>() : nullptr;
}

}  // namespace

// One choice for the whole program, made on the first call and returned by reference, so what a
// caller writes here is what BuildRoomDrive later reads.
RoomDriveChoice& RoomDriveSettings() {
  static RoomDriveChoice choice;
  return choice;
}

// Without a join, a catalog or a target manager nothing is built and the drive stays offline. The
// other parts are optional: each one that is null only leaves out its own piece of the interface.
void BuildRoomDrive(const RoomDriveParts& parts) {
  const RoomDriveChoice& choice = RoomDriveSettings();
  if (!choice.join || !parts.catalog || parts.manager == nullptr) return;
  const std::string name = LoginName();

  GameObject& roomObject = GameObject::Create("ClientServer");
  // The objects the refusal notice is given. The notice takes a copy, so each object has to be
  // added before that assignment.
  std::vector<engine::Ref<GameObject>> roomParts{engine::Ref<GameObject>(roomObject)};
  auto& client = roomObject.AddComponent<game::ClientServer>();
  // A URL in the settings is used as it is; otherwise SocketUrl works one out from the component's
  // default.
  client.url = choice.url.empty() ? game::RoomSettings::SocketUrl(client.url) : choice.url;
  // One template for each catalog car, in the catalog's order and under the model's name.
  for (const game::SellingCar& car : parts.catalog->cars)
    client.store.list.push_back(RemoteCarTemplate(car.model));
  roomObject.AddComponent<JoinWhenConnected>().room = choice.room;
  roomObject.AddComponent<RoomCarsReport>();

  auto& registrar = roomObject.AddComponent<game::RoomCarRegistrar>();
  registrar.catalog = parts.catalog;
  registrar.loginName = name;
  // The manager tells its initializers of each new player car, so the registrar is added with its
  // catalog and name already set.
  parts.manager->initializers.emplace_back(registrar);

  auto& view = roomObject.AddComponent<game::RemoteCarsView>();
  if (parts.hud != nullptr) {
    RectTransform& tags = hud::Stretch("NameTags", *parts.hud);
    tags.SetAsFirstSibling();  // under every control
    view.tagLayer = engine::Ref<engine::Transform>(tags);
  }
  if (parts.mapIcons != nullptr) view.mapIcons = engine::Ref<engine::Transform>(*parts.mapIcons);
  view.tagTemplate = TagTemplate();
  view.blipTemplate = BlipTemplate();

  if (parts.pause != nullptr) {
    engine::Text& line = hud::Fill("Room", parts.pause->transform(), {1100.0F, 110.0F}, "", 32,
                                   engine::Color{0.75F, 0.9F, 1.0F, 1.0F},
                                   {0.0F, 340.0F});  // over the title: "Salvar replay" is below
    auto& info = line.gameObject().AddComponent<game::RoomPauseInfo>();
    info.label = engine::Ref<engine::Text>(line);
    info.ownName = name;
    // The line hangs under the pause panel, not under the room object, so it needs its own entry
    // in the list.
    roomParts.emplace_back(line.gameObject());
  }
  // A picked room that will not take the player: the drive says so and goes on offline.
  if (parts.hud != nullptr && !choice.room.empty()) {
    // Below the score and GPS panels, over the tutorial's title; hidden until a refusal.
    RectTransform& box =
        RectTransform::CreateChild("RoomRefused", *parts.hud, {0.0F, 115.0F}, {1100.0F, 76.0F});
    hud::Panel(box, engine::Color{0.02F, 0.03F, 0.06F, 0.7F});
    engine::Text& notice =
        hud::Fill("Notice", box, {1080.0F, 76.0F}, "", 40, engine::Color{1.0F, 0.85F, 0.4F, 1.0F});
    box.gameObject().SetActive(false);
    // The component sits on an object of its own, outside both the box just switched off and the
    // list of room objects, so it does not depend on either being active.
    auto& refused = GameObject::Create("RoomRefusedNotice").AddComponent<game::RoomRefusedNotice>();
    refused.label = engine::Ref<engine::Text>(notice);
    refused.panel = engine::Ref<GameObject>(box.gameObject());
    refused.roomParts = roomParts;
  }
  if (choice.pilot)
    GameObject::Create("RoomDriveScript").AddComponent<RoomDriveScript>().pilot = choice.pilot;
}

// Empty when no room was asked for; otherwise the count is always the last line. With an own car
// and three remote ones, two of them seen, it gives four lines: the own car, the two seen and
// "remote cars seen: 2".
std::vector<std::string> RoomDriveSummary() {
  std::vector<std::string> lines;
  if (!RoomDriveSettings().join) return lines;
  if (const game::CarSync* own = OwnCar()) {
    const engine::Vector3 p = own->transform().position();
    lines.push_back(fmt::format("own car: {} at {:.3f} {:.3f} {:.3f}", own->model, p.x, p.y, p.z));
  }
  const std::vector<game::CarSync*> remote = game::RemoteCarsView::RemoteCars();
  int seen = 0;
  for (const game::CarSync* car : remote) {
    // A remote car not yet marked as seen is left out of both the lines and the count.
    if (!car->seen()) continue;
    ++seen;
    const engine::Vector3 p = car->transform().position();
    lines.push_back(fmt::format("remote car {}: {} at {:.3f} {:.3f} {:.3f}", car->owner, car->model,
                                p.x, p.y, p.z));
  }
  lines.push_back(fmt::format("remote cars seen: {}", seen));
  return lines;
}

void RoomDriveScript::Update() {
  // Runs once a frame; an empty pilot is skipped.
  if (pilot) pilot();
}

void RoomCarsReport::Start() {
  // The first report comes one period after the start, not at once. The callback holds no cars and
  // finds them anew each time, so cars that join, leave or are swapped between reports are
  // followed.
  InvokeRepeating(
      "Report",
      [] {
        if (const game::CarSync* own = OwnCar()) {
          const engine::Vector3 p = own->transform().position();
          engine::Log::Info(fmt::format("room car own {} {} at {:.3f} {:.3f} {:.3f}", own->model,
                                        Hex(own->look.color), p.x, p.y, p.z));
        }
        for (const game::CarSync* car : game::RemoteCarsView::RemoteCars()) {
          if (!car->seen()) continue;
          const engine::Vector3 p = car->transform().position();
          engine::Log::Info(fmt::format("room car {} {} {} at {:.3f} {:.3f} {:.3f}", car->owner,
                                        car->model, Hex(car->look.color), p.x, p.y, p.z));
        }
      },
      period, period);
}

}  // namespace content
