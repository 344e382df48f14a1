#pragma once

#include <memory>
#include <string>

namespace engine::gl {

class ShaderProgram;

// Stretches a scene drawn at a lower resolution over the whole target with a sharpening
// filter: bilinear, then the centre pushed away from its four neighbours and clamped to their
// range, so edges regain some crispness without halos. Alpha is copied as drawn, so a
// transparent background stays transparent. Needs the GL context current.
class SceneUpscaler {
 public:
  SceneUpscaler();
  ~SceneUpscaler();
  SceneUpscaler(const SceneUpscaler&) = delete;
  SceneUpscaler& operator=(const SceneUpscaler&) = delete;

  bool Initialize(std::string& error);
  // Draws `texture` (sourceWidth × sourceHeight) over `framebuffer` (width × height).
  void Draw(unsigned texture, int sourceWidth, int sourceHeight, unsigned framebuffer, int width,
            int height);

 private:
  std::unique_ptr<ShaderProgram> program_;
  unsigned vao_ = 0;
};

}  // namespace engine::gl
