/*
 * Starts the city's civilian traffic, creates the wanted level and builds the widgets that show
 * it. The police list feeds both systems: traffic receives the drivers' transforms, the wanted
 * level the drivers themselves. The stars, arrest meter and chase result are made with the hud
 * helpers and handed to the wanted level as Refs, with their starting state set here.
 */
#include "content/gameplay/CityLife.h"

#include "content/city/CityLayout.h"
#include "content/city/CityTraffic.h"
#include "content/gameplay/DriveHud.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/Color.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/gameplay/PursuitDriver.h"
#include "game/gameplay/WantedLevel.h"
#include "game/store/AnimatedCoinsUI.h"
#include "game/traffic/TrafficSystem.h"
#include "kit/PlayerInitializer.h"

namespace content {

namespace {

using engine::Color;
using engine::RectTransform;

const Color kPanel{0.02F, 0.03F, 0.05F, 0.6F};
const Color kStars{1.0F, 0.82F, 0.2F, 1.0F};
const Color kArrest{0.9F, 0.15F, 0.15F, 1.0F};

}  // namespace

// The city and gps pointers are dereferenced unchecked, so both must be set; coins and hud may be
// null.
CityLife BuildCityLife(const CityLifeParts& parts) {
  CityLife life;
  std::vector<engine::Ref<engine::Transform>> police;
  for (game::PursuitDriver* driver : parts.police)
    police.emplace_back(driver->transform());
  life.traffic = &BuildTraffic(*parts.city, parts.factory, *parts.gps, police);

  auto& wanted = engine::GameObject::Create("WantedLevel").AddComponent<game::WantedLevel>();
  for (game::PursuitDriver* driver : parts.police)
    wanted.police.emplace_back(*driver);
  wanted.spawns = parts.spawns;
  wanted.retell = parts.retell;
  if (parts.coins != nullptr) wanted.coins = engine::Ref<game::AnimatedCoinsUI>(*parts.coins);
  // A layer mask has one bit per layer, so the layer number is shifted into place: layer 3 would
  // give 1 << 3 = 8.
  wanted.sightMask = 1 << CityLayout::kSolidLayer;
  life.wanted = &wanted;
  // Without an interface the traffic and the wanted level still work as objects, but the label,
  // meter and result Refs below stay unset.
  if (parts.hud == nullptr) return life;

  // The stars under the score, left of the centre line.
  RectTransform& stars = hud::UiRect("WantedStars", *parts.hud, {0.5F, 1.0F}, {0.5F, 1.0F},
                                     {-330.0F, -40.0F}, {300.0F, 70.0F});
  hud::Panel(stars, kPanel);
  wanted.starsLabel =
      engine::Ref<engine::Text>(hud::Fill("Stars", stars, {290.0F, 70.0F}, "", 46, kStars));

  // The arrest meter over the middle of the view, shown while the police close in.
  RectTransform& meter = hud::UiRect("ArrestMeter", *parts.hud, {0.5F, 0.5F}, {0.5F, 0.5F},
                                     {0.0F, 230.0F}, {560.0F, 90.0F});
  hud::Panel(meter, kPanel);
  hud::Fill("Label", meter, {540.0F, 40.0F}, "Polícia chegando", 30, Color::White(), {0.0F, 18.0F});
  RectTransform& track = hud::Centred("Track", meter, {0.0F, -22.0F}, {520.0F, 22.0F});
  hud::Panel(track, Color{0.2F, 0.2F, 0.24F, 1.0F});
  RectTransform& bar = hud::Centred("Fill", track, {}, {520.0F, 22.0F});
  engine::Image& fill = hud::Panel(bar, kArrest);
  // The bar is as large as its track and is cut by its fill amount, so 0.25 would show 130 of the
  // 520 units.
  fill.type() = engine::ImageType::kFilled;
  fill.fillMethod() = engine::FillMethod::kHorizontal;
  fill.SetFillAmount(0.0F);
  wanted.meterFill = engine::Ref<engine::Image>(fill);
  wanted.meter = engine::Ref<engine::GameObject>(meter.gameObject());
  meter.gameObject().SetActive(false);

  // The chase's result in the middle of the screen.
  RectTransform& result = hud::Centred("ChaseResult", *parts.hud, {0.0F, 60.0F}, {760.0F, 260.0F});
  hud::Panel(result, Color{0.05F, 0.06F, 0.1F, 0.85F});
  auto& group = result.gameObject().AddComponent<engine::CanvasGroup>();
  // Zero alpha hides the panel while its object stays active, and blocksRaycasts is off so the
  // unseen panel doesn't catch clicks.
  group.alpha() = 0.0F;
  group.blocksRaycasts() = false;
  wanted.resultGroup = engine::Ref<engine::CanvasGroup>(group);
  wanted.resultText = engine::Ref<engine::Text>(
      hud::Fill("Text", result, {740.0F, 240.0F}, "", 84, Color::White()));
  return life;
}

}  // namespace content
