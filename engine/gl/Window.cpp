#include "engine/gl/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <string_view>

// The GL driver keeps a few one-off allocations until the process ends, and SDL unloads it when
// the video subsystem quits, so the leak check would see them with no module to name. Builds
// with the address sanitizer keep the driver libraries loaded (below) and let these through.
extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
  // SDL's desktop session bus connection (X11 and Wayland runs) is kept for the process too.
  return "leak:/dri/\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libgallium\nleak:libLLVM\n"
         "leak:libdbus-1\n";
}
#endif

namespace engine::gl {

namespace {

#if defined(__SANITIZE_ADDRESS__)
void KeepDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        const std::string_view path = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (path.find("/dri/") != std::string_view::npos ||
            path.find("mesa") != std::string_view::npos) {
          // Promotes the loaded library to never-unloaded; the handle is deliberately kept.
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        return 0;
      },
      nullptr);
}
#else
void KeepDriverLoaded() {}
#endif

// SDL picks the video driver when the subsystem starts, so the option is applied as an
// overriding hint just for that call; afterwards SDL_VIDEODRIVER from the environment counts again.
bool StartVideo(const std::string& driver, std::string& error) {
  if (!driver.empty()) {
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
  }
  const int result = SDL_InitSubSystem(SDL_INIT_VIDEO);
  if (!driver.empty()) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (result != 0) {
    error = std::string("No display for the game window (video driver \"") +
            (driver.empty() ? "default" : driver) + "\"): " + SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
  if (!StartVideo(options.videoDriver, error)) return nullptr;

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;

  std::unique_ptr<Window> window(new Window());
  window->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
  if (window->window_ == nullptr) {
    error = std::string("The game window could not be created: ") + SDL_GetError();
    return nullptr;  // the destructor quits the video subsystem
  }
  window->context_ = SDL_GL_CreateContext(window->window_);
  if (window->context_ == nullptr) {
    error = std::string("No OpenGL 3.3 core context for the game window: ") + SDL_GetError();
    return nullptr;
  }
  if (SDL_GL_MakeCurrent(window->window_, window->context_) != 0) {
    error = std::string("The OpenGL context could not be made current: ") + SDL_GetError();
    return nullptr;
  }
  if (epoxy_gl_version() < 33) {
    error = "The OpenGL context is older than 3.3 (version " + std::to_string(epoxy_gl_version()) +
            ").";
    return nullptr;
  }
  KeepDriverLoaded();
  // Vsync is a wish: drivers without it (offscreen) simply run uncapped.
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  Log::Info(std::string("OpenGL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
            " on " + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return window;
}

Window::~Window() {
  if (context_ != nullptr) SDL_GL_DeleteContext(context_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::drawableWidth() const {
  int w = 0;
  int h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::drawableHeight() const {
  int w = 0;
  int h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

bool Window::HasCurrentContext() {
  return SDL_GL_GetCurrentContext() != nullptr;
}

void Window::SwapBuffers() {
  SDL_GL_SwapWindow(window_);
}

void Window::SetFullscreen(bool on) {
  if (on == fullscreen_) return;
  // Desktop fullscreen keeps the display mode, so toggling is instant and never resizes the
  // monitor.
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("Fullscreen could not be switched: ") + SDL_GetError());
    return;
  }
  fullscreen_ = on;
}

void Window::Apply(const DisplaySettings& settings) {
  const int width = std::max(settings.width, 320);
  const int height = std::max(settings.height, 240);
  const auto warn = [](const char* what) {
    Log::Warning(std::string(what) + " could not be set: " + SDL_GetError());
  };
  switch (settings.mode) {
    case WindowMode::kWindowed: {
      if (SDL_SetWindowFullscreen(window_, 0) != 0) warn("The window mode");
      SDL_SetWindowBordered(window_, SDL_TRUE);
      // A size larger than the desktop would put the window's edges off screen.
      SDL_Rect usable{};
      const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
      const bool bounded = SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0;
      SDL_SetWindowSize(window_, bounded ? std::min(width, usable.w) : width,
                        bounded ? std::min(height, usable.h) : height);
      SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
      fullscreen_ = false;
      break;
    }
    case WindowMode::kBorderless:
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        warn("Borderless fullscreen");
      } else {
        fullscreen_ = true;
      }
      break;
    case WindowMode::kFullscreen: {
      SDL_DisplayMode wanted{};
      wanted.w = width;
      wanted.h = height;
      SDL_DisplayMode closest{};
      const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
      if (SDL_GetClosestDisplayMode(display, &wanted, &closest) != nullptr) {
        if (SDL_SetWindowDisplayMode(window_, &closest) != 0) warn("The display mode");
      }
      if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0) {
        warn("Fullscreen");
      } else {
        fullscreen_ = true;
      }
      break;
    }
  }
  if (SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0) != 0 && settings.vsync) warn("Vsync");
}

}  // namespace engine::gl
