/*
 * Caches GL copies of meshes and textures, keyed by the asset's address. A lookup first confirms
 * through the weak pointer that the entry still belongs to the same asset, then compares a content
 * signature at most once per frame, and uploads again only when that differs. Failed uploads are
 * cached too, as a null mesh or texture name 0, so they are not retried on every lookup.
 * BeginFrame advances the frame number those checks depend on and now and then sweeps out entries
 * whose asset has died.
 */
#include "engine/gl/GpuResources.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <cstring>
#include <exception>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/gl/Window.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine::gl {

namespace {

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  // Earlier values shift into the result, so order matters, and the added constant makes even a
  // zero value change h.
  h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
  return h;
}

std::uint64_t Bits(float f) {
  std::uint32_t u = 0;
  // Copies the bit pattern rather than converting the value, so the smallest change to a float
  // counts.
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Sizes, array addresses and up to 64 evenly spread vertices: cheap enough to check every
// frame, and any resize, reassignment or deformation of a mesh changes it.
std::uint64_t Signature(const Mesh& mesh) {
  std::uint64_t h = Mix(0, static_cast<std::uint64_t>(mesh.vertexCount()));
  h = Mix(h, mesh.edits());
  h = Mix(h, reinterpret_cast<std::uintptr_t>(mesh.vertices().data()));
  h = Mix(h, reinterpret_cast<std::uintptr_t>(mesh.normals().data()));
  h = Mix(h, mesh.colors().size());
  h = Mix(h, mesh.uv().size());
  for (int s = 0; s < mesh.subMeshCount(); ++s) {
    const auto& tris = mesh.GetTriangles(s);
    h = Mix(h, tris.size());
    h = Mix(h, reinterpret_cast<std::uintptr_t>(tris.data()));
  }
  const std::size_t n = mesh.vertices().size();
  // For 6400 vertices the step is 100, which samples 64 of them; 64 or fewer are all read.
  const std::size_t step = n > 64 ? n / 64 : 1;
  for (std::size_t i = 0; i < n; i += step) {
    const Vector3 p = mesh.vertices()[i];
    h = Mix(h, Bits(p.x) ^ (Bits(p.y) << 21) ^ (Bits(p.z) << 42));
  }
  return h;
}

std::uint64_t Signature(const Texture& texture) {
  std::uint64_t h = Mix(0, reinterpret_cast<std::uintptr_t>(texture.pixels().data()));
  h = Mix(h, texture.pixels().size());
  // The width tells apart shapes with the same byte count: 4 x 2 and 2 x 4 both hold 32 bytes.
  h = Mix(h, static_cast<std::uint64_t>(texture.width()));
  const auto& px = texture.pixels();
  const std::size_t step = px.size() > 256 ? px.size() / 256 : 1;
  for (std::size_t i = 0; i < px.size(); i += step)
    h = Mix(h, px[i]);
  return h;
}

// GL's rows start at the bottom (uv 0,0 is the bottom-left), the engine's at the top.
std::vector<std::uint8_t> FlipRows(const std::uint8_t* rgba, int width, int height) {
  const auto row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> out(row * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    // With height 3, row 0 goes to row 2, row 1 stays and row 2 goes to row 0.
    std::memcpy(out.data() + static_cast<std::size_t>(height - 1 - y) * row,
                rgba + static_cast<std::size_t>(y) * row, row);
  }
  return out;
}

}  // namespace

GpuResources::~GpuResources() {
  // Only textures need deleting by hand. The meshes_ entries are destroyed after this body, and
  // each GpuMesh makes the same context check itself.
  if (!Window::HasCurrentContext()) return;  // the textures went with the context
  for (auto& [key, entry] : textures_)
    glDeleteTextures(1, &entry.name);
}

