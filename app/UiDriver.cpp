/*
 * Drives the game's UI by stepping the engine in fixed 1/60 s frames and feeding scripted mouse
 * and text input between them. All waiting goes through Frames, so the per-frame callback runs
 * after each step however the time is spent. Clicks resolve a path to an active object, aim inside
 * its rectangle and raycast before pressing; a step that can't be done throws DemoError.
 */
#include "app/UiDriver.h"

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Vector2.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace app {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// Longest the wall clock waits for another thread within one settling window.
constexpr auto kMaxWallWait = std::chrono::seconds(10);

std::string NameOf(const engine::GameObject* object) {
  return object == nullptr ? std::string("nothing") : "'" + object->name + "'";
}

// Rounds to the nearest frame, so 0.3 s gives 18 even if the division lands just below it; under
// half a frame gives 0.
int FramesIn(double seconds) {
  return static_cast<int>(std::lround(seconds / kFrameSeconds));
}

}  // namespace

UiDriver::UiDriver(engine::Engine& engine, std::function<void()> everyFrame)
    : engine_(engine), everyFrame_(std::move(everyFrame)) {}

void UiDriver::Frames(int frames) {
  for (int i = 0; i < frames; ++i) {
    engine_.Step(kFrameSeconds);
    // The callback may be empty, and calling an empty std::function would throw.
    if (everyFrame_) everyFrame_();
  }
}

void UiDriver::Seconds(double seconds) {
  Frames(FramesIn(seconds));
}

bool UiDriver::WaitFor(const std::function<bool()>& done, double maxSeconds) {
  const int frames = FramesIn(maxSeconds);
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    Frames(1);
  }
  // One last test after the final frame; with a limit of 0 it is the only one.
  return done();
}

void UiDriver::Settle(double seconds, const std::function<bool()>& pending) {
  const int frames = FramesIn(seconds);
  const auto giveUp = std::chrono::steady_clock::now() + kMaxWallWait;
  for (int i = 0; i < frames; ++i) {
    Frames(1);
    // The sleep adds wall time but no frames: a 1 s window steps 60 frames and sleeps at most 60
    // times. Past the deadline the remaining frames still run, just without sleeping.
    if (pending() && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
}

engine::GameObject* UiDriver::Find(std::string_view path) {
  const std::size_t slash = path.find('/');
  // Without a slash, substr takes the whole path and the root is the result.
  // "AdOverlay/Cover/Close" looks up "AdOverlay", then "Cover/Close" below it.
  engine::GameObject* root = engine::FindGameObject(path.substr(0, slash));
  if (root == nullptr || slash == std::string_view::npos) return root;
  engine::Transform* found = root->transform().Find(path.substr(slash + 1));
  if (found == nullptr || !found->gameObject().activeInHierarchy()) return nullptr;
  return &found->gameObject();
}

engine::GameObject& UiDriver::Require(std::string_view path) {
  engine::GameObject* object = Find(path);
  if (object == nullptr) throw DemoError("'" + std::string(path) + "' is not on screen");
  return *object;
}

void UiDriver::Click(std::string_view path) {
  ClickObject(path, Require(path), 0.5F, 0.5F);
}

void UiDriver::ClickAt(std::string_view path, float fx, float fy) {
  ClickObject(path, Require(path), fx, fy);
}

void UiDriver::ClickObject(std::string_view path, engine::GameObject& object, float fx, float fy) {
  auto* rect = dynamic_cast<engine::RectTransform*>(&object.transform());
  if (rect == nullptr) throw DemoError("'" + std::string(path) + "' is not a UI element");
  const auto corners = rect->worldCorners();  // screen pixels on an overlay canvas
  // Corners 0 and 2 are diagonal opposites: from (100, 200) to (300, 260), fractions of 0.5 give
  // (200, 230).
  const engine::Vector2 point{corners[0].x + fx * (corners[2].x - corners[0].x),
                              corners[0].y + fy * (corners[2].y - corners[0].y)};
  engine::ScriptedInputBackend& mouse = engine::Input::Script();
  // The hand comes from aside, as a player's would: a menu button hovered for longer than its
  // grow tween (which also flattens its z scale to 0) stops taking hits, so a second click
  // without leaving it would miss.
  mouse.SetMousePosition({0.0F, 0.0F});
  Frames(1);
  mouse.SetMousePosition(point);
  Frames(1);
  // What a player would hit there: the button itself or something inside it.
  engine::GameObject* hit = engine_.Module<engine::EventSystem>().RaycastTop(point);
  const bool onTarget = hit != nullptr && hit->transform().IsChildOf(object.transform());
  // A hit on a child, such as a button's label, counts as the target. Throwing here leaves the
  // mouse moved and two frames run, but nothing pressed.
  if (!onTarget && hit != &object) {
    throw DemoError("'" + std::string(path) + "' is covered by " + NameOf(hit) + " at (" +
                    std::to_string(static_cast<int>(point.x)) + ", " +
                    std::to_string(static_cast<int>(point.y)) + ")");
  }
  mouse.ClickMouseButton(0);
  Frames(1);
}

bool UiDriver::CloseAd() {
  if (Find("AdOverlay") == nullptr) return false;
  Click("AdOverlay/Cover/Close");
  Seconds(0.3);
  return true;
}

void UiDriver::Type(std::string_view text) {
  engine::Input::Script().TypeText(text);
  Frames(1);
}

}  // namespace app
