/*
 * Hands the asset name to the resource loader and returns its result unchanged.
 */
#include "game/gameplay/TutorialScriptable.h"

#include "engine/core/Resources.h"

namespace game {

std::optional<TutorialScriptable> TutorialScriptable::Load(std::string_view name) {
  return engine::Resources::Load<TutorialScriptable>(name);
}

}  // namespace game
