/*
 * Turns the sampled mouse and touch state into handler calls once a frame. OnFrameStart refreshes
 * the canvases, then passes the mouse and each touch to Process, which ray casts once and runs
 * hover, press, drag and release in that order. What must last between frames lives in a Pointer
 * record, kept in pointers_ by id. FindHandler chooses which object receives an event and Execute
 * delivers it; targets are remembered as Refs, so one destroyed in between is simply skipped.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
#include "engine/core/Transform.h"
#include "engine/input/InputModule.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {
namespace {

bool Reachable(const GameObject* object) {
  return object != nullptr && !object->IsDestroying() && object->activeInHierarchy();
}

// Calls `call` on every enabled component of `object` that implements H; false when none does
// or the object is gone. A handler that throws anything is logged and the others still run.
template <class H, class F>
bool Execute(GameObject* object, F&& call) {
  if (!Reachable(object)) return false;
  bool handled = false;
  for (Component* c : object->GetComponents<Component>()) {
    auto* handler = dynamic_cast<H*>(c);
    if (handler == nullptr || !c->isActiveAndEnabled()) continue;
    // Set before the call, so a handler that throws still counts as having handled the event.
    handled = true;
    Guarded(c->name(), [&call, handler] { call(*handler); });
  }
  return handled;
}

// The object itself or its nearest parent with an enabled handler of type H.
template <class H>
GameObject* FindHandler(GameObject* object) {
  if (!Reachable(object)) return nullptr;
  for (Transform* t = &object->transform(); t != nullptr; t = t->parent()) {
    GameObject& go = t->gameObject();
    for (Component* c : go.GetComponents<Component>()) {
      // A disabled handler does not stop the search; the event passes on to the next parent that
      // has an enabled one.
      if (dynamic_cast<H*>(c) != nullptr && c->isActiveAndEnabled()) return &go;
    }
  }
  return nullptr;
}

// Parents come before their children and siblings keep their order, which gives back to front. An
// inactive or dying object cuts off its whole subtree.
void CollectGraphics(GameObject& object, std::vector<Graphic*>& out) {
  if (!object.activeInHierarchy() || object.IsDestroying()) return;
  for (Graphic* g : object.GetComponents<Graphic>()) {
    if (g->isActiveAndEnabled()) out.push_back(g);
  }
  for (Transform* child : object.transform().children())
    CollectGraphics(child->gameObject(), out);
}

}  // namespace

EventSystem::EventSystem() {
  // Input joins the frame first, so pointers are sampled before the UI reads them.
  Engine::Current().Module<InputModule>();
}

void EventSystem::Register(Canvas& canvas) {
  for (const Ref<Canvas>& c : canvases_) {
    // A second registration keeps the canvas's first place, which decides ties in Canvases.
    if (c.Get() == &canvas) return;
  }
  canvases_.emplace_back(canvas);
}

void EventSystem::Unregister(Canvas& canvas) {
  // Also sweeps out entries whose canvas no longer exists.
  std::erase_if(canvases_, [&canvas](const Ref<Canvas>& c) { return c.Get() == &canvas || !c; });
}

std::vector<Canvas*> EventSystem::Canvases() const {
  std::vector<Canvas*> out;
  for (const Ref<Canvas>& ref : canvases_) {
    Canvas* c = ref.Get();
    // Nested canvases are left out because the walk from their root already reaches their
    // graphics; listing them too would collect those twice.
    if (c != nullptr && c->isActiveAndEnabled() && !c->gameObject().IsDestroying() &&
        c->isRootCanvas()) {
      out.push_back(c);
    }
  }
  // The sort must be stable, or canvases with equal sort orders would lose their registration
  // order.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortOrder() < b->sortOrder();
  });
  return out;
}

std::vector<Graphic*> EventSystem::GraphicsInDrawOrder() const {
  std::vector<Graphic*> out;
  for (Canvas* c : Canvases())
    CollectGraphics(c->gameObject(), out);
  return out;
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 screenPoint) const {
  std::vector<Graphic*> drawn = GraphicsInDrawOrder();
  std::vector<Graphic*> hits;
  // Walks the drawing order backwards, so the graphic drawn last is the first hit.
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    Graphic* g = *it;
    if (!g->raycastTarget() || !CanvasGroup::RaycastsAllowedAt(g->gameObject())) continue;
    if (g->Raycast(screenPoint) && g->InsideClip(screenPoint)) hits.push_back(g);
  }
  return hits;
}

GameObject* EventSystem::RaycastTop(Vector2 screenPoint) const {
  const std::vector<Graphic*> hits = RaycastAll(screenPoint);
  return hits.empty() ? nullptr : &hits.front()->gameObject();
}

bool EventSystem::IsPointerOverUi(int pointerId) const {
  const auto it = pointers_.find(pointerId);
  // Answers from the hit stored by the last Process call, without a new ray cast. An id with no
  // record gives false.
  return it != pointers_.end() && Reachable(it->second.data.pointerCurrentRaycast.Get());
}

void EventSystem::SetSelected(GameObject* object) {
  GameObject* old = selected_.Get();
  if (old == object) return;
  // Stored before either callback runs, so OnDeselect can look up its successor through
  // currentSelected; Dropdown relies on this to keep its list open.
  selected_.Reset(object);
  Execute<SelectHandler>(old, [](SelectHandler& h) { h.OnDeselect(); });
  Execute<SelectHandler>(object, [](SelectHandler& h) { h.OnSelect(); });
}

void EventSystem::OnFrameStart() {
  // Runs before any ray cast, so hits are tested against canvases fitted to the current screen.
  for (Canvas* c : Canvases())
    c->Refresh();
  const InputModule& input = Engine::Current().Module<InputModule>();

  Pointer& mouse = pointers_[-1];
  mouse.data.pointerId = -1;
  const bool mousePresent = input.mousePresent();
  // A mouse that disappears while held down counts as released. Its hit is then null, so the
  // pressed object gets its OnPointerUp but no click.
  Process(mouse, input.mousePosition(), mousePresent, mousePresent && input.GetMouseButtonDown(0),
          input.GetMouseButtonUp(0) || (!mousePresent && mouse.down), false);
  const Vector2 wheel = input.mouseScrollDelta();
  // Comes after Process, so the wheel goes to whatever is under the mouse this frame. The delta is
  // zeroed afterwards so that later events do not carry it.
  if (mousePresent && wheel != Vector2::Zero()) {
    mouse.data.scrollDelta = wheel;
    Execute<ScrollHandler>(FindHandler<ScrollHandler>(mouse.data.pointerCurrentRaycast.Get()),
                           [&mouse](ScrollHandler& h) { h.OnScroll(mouse.data); });
    mouse.data.scrollDelta = Vector2::Zero();
  }

  for (const Touch& touch : input.touches()) {
    Pointer& p = pointers_[touch.fingerId];
    p.data.pointerId = touch.fingerId;
    const bool ending = touch.phase == TouchPhase::kEnded || touch.phase == TouchPhase::kCanceled;
    Process(p, touch.position, true, touch.phase == TouchPhase::kBegan, ending, true);
  }
  // Fingers that have lifted are forgotten once their release has been delivered.
  std::erase_if(pointers_, [&input](const auto& entry) {
    // The mouse's record, id -1, is kept. A finger's record stays as long as the finger is listed
    // in the touches, even in its ending phase, and goes on a later frame.
    if (entry.first < 0) return false;
    for (const Touch& t : input.touches()) {
      if (t.fingerId == entry.first) return false;
    }
    return !entry.second.down;
  });
}

void EventSystem::OnShutdown() {
  pointers_.clear();
  canvases_.clear();
}

void EventSystem::Process(Pointer& p, Vector2 position, bool present, bool pressed, bool released,
                          bool endsWithRelease) {
  // The first sighting has no earlier position to compare with, so its delta is zero rather than a
  // jump from the default position.
  p.data.delta = p.seen ? position - p.data.position : Vector2::Zero();
  p.data.position = position;
  p.seen = true;
  GameObject* hit = present ? RaycastTop(position) : nullptr;
  p.data.pointerCurrentRaycast.Reset(hit);

  // A finger that lifts is released before it leaves; a mouse keeps hovering.
  const bool leaving = released && endsWithRelease;
  if (!leaving) UpdateHover(p, hit);
  // Press, drag and release are tested in turn, so a button that goes down and up within one frame
  // still gets its down, up and click. Drag comes before release, so the last movement is
  // delivered, and can cancel the click, before the pointer lets go.
  if (pressed) Press(p, hit);
  if (p.down) Drag(p);
  if (released && p.down) Release(p, hit);
  if (leaving) {
    UpdateHover(p, nullptr);
    p.data.pointerCurrentRaycast.Reset();
  }
}

// Hover covers the hit object and all its parents, and only the differences are reported. Moving
// from one button to its neighbour in the same panel exits the first and enters the second, while
// the panel hears nothing.
void EventSystem::UpdateHover(Pointer& p, GameObject* hit) {
  std::vector<GameObject*> chain;
  if (hit != nullptr) {
    for (Transform* t = &hit->transform(); t != nullptr; t = t->parent()) {
      chain.push_back(&t->gameObject());
    }
  }
  // The old chain is moved aside and the new one stored before any handler runs.
  const std::vector<Ref<GameObject>> old = std::move(p.hovered);
  p.hovered.clear();
  for (GameObject* g : chain)
    p.hovered.emplace_back(g);
  p.data.pointerEnter.Reset(hit);

  const auto inChain = [&chain](const GameObject* g) {
    return std::find(chain.begin(), chain.end(), g) != chain.end();
  };
  for (const Ref<GameObject>& ref : old) {
    GameObject* g = ref.Get();
    if (g == nullptr || inChain(g)) continue;
    Execute<PointerExitHandler>(g, [&p](PointerExitHandler& h) { h.OnPointerExit(p.data); });
  }
  for (GameObject* g : chain) {
    const bool wasHovered =
        std::any_of(old.begin(), old.end(), [g](const Ref<GameObject>& r) { return r.Get() == g; });
    if (wasHovered) continue;
    Execute<PointerEnterHandler>(g, [&p](PointerEnterHandler& h) { h.OnPointerEnter(p.data); });
  }
}

void EventSystem::Press(Pointer& p, GameObject* hit) {
  p.down = true;
  p.data.pressPosition = p.data.position;
  p.data.eligibleForClick = true;
  p.data.dragging = false;
  p.data.button = 0;

  // A press with no select handler above it passes nullptr, which clears the selection.
  SetSelected(FindHandler<SelectHandler>(hit));
  GameObject* pressTarget = FindHandler<PointerDownHandler>(hit);
  GameObject* clickTarget = FindHandler<PointerClickHandler>(hit);
  // Without a down handler the click target stands in as the pressed object.
  p.data.pointerPress.Reset(pressTarget != nullptr ? pressTarget : clickTarget);
  p.clickTarget.Reset(clickTarget);
  // Looked up separately from the press, so a button inside a draggable area can be pressed while
  // the area takes the drag.
  p.data.pointerDrag.Reset(FindHandler<DragHandler>(hit));
  Execute<PointerDownHandler>(pressTarget,
                              [&p](PointerDownHandler& h) { h.OnPointerDown(p.data); });
}

void EventSystem::Drag(Pointer& p) {
  GameObject* target = p.data.pointerDrag.Get();
  if (!Reachable(target)) return;
  if (!p.data.dragging) {
    // Measured from the press position, not from the last frame. With the default threshold of 10,
    // moving from (100, 100) to (106, 108) is exactly 10 and starts the drag.
    if ((p.data.position - p.data.pressPosition).magnitude() < dragThreshold_) return;
    p.data.dragging = true;
    // A drag ends any click; whatever took the press but is not being dragged lets go now.
    p.data.eligibleForClick = false;
    p.clickTarget.Reset();
    Execute<BeginDragHandler>(target, [&p](BeginDragHandler& h) { h.OnBeginDrag(p.data); });
    GameObject* press = p.data.pointerPress.Get();
    if (press != nullptr && press != target) {
      Execute<PointerUpHandler>(press, [&p](PointerUpHandler& h) { h.OnPointerUp(p.data); });
      // Cleared so that Release does not send a second OnPointerUp. When the pressed object is
      // also the drag target it keeps the press until the release.
      p.data.pointerPress.Reset();
    }
  }
  // A pointer held still gets no OnDrag. The frame that begins a drag falls through to here and
  // can deliver its first OnDrag too.
  if (p.data.delta == Vector2::Zero()) return;
  Execute<DragHandler>(target, [&p](DragHandler& h) { h.OnDrag(p.data); });
}

void EventSystem::Release(Pointer& p, GameObject* hit) {
  Execute<PointerUpHandler>(p.data.pointerPress.Get(),
                            [&p](PointerUpHandler& h) { h.OnPointerUp(p.data); });
  GameObject* clickTarget = p.clickTarget.Get();
  // The release must lead to the same click handler as the press. Letting go over another child of
  // the same button still clicks; letting go over a different button does not.
  if (p.data.eligibleForClick && clickTarget != nullptr &&
      FindHandler<PointerClickHandler>(hit) == clickTarget) {
    Execute<PointerClickHandler>(clickTarget,
                                 [&p](PointerClickHandler& h) { h.OnPointerClick(p.data); });
  }
  if (p.data.dragging) {
    Execute<EndDragHandler>(p.data.pointerDrag.Get(),
                            [&p](EndDragHandler& h) { h.OnEndDrag(p.data); });
  }
  // Reset only after the callbacks, which therefore still see the drag and press state of the
  // gesture that is ending.
  p.down = false;
  p.data.dragging = false;
  p.data.eligibleForClick = false;
  p.data.pointerPress.Reset();
  p.data.pointerDrag.Reset();
  p.clickTarget.Reset();
}

}  // namespace engine
