/*
 * Fills a room entry's labels once, at Start, so later changes to the fields do not reach the
 * text.
 */
#include "game/net/RoomItem.h"

#include <fmt/format.h>

#include "engine/core/math/Color.h"

namespace game {

void RoomItem::Start() {
  roomName->text() = name_txt;
  // The first room never shows as full.
  if (roomID == 0 && count >= limit) {
    // Room 0 with 8 of 8 reads "7/8" and keeps its label's colour.
    players->text() = fmt::format("{0}/{1}", static_cast<std::int64_t>(limit) - 1, limit);
    return;
  }
  players->text() = fmt::format("{0}/{1}", count, limit);
  players->color() = count < limit ? engine::Color::Black() : engine::Color::Red();
}

}  // namespace game
