/*
 * Puts the city's three events into the world: a drift zone, a checkpoint race and a delivery run.
 * EventSites picks the places from the layout; each event then gets its own object, its limits,
 * medals and map icon, and the painted or standing marks that show it on the road. The HUD is
 * built first because the coordinator and the leaderboard client both refer to it, and the client
 * is told to watch the events last, once they are all set up. The caller gets back one map pin per
 * event.
 */
#include "content/gameplay/CityEventsSetup.h"

#include <cmath>
#include <memory>
#include <string>

#include "content/city/CityLayout.h"
#include "content/city/EventSites.h"
#include "content/gameplay/DriveHud.h"
#include "content/meshes/Primitives.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"
#include "game/events/CheckpointRace.h"
#include "game/events/CityEvents.h"
#include "game/events/DeliveryRun.h"
#include "game/events/DriftZone.h"
#include "game/events/EventHud.h"
#include "game/events/LeaderboardBoard.h"
#include "game/events/LeaderboardClient.h"
#include "game/events/LeaderboardPanel.h"
#include "game/navigation/GPS.h"
#include "game/store/AnimatedCoinsUI.h"
#include "game/store/GameStoreScriptable.h"

namespace content {

namespace {

using engine::Color;
using engine::GameObject;
using engine::RectTransform;
using engine::Vector3;
using hud::Centred;
using hud::Fill;
using hud::Panel;
using hud::TextButton;
using hud::UiRect;

// Each event's colour is used both for its pin and for its marks on the road, so the map and the
// street match. Change it here rather than at a single use.
const Color kDriftColour{0.95F, 0.35F, 0.1F, 1.0F};
const Color kRaceColour{0.85F, 0.12F, 0.55F, 1.0F};
const Color kDeliveryColour{0.55F, 0.35F, 0.15F, 1.0F};
const Color kPanelColour{0.02F, 0.03F, 0.05F, 0.7F};
const Color kButtonColour{0.16F, 0.42F, 0.85F, 1.0F};
const Color kSecondaryColour{0.22F, 0.3F, 0.45F, 1.0F};
const Color kGoldColour{1.0F, 0.84F, 0.25F, 1.0F};
constexpr float kMarkRise = 0.06F;  // m over the road: the marks must not flicker in it

// Tuning of the three events: time limits (s), medal thresholds and coins.
constexpr float kDriftSeconds = 20.0F;
// Three thresholds from easiest to hardest, then the coins in the same order. The last value is
// true here, where the thresholds rise with the points, and false for the two timed events, where
// they fall with the seconds.
const game::EventMedals kDriftMedals{400.0F, 1000.0F, 1800.0F, 150, 300, 600, true};
constexpr float kRaceSeconds = 120.0F;
// The easiest time has to stay under the event's time limit to be of use: 85 s of 120 s here, 130
// s of 200 s for the delivery.
const game::EventMedals kRaceMedals{85.0F, 62.0F, 48.0F, 150, 350, 700, false};
constexpr float kDeliverySeconds = 200.0F;
const game::EventMedals kDeliveryMedals{130.0F, 95.0F, 70.0F, 200, 400, 800, false};

// Makes a new material on every call. Callers make one per colour and hand it to many shapes, so
// recolouring it recolours all the shapes of that marker but no other marker.
std::shared_ptr<engine::Material> Paint(const std::string& name, Color colour) {
  auto material = std::make_shared<engine::Material>("Default", name);
  material->SetColor(colour);
  return material;
}

// Position and scale are local to the parent, so a marker built from shapes moves and turns with
// the event it hangs under. The mesh and the material are shared, not copied: changing either
// through one shape changes the others that use it.
GameObject& Shape(const std::string& name, engine::Transform& parent,
                  const std::shared_ptr<engine::Mesh>& mesh,
                  const std::shared_ptr<engine::Material>& material, Vector3 position,
                  Vector3 scale) {
  GameObject& object = GameObject::Create(name, &parent);
  object.transform().SetLocalPosition(position);
  object.transform().SetLocalScale(scale);
  object.AddComponent<engine::MeshFilter>().sharedMesh() = mesh;
  object.AddComponent<engine::MeshRenderer>().SetSharedMaterial(material);
  return object;
}

// A start marker: a tall beacon at the lane's kerb side and a ring painted on the road round
// the start radius. Drawn only (no colliders): the car drives through it.
GameObject& Beacon(engine::Transform& parent, Color colour, float radius) {
  GameObject& look = GameObject::Create("Marker", &parent);
  const auto material = Paint("EventMarker", colour);
  const auto white = Paint("EventMarkerWhite", Color::White());
  // Local +x has to be the kerb side. With the default layout a lane's centre is 8 − 3.5 = 4.5 m
  // from the kerb, so 5.5 m puts the beacon 1 m onto the sidewalk, out of the car's way. Half of
  // the 8 m height is 4 m, which sets the foot at road level, and the top piece starts at 8.3 −
  // 0.3 = 8 m.
  Shape("Beacon", look.transform(), CylinderMesh(12), material, {5.5F, 4.0F, 0.0F},
        {0.6F, 8.0F, 0.6F});
  Shape("Top", look.transform(), CubeMesh(), white, {5.5F, 8.3F, 0.0F}, {1.4F, 0.6F, 1.4F});
  // Keep this even: the dashes alternate between two colours, and an odd count would put two alike
  // side by side where the ring closes.
  constexpr int kDashes = 16;
  for (int i = 0; i < kDashes; ++i) {
    const float angle = 6.2831853F * static_cast<float>(i) / kDashes;
    GameObject& dash =
        Shape("Ring", look.transform(), CubeMesh(), i % 2 == 0 ? material : white,
              {std::sin(angle) * radius, kMarkRise, std::cos(angle) * radius}, {0.6F, 0.04F, 2.6F});
    // The angle is turned into degrees, and the extra 90 lays the dash's long side along the
    // circle instead of across it. Dash 4 is at 90 degrees, so it sits at (radius, 0) on x and z
    // and is turned by 180, its long z side running along the ring.
    dash.transform().SetLocalRotation(
        engine::Quaternion::Euler(0.0F, angle * 57.29578F + 90.0F, 0.0F));
  }
  return look;
}

// The drift zone's area over a junction: a chequered line across each road where it enters
// the area, a ring painted round the crossing and a post at each kerb corner.
GameObject& AreaMarks(engine::Transform& parent, Vector3 size, float roadWidth) {
  // Everything is placed round the object's origin, which must be the middle of the junction, with
  // the roads running along its local x and z. Only size.x is read, so the area is taken to be
  // square.
  GameObject& look = GameObject::Create("Marker", &parent);
  const auto material = Paint("DriftMarks", kDriftColour);
  const auto white = Paint("DriftMarksWhite", Color::White());
  // For the 44 m area this is 22 − 0.6 = 21.4 m from the middle, the centre of the outer row of
  // checks.
  const float reach = size.x * 0.5F - 0.6F;
  constexpr int kChecks = 8;
  // The checks divide the road exactly from kerb to kerb: 16 m over 8 gives 2 m squares, centred
  // from −7 m to +7 m. A different road width changes their size, not their number.
  const float check = roadWidth / kChecks;
  for (int arm = 0; arm < 4; ++arm) {
    const engine::Quaternion turn =
        engine::Quaternion::Euler(0.0F, 90.0F * static_cast<float>(arm), 0.0F);
    for (int i = 0; i < kChecks; ++i) {
      for (int row = 0; row < 2; ++row) {
        // Worked out for the arm towards +z and then turned about the middle by 0, 90, 180 or 270
        // degrees. With 2 m checks the two rows are centred 21.4 m and 19.4 m out.
        const Vector3 at{-roadWidth * 0.5F + check * (static_cast<float>(i) + 0.5F), kMarkRise,
                         reach - check * static_cast<float>(row)};
        // The same turn goes on the position and on the square itself. Using i + row for the
        // colour shifts the second row by one, which makes the chequer.
        GameObject& square =
            Shape("Check", look.transform(), CubeMesh(), (i + row) % 2 == 0 ? material : white,
                  turn * at, {check, 0.04F, check});
        square.transform().SetLocalRotation(turn);
      }
    }
  }
  constexpr int kDashes = 20;
  // One metre inside the kerb lines, so for a 16 m road the ring has a radius of 7 m and stays on
  // the crossing.
  const float ring = roadWidth * 0.5F - 1.0F;
  for (int i = 0; i < kDashes; ++i) {
    const float angle = 6.2831853F * static_cast<float>(i) / kDashes;
    GameObject& dash =
        Shape("Ring", look.transform(), CubeMesh(), material,
              {std::sin(angle) * ring, kMarkRise, std::cos(angle) * ring}, {0.5F, 0.04F, 1.6F});
    dash.transform().SetLocalRotation(
        engine::Quaternion::Euler(0.0F, angle * 57.29578F + 90.0F, 0.0F));
  }
  // The posts stand 0.6 m beyond both kerb lines, 8.6 m out on x and z for a 16 m road, so they
  // are off the lanes.
  const float corner = roadWidth * 0.5F + 0.6F;
  for (const float sx : {-1.0F, 1.0F}) {
    for (const float sz : {-1.0F, 1.0F}) {
      Shape("Corner", look.transform(), CylinderMesh(10), material,
            {sx * corner, 1.6F, sz * corner}, {0.45F, 3.2F, 0.45F});
      Shape("Cap", look.transform(), CubeMesh(), white, {sx * corner, 3.3F, sz * corner},
            {0.7F, 0.3F, 0.7F});
    }
  }
  return look;
}

// A race gate: two chequered posts either side of the lane and a banner over it.
engine::Prefab GatePrefab() {
  // The materials are made once, outside the lambda, and captured by value. All gates built from
  // this prefab share them, and they live as long as the prefab does.
  const auto posts = Paint("GatePost", Color::White());
  const auto banner = Paint("GateBanner", kRaceColour);
  return engine::Prefab{"RaceGate", [posts, banner](engine::Transform* parent) -> GameObject& {
                          GameObject& gate = GameObject::Create("RaceGate", parent);
                          for (const float side : {-1.0F, 1.0F}) {
                            Shape("Post", gate.transform(), CubeMesh(), posts,
                                  {side * 6.0F, 2.5F, 0.0F}, {0.5F, 5.0F, 0.5F});
                          }
                          // The banner is 12.5 m wide because the posts are centred at ±6 m and
                          // are 0.5 m thick, so it ends flush with their outer faces. The opening
                          // between the posts is 11.5 m.
                          Shape("Banner", gate.transform(), CubeMesh(), banner, {0.0F, 5.2F, 0.0F},
                                {12.5F, 1.0F, 0.3F});
                          return gate;
                        }};
}

engine::Sprite Pin(Color colour, PinSymbol symbol) {
  return engine::Sprite(std::shared_ptr<const engine::Texture>(PinPicture(colour, symbol)));
}

// Inside this namespace plain Canvas means this function, so the component has to be written
// engine::Canvas. The object is created with a RectTransform because the panels are laid out under
// it.
GameObject& Canvas(const std::string& name, int sortOrder) {
  GameObject& object = GameObject::CreateWith<RectTransform>(name);
  auto& canvas = object.AddComponent<engine::Canvas>();
  canvas.sortOrder() = sortOrder;
  canvas.matchWidthOrHeight() = 0.5F;
  return object;
}

// The "Melhores" column: ten lines (rank, name, car, result), where the player stands, and a
// line for waiting or for why there is no table.
game::LeaderboardPanel& BuildBoard(RectTransform& result) {
  // The column is 820 wide, so it runs from −10 to 810 in a result panel that reaches 850 on each
  // side. The texts on the panel's left half must therefore end before −10.
  constexpr float kX = 400.0F;      // the column's centre in the panel
  constexpr float kWidth = 820.0F;  // of a line
  constexpr float kLine = 52.0F;    // from one line to the next
  constexpr float kTopLine = 235.0F;
  const Color dim{0.8F, 0.84F, 0.92F, 1.0F};
  RectTransform& column = Centred("Board", result, {kX, 0.0F}, {kWidth, 800.0F});
  auto& board = column.gameObject().AddComponent<game::LeaderboardPanel>();
  board.heading = engine::Ref<engine::Text>(Fill("Heading", column, {kWidth, 54.0F},
                                                 game::LeaderboardPanel::kHeading, 42, kGoldColour,
                                                 {0.0F, kTopLine + 60.0F}));
  for (std::size_t i = 0; i < game::LeaderboardBoard::kTop; ++i) {
    const float y = kTopLine - kLine * static_cast<float>(i);
    RectTransform& line =
        Centred("Row" + std::to_string(i), column, {0.0F, y}, {kWidth, kLine - 6.0F});
    game::LeaderboardRowView view;
    view.background = engine::Ref<engine::Image>(Panel(line, board.rowColour));
    // The four texts share the line without overlapping, measured from its middle: rank −395 to
    // −325, name −315 to −15, car 0 to 230, result 235 to 395. Widening one means moving its
    // neighbours.
    view.rank = engine::Ref<engine::Text>(
        Fill("Rank", line, {70.0F, 46.0F}, "", 32, Color::White(), {-360.0F, 0.0F}));
    view.name =
        engine::Ref<engine::Text>(Fill("Name", line, {300.0F, 46.0F}, "", 32, Color::White(),
                                       {-165.0F, 0.0F}, engine::TextAnchor::kMiddleLeft));
    view.car = engine::Ref<engine::Text>(Fill("Car", line, {230.0F, 46.0F}, "", 28, dim,
                                              {115.0F, 0.0F}, engine::TextAnchor::kMiddleLeft));
    view.result =
        engine::Ref<engine::Text>(Fill("Result", line, {160.0F, 46.0F}, "", 32, Color::White(),
                                       {315.0F, 0.0F}, engine::TextAnchor::kMiddleRight));
    // Lines start hidden, so the table shows no empty rows before it has results.
    line.gameObject().SetActive(false);
    board.rows.push_back(view);
  }
  board.status = engine::Ref<engine::Text>(
      Fill("Status", column, {kWidth, 50.0F}, "", 36, dim, {0.0F, kTopLine - kLine * 4.5F}));
  board.position = engine::Ref<engine::Text>(
      Fill("Position", column, {kWidth, 50.0F}, "", 38, kGoldColour, {0.0F, -290.0F}));
  board.note = engine::Ref<engine::Text>(
      Fill("Note", column, {kWidth, 44.0F}, "", 28, dim, {0.0F, -345.0F}));
  column.gameObject().SetActive(false);
  return board;
}

// The HUD: while a run lasts a box on the right (name, clock, progress); after it the result
// panel in the middle with its medal, best and the way to go again.
game::EventHud& BuildEventHud() {
  // Creates the widgets and stores references to them in the EventHud, which fills them in later.
  // No click handlers are attached here. Both panels are built complete and then hidden, so
  // nothing is on screen until a run starts or ends.
  GameObject& canvas = Canvas("EventCanvas", 4);
  auto& eventHud = canvas.AddComponent<game::EventHud>();
  RectTransform& run = UiRect("EventRun", canvas.transform(), {1.0F, 1.0F}, {1.0F, 1.0F},
                              {-30.0F, -230.0F}, {460.0F, 220.0F});
  Panel(run, kPanelColour);
  eventHud.runPanel = engine::Ref<GameObject>(run.gameObject());
  eventHud.runTitle = engine::Ref<engine::Text>(
      Fill("Title", run, {430.0F, 44.0F}, "", 34, kGoldColour, {0.0F, 76.0F}));
  eventHud.timer = engine::Ref<engine::Text>(
      Fill("Timer", run, {430.0F, 90.0F}, "0:00.0", 80, Color::White(), {0.0F, 8.0F}));
  eventHud.progress = engine::Ref<engine::Text>(Fill(
      "Progress", run, {430.0F, 44.0F}, "", 32, Color{0.85F, 0.9F, 1.0F, 1.0F}, {0.0F, -72.0F}));
  run.gameObject().SetActive(false);

  // Two columns: the run's own result on the left, the leaderboard's table on the right.
  RectTransform& result =
      Centred("EventResult", canvas.transform(), {0.0F, 20.0F}, {1700.0F, 880.0F});
  Panel(result, Color{0.08F, 0.1F, 0.14F, 0.94F}, true);
  eventHud.resultPanel = engine::Ref<GameObject>(result.gameObject());
  eventHud.resultTitle = engine::Ref<engine::Text>(
      Fill("Title", result, {1600.0F, 70.0F}, "", 54, kGoldColour, {0.0F, 370.0F}));
  RectTransform& badge = Centred("Badge", result, {-700.0F, 180.0F}, {150.0F, 150.0F});
  auto& badgeImage = Panel(badge, Color::White());
  badgeImage.sprite() = Pin(Color::White(), PinSymbol::kFlag);
  eventHud.medalBadge = engine::Ref<engine::Image>(badgeImage);
  eventHud.resultText = engine::Ref<engine::Text>(
      Fill("Result", result, {520.0F, 100.0F}, "", 84, Color::White(), {-370.0F, 220.0F}));
  eventHud.medalText = engine::Ref<engine::Text>(
      Fill("Medal", result, {520.0F, 60.0F}, "", 44, kGoldColour, {-370.0F, 140.0F}));
  // The widest text on this side, 760 centred at −440, ends at −60 and so leaves a gap before the
  // leaderboard column at −10.
  eventHud.detailText =
      engine::Ref<engine::Text>(Fill("Detail", result, {760.0F, 50.0F}, "", 32,
                                     Color{0.8F, 0.84F, 0.92F, 1.0F}, {-440.0F, 30.0F}));
  eventHud.bestText = engine::Ref<engine::Text>(
      Fill("Best", result, {760.0F, 56.0F}, "", 40, Color::White(), {-440.0F, -60.0F}));
  eventHud.retryButton = engine::Ref<engine::Button>(
      TextButton("Retry", result, {0.5F, 0.5F}, {-630.0F, -330.0F}, {340.0F, 100.0F},
                 "Tentar de novo", 40, kButtonColour));
  eventHud.closeButton =
      engine::Ref<engine::Button>(TextButton("Close", result, {0.5F, 0.5F}, {-250.0F, -330.0F},
                                             {300.0F, 100.0F}, "Fechar", 40, kSecondaryColour));
  eventHud.board = engine::Ref<game::LeaderboardPanel>(BuildBoard(result));
  result.gameObject().SetActive(false);
  return eventHud;
}

// Creates an object without a parent, so position is in world metres. The heading is in degrees
// about the up axis, as in CitySpawn, which points the object's +z along the lane and puts the
// marker's side offset at the kerb.
GameObject& EventObject(const std::string& name, Vector3 position, float heading) {
  GameObject& object = GameObject::Create(name);
  object.transform().SetPositionAndRotation(position,
                                            engine::Quaternion::Euler(0.0F, heading, 0.0F));
  return object;
}

}  // namespace

std::vector<EventPin> BuildCityEvents(const CityEventsParts& parts) {
  // The layout is required and is dereferenced at once. The GPS and the coins may be null: the
  // events then get an empty GPS reference, and the coins reference is left as it was.
  const CityLayout& city = *parts.city;
  const EventSites sites = EventSites::Place(city);
  const engine::Ref<game::GPS> gps =
      parts.gps != nullptr ? engine::Ref<game::GPS>(*parts.gps) : engine::Ref<game::GPS>();

  auto& events = GameObject::Create("CityEvents").AddComponent<game::CityEvents>();
  events.hud = engine::Ref<game::EventHud>(BuildEventHud());
  if (parts.coins != nullptr)
    events.animatedCoins = engine::Ref<game::AnimatedCoinsUI>(*parts.coins);

  // Heading 0 keeps the area's axes in line with the road grid, which the marks built under it
  // rely on.
  GameObject& driftObject = EventObject("DriftZone", sites.drift.center, 0.0F);
  auto& drift = driftObject.AddComponent<game::DriftZone>();
  drift.id = "drift-cruzamento";
  drift.title = "Zona de drift";
  drift.timeLimit = kDriftSeconds;
  drift.medals = kDriftMedals;
  drift.areaSize = sites.drift.size;
  drift.mapIcon = Pin(kDriftColour, PinSymbol::kDrift);
  // The area's marks stay through a run: they show where the points count.
  AreaMarks(driftObject.transform(), drift.areaSize, city.settings.roadWidth);

  GameObject& raceObject = EventObject("Race", sites.race.start.position, sites.race.start.heading);
  auto& race = raceObject.AddComponent<game::CheckpointRace>();
  race.id = "corrida-leste";
  race.title = "Corrida";
  race.timeLimit = kRaceSeconds;
  race.medals = kRaceMedals;
  race.gps = gps;
  race.gatePrefab = GatePrefab();
  // The police stay out of this one: a clean race against the clock.
  race.policeOn = false;
  // Each entry is dereferenced, so the list must not hold null.
  for (GameObject* cop : parts.police)
    race.police.emplace_back(*cop);
  // An object of its own rather than a child of the race, because the finish is a world position
  // and must not shift or turn with the start.
  GameObject& finish = GameObject::Create("RaceFinish");
  finish.transform().SetPosition(sites.race.finish);
  race.finish = engine::Ref<engine::Transform>(finish.transform());
  race.mapIcon = Pin(kRaceColour, PinSymbol::kRace);
  // The ring is painted at the race's own start radius, so what the player sees matches it. Set a
  // different radius before this line, as the marks are not rebuilt afterwards.
  race.markerVisual =
      engine::Ref<GameObject>(Beacon(raceObject.transform(), kRaceColour, race.startRadius));

  GameObject& pickupObject =
      EventObject("Delivery", sites.delivery.pickup.position, sites.delivery.pickup.heading);
  auto& delivery = pickupObject.AddComponent<game::DeliveryRun>();
  delivery.id = "entrega-oeste";
  delivery.title = "Entrega";
  delivery.timeLimit = kDeliverySeconds;
  delivery.medals = kDeliveryMedals;
  delivery.gps = gps;
  delivery.store = parts.store;
  // One parcel for each address. Place adds exactly kAddresses of them, so this count and the loop
  // below agree as long as both come from there.
  delivery.parcels = EventSites::kAddresses;
  for (std::size_t i = 0; i < sites.delivery.addresses.size(); ++i) {
    GameObject& address = GameObject::Create("Address" + std::to_string(i));
    address.transform().SetPosition(sites.delivery.addresses[i]);
    // Added in the order Place chose them, which is the order of delivery.
    delivery.addresses.emplace_back(address.transform());
  }
  delivery.mapIcon = Pin(kDeliveryColour, PinSymbol::kDelivery);
  delivery.markerVisual = engine::Ref<GameObject>(
      Beacon(pickupObject.transform(), kDeliveryColour, delivery.startRadius));

  // A run's end reaches the coordinator (which puts up the panel) before its listeners.
  auto& leaderboard = events.gameObject().AddComponent<game::LeaderboardClient>();
  // Needs the HUD assigned above, since the board was created along with it.
  leaderboard.panel = events.hud->board;
  leaderboard.store = parts.store;
  // The casts give the three pointers one common type; a braced list of different pointer types
  // would not compile in this loop.
  for (game::CityEvent* event :
       {static_cast<game::CityEvent*>(&drift), static_cast<game::CityEvent*>(&race),
        static_cast<game::CityEvent*>(&delivery)}) {
    leaderboard.Watch(*event);
  }

  // The first text of each pin repeats the name given to the event's object, and the second
  // repeats its title, so renaming an event means changing both places. The positions are copies
  // taken now: moving an event's object later does not move its pin.
  return {{"DriftZone", "Zona de drift", sites.drift.center, kDriftColour, PinSymbol::kDrift},
          {"Race", "Corrida", sites.race.start.position, kRaceColour, PinSymbol::kRace},
          {"Delivery", "Entrega", sites.delivery.pickup.position, kDeliveryColour,
           PinSymbol::kDelivery}};
}

}  // namespace content
