#include "content/menu/RoomsPanel.h"

#include <string>

#include "content/gameplay/RoomDrive.h"
#include "content/menu/MenuWidgets.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/net/RoomEntry.h"
#include "game/net/RoomRefusedNotice.h"
#include "game/net/RoomsBrowser.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuUI.h"
#include "game/ui/PopupAnimations.h"

namespace content::menu {

namespace {

// Also the grid's cell size, so the fixed label offsets of a row fit the cell it lands in.
constexpr engine::Vector2 kEntrySize{1000.0F, 100.0F};

// One room of the list: its name on the left, players over capacity on the right.
engine::GameObject& RoomRow(engine::Transform* parent) {
  // The parent is dereferenced at once, so it must not be null.
  engine::RectTransform& rect = Rect("Room", *parent, {0.0F, 0.0F}, kEntrySize);
  engine::Image& face = Panel(rect, kSecondaryButton);
  auto& entry = rect.gameObject().AddComponent<game::RoomEntry>();
  // Offsets are from the row's centre: the title covers -480 … 160 and the info 200 … 480, which
  // leaves 40 between them and 20 at either end of the 1000 wide row.
  entry.title = engine::Ref<engine::Text>(Label("Title", rect, {-160.0F, 0.0F}, {640.0F, 90.0F}, 40,
                                                "", engine::TextAnchor::kMiddleLeft));
  entry.roomInfo = engine::Ref<engine::Text>(Label("Info", rect, {340.0F, 0.0F}, {280.0F, 90.0F},
                                                   40, "", engine::TextAnchor::kMiddleRight));
  entry.roomInfo->color() = kCoinColor;
  auto& button = rect.gameObject().AddComponent<engine::Button>();
  button.targetGraphic() = engine::Ref<engine::Graphic>(face);
  entry.button = engine::Ref<engine::Button>(button);
  return rect.gameObject();
}

constexpr float kFullRoomNoticeSeconds = 1.5F;  // s the "full" notice shows before the drive

// Says why the list is empty: still asking, or no room open (or no answer). Also starts the
// drive from the list: in a room, or offline when the chosen room is full.
class RoomsStatus : public engine::Component {
 public:
  engine::Ref<game::RoomsBrowser> browser;
  engine::Ref<engine::Text> label;

  // A room of the list (or, with none, whichever the server gives) and the drive starts.
  void Choose(const game::Room* room) {
    if (starting_) return;
    starting_ = true;
    const bool full = room != nullptr && room->capacity > 0 && room->count >= room->capacity;
    RoomDriveSettings() = RoomDriveChoice{};
    RoomDriveSettings().join = !full;
    // Into the room picked; "Entrar" takes whichever has a place.
    if (room != nullptr) RoomDriveSettings().room = room->name;
    if (!full) {
      StartDrive();
      return;
    }
    notice_ = game::RoomRefusedNotice::Notice(room->name);
    Invoke(
        "StartDrive", [] { StartDrive(); }, kFullRoomNoticeSeconds);
  }

 protected:
  void Update() override {
    const game::RoomsBrowser* list = browser.Get();
    engine::Text* text = label.Get();
    if (list == nullptr || text == nullptr) return;
    if (!notice_.empty()) {
      text->text() = notice_;
    } else if (!list->done()) {
      text->text() = "Procurando salas...";
    } else if (list->server.rooms.empty()) {
      text->text() = "Nenhuma sala aberta agora";
    } else {
      text->text() = std::to_string(list->server.rooms.size()) +
                     (list->server.rooms.size() == 1 ? " sala aberta" : " salas abertas");
    }
  }

 private:
  static void StartDrive() {
    if (game::MenuUI* menu = game::MenuUI::instance()) menu->LoadGameSample();
  }

  std::string notice_;     // shown instead of the list's state
  bool starting_ = false;  // one drive per choice
};

}  // namespace

void BuildRoomsPanel(engine::Transform& canvas, game::CustomButton& opener) {
  // Back in the menu: the next drive is offline unless a room is chosen again.
  RoomDriveSettings() = {};
  engine::RectTransform& popupRect = Stretch("RoomsPanel", canvas);
  popupRect.gameObject().SetActive(false);  // the browser asks on its first showing
  auto& popup = popupRect.gameObject().AddComponent<game::PopupAnimations>();
  engine::RectTransform& box = PopupLayers(popupRect.gameObject(), popup, {1200.0F, 900.0F});
  Label("Title", box, {0.0F, 380.0F}, {1100.0F, 90.0F}, 56, "Salas");
  engine::Text& status = Label("Status", box, {0.0F, 305.0F}, {1100.0F, 60.0F}, 34, "");
  status.color() = engine::Color{0.75F, 0.8F, 0.9F, 1.0F};

  engine::RectTransform& list = Rect("List", box, {0.0F, -20.0F}, {1000.0F, 560.0F});
  auto& grid = list.gameObject().AddComponent<engine::GridLayoutGroup>();
  grid.cellSize() = kEntrySize;
  grid.spacing() = {0.0F, 12.0F};
  grid.constraint() = engine::GridConstraint::kFixedColumnCount;
  grid.constraintCount() = 1;
  grid.childAlignment() = engine::TextAnchor::kUpperCenter;

  auto& browser = list.gameObject().AddComponent<game::RoomsBrowser>();
  browser.grid = engine::Ref<engine::Transform>(list);
  browser.roomEntry = engine::Prefab{"Room", RoomRow};
  auto& roomsStatus = box.gameObject().AddComponent<RoomsStatus>();
  roomsStatus.browser = engine::Ref<game::RoomsBrowser>(browser);
  roomsStatus.label = engine::Ref<engine::Text>(status);

  const engine::Ref<RoomsStatus> statusRef(roomsStatus);
  browser.onRoomChosen = [statusRef](const game::Room& room) {
    if (RoomsStatus* s = statusRef.Get()) s->Choose(&room);
  };

  // Each opening asks again (the browser does it when shown), and so does this button.
  game::CustomButton& refresh =
      MenuButton("Refresh", box, {-380.0F, -370.0F}, {340.0F, 100.0F}, "Atualizar");
  const engine::Ref<game::RoomsBrowser> browserRef(browser);
  refresh.onClick().AddListener(browser, [browserRef] {
    if (game::RoomsBrowser* rooms = browserRef.Get()) rooms->Refresh();
  });
  // Into whichever room the server has a place in.
  game::CustomButton& join =
      MenuButton("Join", box, {0.0F, -370.0F}, {340.0F, 100.0F}, "Entrar", kGoButton);
  join.onClick().AddUnownedListener([statusRef] {
    if (RoomsStatus* s = statusRef.Get()) s->Choose(nullptr);
  });
  game::CustomButton& close =
      MenuButton("Close", box, {380.0F, -370.0F}, {340.0F, 100.0F}, "Fechar", kSecondaryButton);
  const engine::Ref<game::PopupAnimations> popupRef(popup);
  close.onClick().AddUnownedListener([popupRef] { popupRef->Dismis(); });
  opener.onClick().AddUnownedListener([popupRef] { popupRef->Show(); });
}

}  // namespace content::menu