// The returned pointer is owned by the cache: it dangles once the mesh is uploaded again or its
// entry is swept, so fetch it anew each frame rather than keeping it.
const GpuMesh* GpuResources::MeshFor(const std::shared_ptr<Mesh>& mesh) {
  if (!mesh) return nullptr;
  auto found = meshes_.find(mesh.get());
  // A different asset at a freed asset's address is a new mesh.
  if (found != meshes_.end() && found->second.asset.lock() != mesh) {
    meshes_.erase(found);
    found = meshes_.end();
  }
  // An edit made after this frame's first lookup is picked up only after the next BeginFrame.
  if (found != meshes_.end() && found->second.checkedFrame == frame_) {
    return found->second.gpu.get();
  }
  const std::uint64_t signature = Signature(*mesh);
  if (found != meshes_.end() && found->second.signature == signature) {
    found->second.checkedFrame = frame_;
    return found->second.gpu.get();
  }

  MeshEntry entry;
  entry.asset = mesh;
  entry.signature = signature;
  entry.checkedFrame = frame_;
  try {
    // Validation comes before any GL object is made. If it throws, gpu stays null, and the entry
    // is still stored below, so the mesh is not validated again until its signature changes.
    mesh->Validate();
    if (!mesh->triangles().empty()) entry.gpu = std::make_unique<GpuMesh>(*mesh);
  } catch (const std::exception& e) {
    // insert reports true only the first time, which keeps a broken mesh from logging again on
    // later attempts.
    if (reported_.insert("mesh:" + mesh->name).second) {
      Log::Error("Mesh \"" + mesh->name + "\" is not drawn: " + e.what());
    }
  }
  // Read before the move empties entry; the GpuMesh itself does not change address. The assignment
  // below destroys any older copy.
  const GpuMesh* result = entry.gpu.get();
  meshes_[mesh.get()] = std::move(entry);
  return result;
}

unsigned GpuResources::Upload(const Texture& texture) {
  std::vector<std::uint8_t> pixels;
  int width = texture.width();
  int height = texture.height();
  if (texture.hasPixels()) {
    pixels = FlipRows(texture.pixels().data(), width, height);
  } else {
    // File textures are read by asset name from the content folders.
    const auto path = Resources::Find(texture.name);
    int channels = 0;
    // The final 4 makes stb_image return four channels whatever the file holds, as FlipRows
    // expects. Width and height are overwritten with the file's own size.
    stbi_uc* data =
        path ? stbi_load(path->string().c_str(), &width, &height, &channels, 4) : nullptr;
    if (data == nullptr) {
      if (reported_.insert("texture:" + texture.name).second) {
        Log::Error("Texture \"" + texture.name + "\" is not drawn: " +
                   (path ? std::string(stbi_failure_reason()) : std::string("no such asset")));
      }
      return 0;
    }
    pixels = FlipRows(data, width, height);
    stbi_image_free(data);
  }
  // Checked before glGenTextures, so giving up here leaves no GL name behind.
  if (width < 1 || height < 1 || texture.dimension() != TextureDimension::kTexture2D) return 0;
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels.data());
  // The minifying filter below reads mipmaps; without the full chain the texture would be
  // incomplete.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
  return name;
}

unsigned GpuResources::TextureFor(const std::shared_ptr<Texture>& texture) {
  if (!texture) return 0;
  auto found = textures_.find(texture.get());
  if (found != textures_.end() && found->second.asset.lock() != texture) {
    // The name may be 0 from a failed upload, which glDeleteTextures ignores.
    glDeleteTextures(1, &found->second.name);
    textures_.erase(found);
    found = textures_.end();
  }
  if (found != textures_.end() && found->second.checkedFrame == frame_) return found->second.name;
  const std::uint64_t signature = Signature(*texture);
  if (found != textures_.end() && found->second.signature == signature) {
    found->second.checkedFrame = frame_;
    return found->second.name;
  }
  if (found != textures_.end()) glDeleteTextures(1, &found->second.name);
  TextureEntry entry;
  entry.asset = texture;
  entry.signature = signature;
  entry.checkedFrame = frame_;
  entry.name = Upload(*texture);
  const unsigned result = entry.name;
  // A plain copy is enough because TextureEntry does not own its GL name. For the same reason,
  // whatever drops or replaces an entry must delete the name first, as above.
  textures_[texture.get()] = entry;
  return result;
}

void GpuResources::BeginFrame() {
  ++frame_;
  // Assets die rarely; a sweep every couple of seconds is plenty.
  if (--collectCountdown_ > 0) return;
  collectCountdown_ = 120;
  // Erasing a mesh entry frees its buffers through ~GpuMesh, while textures need the explicit loop
  // below.
  std::erase_if(meshes_, [](const auto& kv) { return kv.second.asset.expired(); });
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.asset.expired()) {
      glDeleteTextures(1, &it->second.name);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::gl
