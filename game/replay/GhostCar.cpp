/*
 * Records the player car's poses and replays the best run with a translucent copy of the car. Once
 * a frame LateUpdate feeds the track, decides whether the ghost is to be seen, builds the copy
 * when it is first needed or the car has changed, and places it at the pose for the time since
 * playback began. The copy is a root object with one child per drawn part, and this component
 * destroys it along with itself.
 */
#include "game/replay/GhostCar.h"

#include <memory>
#include <vector>

#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/gameplay/ScoreSystem.h"
#include "kit/CarController.h"

namespace game {

namespace {

// Each slot copied with its alpha scaled, so the ghost goes through the renderer's blended pass
// and the car's own materials stay as they are.
std::vector<std::shared_ptr<engine::Material>> SeeThrough(
    const std::vector<std::shared_ptr<engine::Material>>& slots) {
  std::vector<std::shared_ptr<engine::Material>> out;
  out.reserve(slots.size());
  for (const std::shared_ptr<engine::Material>& slot : slots) {
    // An empty slot stays in the list so that the later materials keep their indices.
    if (!slot) {
      out.push_back(nullptr);
      continue;
    }
    // The shared material is copied, not edited: setting the alpha on the original would fade the
    // real car too.
    auto copy = std::make_shared<engine::Material>(*slot);
    // A material that never set its colour draws white.
    engine::Color color =
        slot->HasProperty(engine::Material::kColor) ? slot->color() : engine::Color{1, 1, 1, 1};
    // An opaque colour ends at 0.35, one already at 0.5 at 0.175.
    color.a *= GhostCar::kAlpha;
    copy->SetColor(color);
    out.push_back(std::move(copy));
  }
  return out;
}

// Depth first, with the node itself ahead of its children, so a mesh on the car's root is
// included.
void CollectParts(engine::Transform& node, std::vector<engine::Transform*>& out) {
  out.push_back(&node);
  for (engine::Transform* child : node.children())
    CollectParts(*child, out);
}

}  // namespace

void GhostCar::SetShown(bool on) {
  // -1 matches no version, as those count up from 0, so LateUpdate resets playStart_ on the next
  // visible frame. Showing a ghost that is already shown doesn't restart it.
  if (on && !shown_) playing_ = -1;  // starts the best run from its beginning
  shown_ = on;
}

engine::Transform* GhostCar::Car() const {
  if (engine::Transform* set = car.Get()) return set;
  ScoreSystem* score = ScoreSystem::instance();
  kit::CarController* controller = score != nullptr ? score->controller.Get() : nullptr;
  return controller != nullptr ? &controller->transform() : nullptr;
}

float GhostCar::CurrentScore() const {
  ScoreSystem* score = ScoreSystem::instance();
  return score != nullptr ? score->score() : 0.0F;
}

void GhostCar::LateUpdate() {
  if (engine::Input::GetKeyDown(engine::KeyCode::kG)) Toggle();
  engine::Transform* from = Car();
  const float now = engine::Time::time();
  // Sampled even while the ghost is hidden, so a best run is there to play when it is switched on.
  if (from != nullptr) track_.Sample(now, from->position(), from->rotation(), CurrentScore());

  const bool show = shown_ && track_.hasBest() && from != nullptr;
  // A different car needs a new copy, since meshes and materials come from the car it was built
  // from.
  if (show && (!body_ || bodyOf_.Get() != from)) MakeBody(*from);
  engine::GameObject* ghost = body_.Get();
  if (ghost == nullptr) return;
  if (!show) {
    if (ghost->activeSelf()) ghost->SetActive(false);
    return;
  }
  // Holds after SetShown and when a better run takes over; in both cases playback restarts at the
  // current time.
  if (playing_ != track_.bestVersion()) {
    playing_ = track_.bestVersion();
    playStart_ = now;
  }
  const GhostPose pose = track_.PoseAt(now - playStart_);
  ghost->transform().SetPositionAndRotation(pose.position, pose.rotation);
  if (!ghost->activeSelf()) ghost->SetActive(true);
}

void GhostCar::MakeBody(engine::Transform& from) {
  if (engine::GameObject* old = body_.Get()) engine::Destroy(*old);
  engine::GameObject& root = engine::GameObject::Create(kObjectName);
  root.layer() = from.gameObject().layer();
  std::vector<engine::Transform*> parts;
  CollectParts(from, parts);
  // Turns a world rotation into one relative to the car, so that moving the root alone carries the
  // pieces along.
  const engine::Quaternion toCar = engine::Quaternion::Inverse(from.rotation());
  const engine::Vector3 carScale = from.lossyScale();
  for (engine::Transform* part : parts) {
    // Parts switched off now are left out for good: the copy is a snapshot and isn't updated when
    // the car's parts change later.
    if (!part->gameObject().activeInHierarchy()) continue;
    std::shared_ptr<engine::Mesh> mesh;
    const engine::Renderer* drawn = nullptr;
    // A skinned mesh is tried first and baked into a mesh of its own, so its present shape is
    // frozen. Plain meshes are shared with the car, not copied.
    if (auto* skinned = part->gameObject().GetComponent<engine::SkinnedMeshRenderer>();
        skinned != nullptr && skinned->IsEnabled() && skinned->sharedMesh()) {
      // The wheels' size keys as they stand now.
      mesh = std::make_shared<engine::Mesh>();
      skinned->BakeMesh(*mesh);
      drawn = skinned;
    } else if (auto* renderer = part->gameObject().GetComponent<engine::MeshRenderer>();
               renderer != nullptr && renderer->IsEnabled()) {
      const auto* filter = part->gameObject().GetComponent<engine::MeshFilter>();
      if (filter == nullptr || !filter->sharedMesh()) continue;
      mesh = filter->sharedMesh();
      drawn = renderer;
    }
    if (drawn == nullptr) continue;
    engine::GameObject& piece =
        engine::GameObject::Create(part->gameObject().name, &root.transform());
    piece.layer() = part->gameObject().layer();
    engine::Transform& t = piece.transform();
    t.SetLocalPosition(from.InverseTransformPoint(part->position()));
    t.SetLocalRotation(toCar * part->rotation());
    const engine::Vector3 s = part->lossyScale();
    // The part's size relative to the car: world scale 3 on a car of scale 2 gives 1.5. An axis of
    // zero keeps the world scale to avoid dividing by zero.
    t.SetLocalScale({carScale.x != 0 ? s.x / carScale.x : s.x,
                     carScale.y != 0 ? s.y / carScale.y : s.y,
                     carScale.z != 0 ? s.z / carScale.z : s.z});
    piece.AddComponent<engine::MeshFilter>().sharedMesh() = mesh;
    auto& look = piece.AddComponent<engine::MeshRenderer>();
    look.SetMaterials(SeeThrough(drawn->sharedMaterials()));
    look.shadowCastingMode = engine::ShadowCastingMode::kOff;
    look.receiveShadows = false;
  }
  // Left inactive because the root has no pose yet; LateUpdate places it first and then activates
  // it.
  root.SetActive(false);
  body_.Reset(&root);
  bodyOf_.Reset(&from);
}

void GhostCar::OnDestroy() {
  // The ghost isn't a child of this object, so it would outlive it.
  if (engine::GameObject* ghost = body_.Get()) engine::Destroy(*ghost);
}

}  // namespace game
