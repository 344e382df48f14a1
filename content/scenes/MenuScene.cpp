#include "content/scenes/MenuScene.h"

#include "engine/core/GameObject.h"

namespace content {

void BuildMenuScene(engine::Scene& /*scene*/) {
  engine::GameObject::Create("Menu");
}

}  // namespace content
