#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace app {

// What stopped a scripted session: the step and why, in words for the console.
class DemoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Plays the game the way a player does: the mouse of the scripted input backend moves to a
// button on screen and clicks it, text is typed into the focused field, and frames pass on
// the simulated clock. A click checks first that the button is the thing under the pointer,
// so a covered or hidden button fails the step instead of being pressed behind the player's
// back.
class UiDriver {
 public:
  // `everyFrame` runs after each frame (the demo keeps the wall clock of the game moving).
  UiDriver(engine::Engine& engine, std::function<void()> everyFrame);

  void Frames(int frames);
  void Seconds(double seconds);
  // Steps frames until `done` holds, at most `maxSeconds` of game time; false when it never did.
  bool WaitFor(const std::function<bool()>& done, double maxSeconds);
  // Steps exactly `seconds` of game time and lets the wall clock catch up while `pending`
  // holds, for answers that come from other threads (the web service, the ad stand-in).
  // Their arrival then changes nothing about how many frames the session has run.
  void Settle(double seconds, const std::function<bool()>& pending);

  // An active object by path: the first name is found in the scene, the rest below it.
  static engine::GameObject* Find(std::string_view path);
  static engine::GameObject& Require(std::string_view path);
  // Moves the mouse to the middle of the object's rectangle and clicks there.
  void Click(std::string_view path);
  // Clicks at a fraction (0..1 from the bottom left) of the object's rectangle.
  void ClickAt(std::string_view path, float fx, float fy);
  // Clicks an object found some other way; `what` names it in a failure.
  void ClickObject(std::string_view what, engine::GameObject& object, float fx = 0.5F,
                   float fy = 0.5F);
  void Type(std::string_view text);
  // Closes the ad stand-in's full-screen ad if one is up, as a player would; true if it was.
  bool CloseAd();

 private:
  engine::Engine& engine_;
  std::function<void()> everyFrame_;
};

}  // namespace app
