#include "game/net/RoomsBrowser.h"

#include <exception>
#include <memory>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Objects.h"
#include "engine/net/Http.h"
#include "game/net/RoomEntry.h"
#include "game/net/RoomSettings.h"

namespace game {

std::string RoomsBrowser::RequestUrl(const std::string& address) {
  if (address.starts_with("http://") || address.starts_with("https://")) return address;
  return "http://" + address;
}

Rooms RoomsBrowser::Parse(const std::string& body) {
  // Parsed as JSON first and wrapped as a value, not pasted into a text: a body cannot add keys
  // of its own to the record.
  const engine::Json list = engine::Json::parse(body);
  if (!list.is_array()) throw std::invalid_argument("the room list is not a JSON array");
  engine::Json wrapped = engine::Json::object();
  wrapped["rooms"] = list;
  return engine::FromJsonText<Rooms>(wrapped.dump());
}

void RoomsBrowser::Start() {
  started_ = true;
  Refresh();
}

void RoomsBrowser::OnEnable() {
  // The first showing asks from Start, once the scene has set the address.
  if (started_) Refresh();
}

void RoomsBrowser::Refresh() {
  if (!isActiveAndEnabled()) return;  // a hidden list asks when it is shown
  if (ip.empty()) ip = RoomSettings::ListAddress();
  StopRoutine(request_);
  done_ = false;
  request_ = StartRoutine(GetRooms());
}

engine::Routine RoomsBrowser::GetRooms() {
  const std::shared_ptr<engine::HttpRequest> request = engine::Http::Get(RequestUrl(ip));
  co_await request;
  done_ = true;
  // An HTTP error status still has a body to read; only a transfer that got no answer fails.
  if (request->statusCode() == 0) {
    engine::Log::Error(ip.substr(ip.rfind('/') + 1) + ": Error: " + request->error());
    ClearEntries();
    server.rooms.clear();
    co_return;
  }
  try {
    server = Parse(request->body());
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("Room list not read: ") + error.what());
    ClearEntries();
    server.rooms.clear();
    co_return;
  }
  ClearEntries();
  Show();
}

void RoomsBrowser::ClearEntries() {
  for (const engine::Ref<engine::GameObject>& entry : entries_) {
    if (engine::GameObject* object = entry.Get()) {
      // Hidden now, so the grid lays out the new list in this frame; gone at its end.
      object->SetActive(false);
      engine::Destroy(*object);
    }
  }
  entries_.clear();
}

void RoomsBrowser::Show() {
  for (const Room& room : server.rooms) {
    engine::GameObject& entryObject = engine::Instantiate(roomEntry, grid.Get());
    entries_.emplace_back(entryObject);
    RoomEntry* const entry = entryObject.GetComponent<RoomEntry>();
    if (entry == nullptr) continue;
    if (entry->title) entry->title->text() = room.name;
    if (entry->roomInfo) {
      entry->roomInfo->text() = std::to_string(room.count) + "/" + std::to_string(room.capacity);
    }
    if (!entry->button) continue;
    const engine::Ref<RoomsBrowser> self(this);
    entry->button->onClick().AddUnownedListener([self, room] {
      RoomsBrowser* browser = self.Get();
      if (browser != nullptr && browser->onRoomChosen) browser->onRoomChosen(room);
    });
  }
}

}  // namespace game
