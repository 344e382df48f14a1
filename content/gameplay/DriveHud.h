#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/PauseUI.h"
#include "game/gameplay/ScoreSystem.h"
#include "game/gameplay/ScoreUI.h"

namespace content {

// The driving scenes' shared heads-up pieces.
struct ScorePanel {
  game::ScoreSystem* system = nullptr;
  game::ScoreUI* ui = nullptr;
  engine::RectTransform* coins = nullptr;  // the coin counter's box, top right
};

// The live score at the top (its centre `scoreX` right of the screen's centre line) with its
// drift and speed badges, the result panel below it and the coin counter at the top right; the
// score system plays its loop and tick and pays through the counter.
ScorePanel BuildScorePanel(engine::Transform& hud, float scoreX);

// The pause panel over the whole of `canvas`, hidden until paused; `gameplay` is the interface
// it hides while shown.
game::PauseUI& BuildPausePanel(engine::Transform& canvas, engine::GameObject& gameplay);

}  // namespace content
