#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/gl/GpuMesh.h"

namespace engine {
class Mesh;
class Texture;
}  // namespace engine

namespace engine::gl {

// GL copies of mesh and texture assets, made on first use and kept while the asset lives.
// An asset edited after upload is noticed by its sizes, the address of its arrays and a sample
// of its values, and uploaded again. Needs a current GL context.
class GpuResources {
 public:
  GpuResources() = default;
  ~GpuResources();
  GpuResources(const GpuResources&) = delete;
  GpuResources& operator=(const GpuResources&) = delete;

  // Null for a mesh without triangles or whose arrays disagree (logged once per mesh).
  const GpuMesh* MeshFor(const std::shared_ptr<Mesh>& mesh);
  // A GL texture name; 0 when the texture has no pixels and no readable file (logged once).
  unsigned TextureFor(const std::shared_ptr<Texture>& texture);
  // Starts a frame: assets are checked for edits once a frame, and copies of assets that
  // died are freed now and then.
  void BeginFrame();

  std::size_t meshCount() const { return meshes_.size(); }

 private:
  struct MeshEntry {
    std::weak_ptr<Mesh> asset;
    std::unique_ptr<GpuMesh> gpu;
    std::uint64_t signature = 0;
    std::int64_t checkedFrame = -1;
  };
  struct TextureEntry {
    std::weak_ptr<Texture> asset;
    unsigned name = 0;
    std::uint64_t signature = 0;
    std::int64_t checkedFrame = -1;
  };
  unsigned Upload(const Texture& texture);

  std::unordered_map<const Mesh*, MeshEntry> meshes_;
  std::unordered_map<const Texture*, TextureEntry> textures_;
  std::unordered_set<std::string> reported_;  // assets already logged as unusable
  int collectCountdown_ = 0;
  std::int64_t frame_ = 0;
};

}  // namespace engine::gl
