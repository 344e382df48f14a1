#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnchor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/car/CustomInput.h"
#include "game/gameplay/CarCamera.h"
#include "game/gameplay/PauseUI.h"
#include "game/gameplay/ScoreSystem.h"
#include "game/gameplay/ScoreUI.h"

namespace content {

// Building blocks of the driving scenes' interfaces.
namespace hud {

// A rectangle under `parent` anchored (both corners) at `anchor`, pivoting at `pivot`.
engine::RectTransform& UiRect(const std::string& name, engine::Transform& parent,
                              engine::Vector2 anchor, engine::Vector2 pivot,
                              engine::Vector2 position, engine::Vector2 size);
// A centred rectangle inside `parent`.
engine::RectTransform& Centred(const std::string& name, engine::Transform& parent,
                               engine::Vector2 position, engine::Vector2 size);
// A rectangle over the whole of `parent`.
engine::RectTransform& Stretch(const std::string& name, engine::Transform& parent);
// A plain image on `rect`; it takes pointer hits only when `raycast`.
engine::Image& Panel(engine::RectTransform& rect, engine::Color color, bool raycast = false);
// A label of `size` centred in `parent` (moved by `position`).
engine::Text& Fill(const std::string& name, engine::Transform& parent, engine::Vector2 size,
                   const std::string& text, int fontSize,
                   engine::Color color = engine::Color::White(),
                   engine::Vector2 position = {0.0F, 0.0F},
                   engine::TextAnchor alignment = engine::TextAnchor::kMiddleCenter);
// A coloured button with a centred label.
engine::Button& TextButton(const std::string& name, engine::Transform& parent,
                           engine::Vector2 anchor, engine::Vector2 position, engine::Vector2 size,
                           const std::string& text, int fontSize, engine::Color color);
// A sound from the assets, or none (with a warning) when it is missing.
std::shared_ptr<engine::AudioClip> Clip(const std::string& asset);

}  // namespace hud

// The driving scenes' shared pieces: heads-up panels and the chase camera.
struct ScorePanel {
  game::ScoreSystem* system = nullptr;
  game::ScoreUI* ui = nullptr;
  engine::RectTransform* coins = nullptr;  // the coin counter's box, top right
};

// The live score at the top (its centre `scoreX` right of the screen's centre line) with its
// drift and speed badges, the result panel below it and the coin counter at the top right; the
// score system plays its loop and tick and pays through the counter.
ScorePanel BuildScorePanel(engine::Transform& hud, float scoreX);

// The chase rig, easing after the car the target manager (or Initialize) gives it: its virtual
// camera sits up and behind and hands its view to `camera`, pulled in front of anything on the
// `wallMask` layers between it and its pivot above the car, and shaken at high speed; `input`
// gives the finger drag its sensitivity.
Mavren::CarCamera& BuildChaseCamera(engine::Camera& camera, game::CustomInput& input, int wallMask);
inline constexpr float kChaseHeight = 1.7F;    // m, the pivot above the car's centre of mass
inline constexpr float kChaseDistance = 6.5F;  // m behind the pivot, with nothing in the way

// The pause panel over the whole of `canvas`, hidden until paused; `gameplay` is the interface
// it hides while shown.
game::PauseUI& BuildPausePanel(engine::Transform& canvas, engine::GameObject& gameplay);

}  // namespace content
