#pragma once

namespace engine {

class Object;

// A subsystem that joins the frame loop (tweens, physics, input, audio, rendering). Modules are
// created on first use through Engine::Module<T>() and called in creation order.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  // Start of the frame, after the main-thread queue (input sampling).
  virtual void OnFrameStart() {}
  // Once per fixed step, after every FixedUpdate (physics step, collision callbacks).
  virtual void OnFixedStep(float /*fixedDeltaTime*/) {}
  // After Update, delayed calls and routines (tweens).
  virtual void OnUpdate() {}
  // After every LateUpdate.
  virtual void OnLateUpdate() {}
  // Render phase; only the desktop renderer draws.
  virtual void OnRender() {}
  // End of the frame, after deferred destroys and scene changes.
  virtual void OnFrameEnd() {}
  // A game object or component is about to be freed; drop anything tied to it.
  virtual void OnObjectDestroyed(Object& /*object*/) {}
  // Engine shutdown, in reverse creation order, after all scenes are gone.
  virtual void OnShutdown() {}
};

}  // namespace engine
