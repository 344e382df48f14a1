#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class GameObject;
class Light;
}  // namespace engine

namespace content {

// The city's street lamps at night. Every head glows (one glowing mesh a block, shown while
// the night lights are on); real light comes from a small pool of point lights moved each
// frame onto the lamps nearest the main camera, not behind it, so thousands of lamps cost
// what the renderer's light budget takes and no more.
class StreetLamps : public engine::Component {
 public:
  std::vector<engine::Vector3> lamps;                  // where each lamp's light hangs, world m
  std::vector<engine::Ref<engine::GameObject>> glows;  // the heads' glow, one object a block
  std::vector<engine::Ref<engine::Light>> pool;        // the lights the lamps share

  bool on() const { return on_; }
  void SetOn(bool lit);
  // The pool's lights onto the lamps nearest `eye`, skipping those more than a light's range
  // behind it along `forward`.
  void Place(engine::Vector3 eye, engine::Vector3 forward);

  // Indexes of at most `count` of `lamps` nearest `eye`, nearest first, none farther than
  // `behind` m behind it along `forward`.
  static std::vector<std::size_t> Nearest(const std::vector<engine::Vector3>& lamps,
                                          engine::Vector3 eye, engine::Vector3 forward,
                                          float behind, std::size_t count);

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  bool on_ = false;
  std::vector<std::pair<float, std::size_t>> scratch_;
};

}  // namespace content
