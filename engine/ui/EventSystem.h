#pragma once

#include <map>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;

// Routes the mouse and touches to the UI. At the start of every frame, right after input is
// sampled, it fits the canvases to the screen, ray casts each pointer from the top-most graphic
// down (skipping subtrees whose canvas groups do not block raycasts, and what masks clip) and
// sends enter, exit, down, up, click, begin-drag, drag, end-drag and scroll (the mouse wheel)
// to the handlers on the object hit or its nearest parent with one. Events for destroyed or
// inactive objects are dropped.
class EventSystem final : public EngineModule {
 public:
  EventSystem();

  void Register(Canvas& canvas);
  void Unregister(Canvas& canvas);
  // Enabled root canvases in drawing order: lowest sort order first, ties in enable order.
  std::vector<Canvas*> Canvases() const;
  // Every enabled graphic, back to front.
  std::vector<Graphic*> GraphicsInDrawOrder() const;
  // Raycast targets under the point, top-most first.
  std::vector<Graphic*> RaycastAll(Vector2 screenPoint) const;
  GameObject* RaycastTop(Vector2 screenPoint) const;
  // True while the pointer (-1 the mouse, else a finger id) is over a raycast target.
  bool IsPointerOverUi(int pointerId = -1) const;

  GameObject* currentSelected() const { return selected_.Get(); }
  // Deselects the old selection and selects the new one (nullptr clears it).
  void SetSelected(GameObject* object);

  float& dragThreshold() { return dragThreshold_; }  // pixels before a press becomes a drag

  void OnFrameStart() override;
  void OnShutdown() override;

 private:
  struct Pointer {
    PointerEventData data;
    std::vector<Ref<GameObject>> hovered;  // the hit object and its parents, deepest first
    Ref<GameObject> clickTarget;           // the object that would take a click
    bool down = false;
    bool seen = false;
  };

  void Process(Pointer& p, Vector2 position, bool present, bool pressed, bool released,
               bool endsWithRelease);
  void UpdateHover(Pointer& p, GameObject* hit);
  void Press(Pointer& p, GameObject* hit);
  void Drag(Pointer& p);
  void Release(Pointer& p, GameObject* hit);

  std::vector<Ref<Canvas>> canvases_;  // enable order
  std::map<int, Pointer> pointers_;    // by pointer id
  Ref<GameObject> selected_;
  float dragThreshold_ = 10.0F;
};

}  // namespace engine
