#include "content/scenes/MenuScene.h"

#include "engine/core/GameObject.h"
#include "game/data/Save.h"

namespace content {

void BuildMenuScene(engine::Scene& /*scene*/) {
  engine::GameObject::Create("Menu");
  // Loads the player's files, or writes the first-run ones, in the scene's creation step.
  engine::GameObject::Create("Save").AddComponent<game::Save>();
}

}  // namespace content
