/*
 * Gives UI tests a canvas of known size, helpers that place rectangles on it, a scripted mouse and
 * a log of pointer events. A mouse helper changes the scripted input and runs a frame; recorders
 * on the targets then append what they receive to the fixture's one event list, in order of
 * arrival. Seen hands that list over and empties it, so a test compares just the events since its
 * last call.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Platform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineFixture.h"

namespace ui_testing {

// Writes every pointer event it receives as "<object> <event>" into a shared list.
class Recorder : public engine::Component,
                 public engine::PointerEnterHandler,
                 public engine::PointerExitHandler,
                 public engine::PointerDownHandler,
                 public engine::PointerUpHandler,
                 public engine::PointerClickHandler,
                 public engine::BeginDragHandler,
                 public engine::DragHandler,
                 public engine::EndDragHandler {
 public:
  // Holds a reference to the caller's list, which must outlive the deliveries to this component.
  explicit Recorder(std::vector<std::string>& events) : events_(events) {}
  void OnPointerEnter(const engine::PointerEventData&) override { Add("enter"); }
  void OnPointerExit(const engine::PointerEventData&) override { Add("exit"); }
  void OnPointerDown(const engine::PointerEventData&) override { Add("down"); }
  void OnPointerUp(const engine::PointerEventData&) override { Add("up"); }
  void OnPointerClick(const engine::PointerEventData&) override { Add("click"); }
  void OnBeginDrag(const engine::PointerEventData&) override { Add("begin-drag"); }
  void OnDrag(const engine::PointerEventData& e) override {
    // The casts cut fractions off towards zero, so a delta of (2.9, -2.9) is written as "drag
    // 2,-2".
    Add("drag " + std::to_string(static_cast<int>(e.delta.x)) + "," +
        std::to_string(static_cast<int>(e.delta.y)));
  }
  void OnEndDrag(const engine::PointerEventData&) override { Add("end-drag"); }

 private:
  void Add(const std::string& what) { events_.push_back(name() + " " + what); }
  std::vector<std::string>& events_;
};

// A 1920x1080 screen (canvas scale 1, so screen pixels are canvas pixels) with one canvas
// whose centre is the screen's centre, (960, 540).
class UiTest : public testing_support::EngineTest {
 protected:
  UiTest() {
    // The screen size is set before the canvas exists. A test that changes it later has to call
    // Step before it reads the layout.
    engine::Platform::screen().width = 1920;
    engine::Platform::screen().height = 1080;
    canvasObject = &engine::GameObject::CreateWith<engine::RectTransform>("Canvas");
    canvas = &canvasObject->AddComponent<engine::Canvas>();
  }
  // A rectangle centred `offset` pixels from its parent's centre.
  engine::RectTransform& Rect(const std::string& name, engine::Vector2 offset, engine::Vector2 size,
                              engine::Transform* parent = nullptr) {
    // With no parent given, the rectangle hangs directly under the canvas.
    engine::GameObject& go = engine::GameObject::CreateWith<engine::RectTransform>(
        name, parent != nullptr ? parent : &canvasObject->transform());
    // The cast holds because the object was created with a RectTransform as its transform.
    auto& rt = static_cast<engine::RectTransform&>(go.transform());
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(offset);
    return rt;
  }
  // The same with an image and a recorder on it.
  engine::RectTransform& Target(const std::string& name, engine::Vector2 offset,
                                engine::Vector2 size, engine::Transform* parent = nullptr) {
    engine::RectTransform& rt = Rect(name, offset, size, parent);
    rt.gameObject().AddComponent<engine::Image>();
    // The targets of a test share one list, so the order of events between different objects can
    // be checked too.
    rt.gameObject().AddComponent<Recorder>(events);
    return rt;
  }

  // Screen point of a canvas offset from the centre.
  static engine::Vector2 At(float x, float y) { return {960.0F + x, 540.0F + y}; }
  // Each mouse helper runs its own frame, so a move, a press and a release are seen one after the
  // other and not merged into one frame.
  void MoveMouse(engine::Vector2 screen) {
    input.SetMousePosition(screen);
    Step();
  }
  void Press() {
    input.PressMouseButton(0);
    Step();
  }
  void Release() {
    input.ReleaseMouseButton(0);
    Step();
  }
  // Takes the events seen so far.
  std::vector<std::string> Seen() {
    std::vector<std::string> out;
    // Swapping leaves the same vector object in place but empty, so the references held by the
    // recorders stay valid.
    out.swap(events);
    return out;
  }

  engine::ScriptedInputBackend& input = engine::Input::Script();
  engine::GameObject* canvasObject = nullptr;
  engine::Canvas* canvas = nullptr;
  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

}  // namespace ui_testing
