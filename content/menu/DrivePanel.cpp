/*
 * Builds the hidden popup in which a player picks a starting place and sets off. Each place button
 * stores its spawn point through the menu and relights the row, while the drive button only starts
 * the load and relies on the point already stored. The returned open function must be used to show
 * the popup, because it first brings the stored point and the lit button into agreement.
 */
#include "content/menu/DrivePanel.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "content/menu/MenuWidgets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/SceneProps.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuUI.h"
#include "game/ui/PopupAnimations.h"

namespace content::menu {

namespace {

// The place buttons of one panel and the place they stand for, so one press can relight the row.
struct PlaceRow {
  // The two lists run in parallel: faces[i] is the button for spawn point indices[i], so they must
  // grow together.
  std::vector<engine::Ref<engine::Image>> faces;
  std::vector<int> indices;

  // Repaints the whole row, so the button lit before goes dark; a point that is not in the list
  // leaves none lit.
  void Light(int spawnPoint) const {
    for (std::size_t i = 0; i < faces.size(); ++i) {
      if (engine::Image* face = faces[i].Get()) {
        face->color() = indices[i] == spawnPoint ? kButtonColor : kSecondaryButton;
      }
    }
  }
};

}  // namespace

DrivePanel BuildDrivePanel(engine::Transform& canvas, game::MenuUI& menu,
                           const std::vector<SpawnChoice>& choices) {
  engine::RectTransform& popupRect = Stretch("DrivePanel", canvas);
  popupRect.gameObject().SetActive(false);
  auto& popup = popupRect.gameObject().AddComponent<game::PopupAnimations>();
  engine::RectTransform& box = PopupLayers(popupRect.gameObject(), popup, {1500.0F, 720.0F});
  Label("Title", box, {0.0F, 280.0F}, {1300.0F, 90.0F}, 58, "Onde começar?");
  Label("Hint", box, {0.0F, 200.0F}, {1300.0F, 60.0F}, 34,
        "Escolha um lugar da cidade e toque em Dirigir")
      .color() = engine::Color{0.75F, 0.8F, 0.9F, 1.0F};

  const engine::Ref<game::MenuUI> menuRef(menu);
  // Shared by the place listeners and the open function, which keep it alive after this function
  // returns.
  auto row = std::make_shared<PlaceRow>();
  constexpr int kColumns = 3;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    const int column = static_cast<int>(i) % kColumns;
    const int line = static_cast<int>(i) / kColumns;
    const float x = (static_cast<float>(column) - 1.0F) * 460.0F;
    const float y = 60.0F - 150.0F * static_cast<float>(line);
    game::CustomButton& place = MenuButton("Place" + std::to_string(i), box, {x, y},
                                           {420.0F, 120.0F}, choices[i].name, kSecondaryButton, 40);
    row->faces.emplace_back(*place.GetComponent<engine::Image>());
    row->indices.push_back(choices[i].index);
    // Copied out, so the listener does not refer to the caller's list, which may be gone by the
    // time of a press.
    const int index = choices[i].index;
    place.onClick().AddUnownedListener([menuRef, row, index] {
      menuRef->SetSpawnPoint(index);
      row->Light(index);
    });
  }

  const engine::Ref<game::PopupAnimations> popupRef(popup);
  const std::vector<int> offered = row->indices;
  game::CustomButton& drive =
      MenuButton("Drive", box, {220.0F, -270.0F}, {420.0F, 120.0F}, "Dirigir", kGoButton, 52);
  drive.onClick().AddUnownedListener([menuRef] { menuRef->LoadGameSample(); });
  game::CustomButton& back =
      MenuButton("Back", box, {-220.0F, -270.0F}, {420.0F, 120.0F}, "Voltar", kSecondaryButton);
  back.onClick().AddUnownedListener([popupRef] { popupRef->Dismis(); });

  // A place left from elsewhere (a test, an older build) that is not offered falls back to the
  // first choice, so the lit button is always where the drive starts.
  DrivePanel panel;
  panel.popup = &popup;
  panel.open = [row, offered, popupRef] {
    // Read at each opening rather than at build time, since the point can change in between.
    const int point = game::SceneProps::spawnPoint;
    const bool valid = std::find(offered.begin(), offered.end(), point) != offered.end();
    // With 2 and 5 offered and 3 stored, the stored point becomes 2. With nothing offered it is
    // left as it is.
    if (!valid && !offered.empty()) game::SceneProps::spawnPoint = offered.front();
    row->Light(game::SceneProps::spawnPoint);
    popupRef->Show();
  };
  return panel;
}

}  // namespace content::menu
