/*
 * Builds the destination panel and wires the component that drives it. The component sits on an
 * outer holder, while the background, arrow and two labels are children of an inner panel that
 * starts inactive. It receives Refs to the GPS, the destination and the parts it has to change.
 */
#include "content/gameplay/DestinationPanel.h"

#include <memory>

#include "content/gameplay/DriveHud.h"
#include "content/maptest/MapPictures.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/navigation/GPS.h"
#include "game/navigation/GpsDestination.h"
#include "game/ui/DestinationHud.h"

namespace content {

game::DestinationHud& BuildDestinationPanel(engine::Transform& top, game::GPS& gps,
                                            game::GpsDestination& destination) {
  using engine::Color;
  // The holder stays active so the widget can show and hide its panel.
  engine::RectTransform& holder = hud::UiRect("Destination", top, {1.0F, 1.0F}, {1.0F, 1.0F},
                                              {-30.0F, -160.0F}, {600.0F, 140.0F});
  // Stretched over the holder, so the 600 by 140 size is set in one place.
  engine::RectTransform& panel = hud::Stretch("Panel", holder);
  hud::Panel(panel, Color{0.02F, 0.03F, 0.05F, 0.6F});
  engine::RectTransform& arrow = hud::Centred("Arrow", panel, {-240.0F, 0.0F}, {84.0F, 84.0F});
  hud::Panel(arrow, Color::White()).sprite() =
      engine::Sprite(std::shared_ptr<const engine::Texture>(CarArrowPicture()));
  // A corner's name takes two lines.
  engine::Text& name = hud::Fill("Name", panel, {480.0F, 76.0F}, "", 28, Color::White(),
                                 {50.0F, 24.0F}, engine::TextAnchor::kMiddleLeft);
  // Both labels are 480 wide and centred at x = 50, so they span -190 to 290 and clear the arrow,
  // which ends at -240 + 42 = -198. Vertically the name stops at -14 and the distance starts at
  // -16.
  engine::Text& distance =
      hud::Fill("Distance", panel, {480.0F, 48.0F}, "", 38, Color{1.0F, 0.84F, 0.25F, 1.0F},
                {50.0F, -40.0F}, engine::TextAnchor::kMiddleLeft);

  auto& widget = holder.gameObject().AddComponent<game::DestinationHud>();
  widget.gps = engine::Ref<game::GPS>(gps);
  widget.destination = engine::Ref<game::GpsDestination>(destination);
  widget.panel = engine::Ref<engine::GameObject>(panel.gameObject());
  widget.nameLabel = engine::Ref<engine::Text>(name);
  widget.distanceLabel = engine::Ref<engine::Text>(distance);
  widget.arrow = engine::Ref<engine::RectTransform>(arrow);
  panel.gameObject().SetActive(false);
  return widget;
}

}  // namespace content
