#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/gl/Matrix4.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

namespace engine::gl {

// Physics moves bodies only at fixed steps (50 per second) while frames come at their own pace,
// so drawing bodies where physics left them makes them judder. This module samples the pose of
// every body in the physics world after each fixed step (it must be created after the physics
// module so its OnFixedStep runs after the physics step) and the renderer draws each body, and
// everything under it, at the blend of the last two samples by Time::fixedInterpolation().
// A body that game code moved since the last step (a reset, a kinematic body driven in Update)
// is drawn where it is.
class RenderInterpolation final : public EngineModule {
 public:
  void OnFixedStep(float fixedDeltaTime) override;
  void OnObjectDestroyed(Object& object) override;

  // Works out this frame's corrections; `fraction` is where the frame lies between the last two
  // fixed steps (0..1).
  void BeginFrame(float fraction);
  // The rigid correction to apply on top of the world matrix of an object at `transform` (the
  // interpolated pose of its nearest body times the inverse of that body's actual pose), or
  // null when it is drawn as it is.
  const Matrix4* CorrectionFor(const Transform& transform) const;

  // For a camera that follows a body without being its child (a chase camera placed in
  // LateUpdate from the body's actual pose): the correction of the moving body nearest the view
  // axis, within `maxDistance` metres and `maxDegrees` of it, else null. Drawing such a camera
  // with its body's correction keeps the two together; without it the body would shake on
  // screen by up to a step's travel.
  const Matrix4* FollowedCorrection(Vector3 eye, Vector3 forward, float maxDistance = 40.0F,
                                    float maxDegrees = 25.0F) const;

  std::size_t bodyCount() const { return bodies_.size(); }

 private:
  struct Body {
    const Rigidbody* body = nullptr;
    Transform* transform = nullptr;
    Vector3 previousPosition;
    Quaternion previousRotation;
    Vector3 currentPosition;
    Quaternion currentRotation;
    bool sampled = false;
    bool corrected = false;  // this frame
    Matrix4 correction;
  };
  void Reindex();

  std::vector<Body> bodies_;  // the physics world's bodies, in its order
  std::unordered_map<const Rigidbody*, std::size_t> byBody_;
  std::unordered_map<const Transform*, std::size_t> byTransform_;
  bool anyCorrection_ = false;
};

}  // namespace engine::gl
