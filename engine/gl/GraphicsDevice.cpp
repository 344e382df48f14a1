/*
 * Collects the renderer name, version and graphics memory of the current GL context, passes them
 * to Platform and logs the outcome. Memory is tried from the most direct source on: NVIDIA's
 * extension, then AMD's, then Mesa's GLX query, and the first positive answer wins.
 */
#include "engine/gl/GraphicsDevice.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <array>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Platform.h"

namespace engine::gl {

namespace {

constexpr GLenum kNvxDedicatedMemory = 0x9047;    // GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, KB
constexpr GLenum kAtiTextureFreeMemory = 0x87FC;  // GL_TEXTURE_FREE_MEMORY_ATI, KB

std::string GlString(GLenum name) {
  // glGetString returns null on failure, which std::string must not be built from.
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text != nullptr ? std::string(text) : std::string();
}

// MB of graphics memory the driver reports, or -1.
int ReportedMemoryMb() {
  if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
    GLint kb = 0;
    glGetIntegerv(kNvxDedicatedMemory, &kb);
    if (glGetError() == GL_NO_ERROR && kb > 0) return kb / 1024;
  }
  if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
    // This query writes four integers, so the array needs all four slots although only the first
    // is used. 8388608 KB becomes 8192 MB.
    std::array<GLint, 4> kb{};
    glGetIntegerv(kAtiTextureFreeMemory, kb.data());
    if (glGetError() == GL_NO_ERROR && kb[0] > 0) return kb[0] / 1024;
  }
  // Mesa's renderer query exists only on GLX; an EGL context (the offscreen driver) has none.
  const char* driver = SDL_GetCurrentVideoDriver();
  // The driver name is checked first, so no GLX call is made unless SDL runs on X11.
  if (driver != nullptr && std::strcmp(driver, "x11") == 0 && glXGetCurrentContext() != nullptr) {
    Display* display = glXGetCurrentDisplay();
    if (display != nullptr &&
        epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_query_renderer")) {
      unsigned int mb = 0;
      if (glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_VIDEO_MEMORY_MESA, &mb) && mb > 0)
        return static_cast<int>(mb);
    }
  }
  return -1;
}

}  // namespace

void ReadGraphicsDevice() {
  // Drains errors left by earlier calls; otherwise ReportedMemoryMb would take an old error for a
  // failure of its own query.
  while (glGetError() != GL_NO_ERROR) {
  }
  const std::string renderer = GlString(GL_RENDERER);
  const std::string version = GlString(GL_VERSION);
  const int memory = ReportedMemoryMb();
  Platform::SetGraphicsDevice(renderer, version, memory);
  // Read after SetGraphicsDevice, so the log shows the values Platform holds, not the raw -1 of a
  // failed query.
  const SystemInfo& info = Platform::systemInfo();
  Log::Info("Graphics: " + renderer + ", OpenGL " + version + "; " +
            std::to_string(info.graphicsMemorySize) + " MB" +
            (info.graphicsSoftware ? " (software rasteriser, estimated)"
             : memory < 0          ? " (not reported)"
                                   : "") +
            ", shader level " + std::to_string(info.graphicsShaderLevel));
}

}  // namespace engine::gl
