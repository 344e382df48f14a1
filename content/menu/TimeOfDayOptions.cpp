/*
 * Builds a row of three buttons that choose the day mode, and repaints them after each press. The
 * stored mode is the single source for the highlight: a press writes it first, and Paint then
 * reads it back. The buttons' refs live in one shared array indexed like kChoices.
 */
#include "content/menu/TimeOfDayOptions.h"

#include <array>
#include <memory>
#include <string>

#include "content/menu/MenuWidgets.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "game/gameplay/DayCycle.h"
#include "game/ui/CustomButton.h"

namespace content::menu {

namespace {

struct Choice {
  const char* name;
  const char* text;
  game::DayMode mode;
};

constexpr std::array<Choice, 3> kChoices{{{"TimeDay", "Dia", game::DayMode::kDay},
                                          {"TimeNight", "Noite", game::DayMode::kNight},
                                          {"TimeCycle", "Ciclo", game::DayMode::kCycle}}};

using Row = std::array<engine::Ref<game::CustomButton>, kChoices.size()>;

// A button that no longer exists is skipped, and one without an Image still has its interactable
// flag updated.
void Paint(const Row& row) {
  const game::DayMode stored = game::DayCycle::StoredMode();
  for (std::size_t i = 0; i < row.size(); ++i) {
    game::CustomButton* button = row[i].Get();
    if (button == nullptr) continue;
    const bool chosen = kChoices[i].mode == stored;
    button->interactable() = !chosen;
    if (auto* image = button->GetComponent<engine::Image>()) {
      image->color() = chosen ? kButtonColor : kSecondaryButton;
    }
  }
}

}  // namespace

void BuildTimeOfDayRow(engine::Transform& box, engine::Vector2 position) {
  Label("TimeOfDayLabel", box, {position.x - 470.0F, position.y}, {300.0F, 76.0F}, 34,
        "Hora do dia");
  // Shared by the three listeners, which keep the array alive after this function returns. The
  // first listener is added while later slots are still empty; they are filled before the final
  // Paint.
  auto row = std::make_shared<Row>();
  for (std::size_t i = 0; i < kChoices.size(); ++i) {
    // The offsets from `position.x` are -130, 110 and 350: a step of 240 leaves 20 between buttons
    // 220 wide.
    const float x = position.x - 130.0F + 240.0F * static_cast<float>(i);
    game::CustomButton& button = MenuButton(kChoices[i].name, box, {x, position.y}, {220.0F, 76.0F},
                                            kChoices[i].text, kSecondaryButton, 34);
    (*row)[i] = engine::Ref<game::CustomButton>(button);
    const game::DayMode mode = kChoices[i].mode;
    button.onClick().AddUnownedListener([row, mode] {
      game::DayCycle::StoreMode(mode);
      // There may be no clock, as when no drive is running; the stored mode is then all that
      // changes.
      if (game::DayCycle* clock = game::DayCycle::instance()) clock->SetMode(mode);
      Paint(*row);
    });
  }
  Paint(*row);
}

}  // namespace content::menu
