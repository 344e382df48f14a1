#pragma once

#include <memory>
#include <string>

#include "engine/core/DisplaySettings.h"

struct SDL_Window;

namespace engine::gl {

struct WindowOptions {
  std::string title = "Corvantel";
  int width = 1280;  // pixels
  int height = 720;
  bool hidden = false;  // tests and --screenshot runs
  bool resizable = true;
  bool vsync = true;
  std::string videoDriver;  // "" = SDL's choice; "offscreen" = no display needed (Mesa EGL)
};

// The desktop window and its OpenGL 3.3 core context. One window per process at a time: the
// context is made current on the opening thread and every GL call of the renderer runs there.
class Window {
 public:
  // Opens an SDL window with an OpenGL 3.3 core context, loaded through libepoxy, current on
  // this thread. Null plus one clear sentence in `error` when there is no display or context.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window();  // destroys context and window; SDL_Quit of the video subsystem
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int drawableWidth() const;  // pixels of the GL drawable (changes on resize)
  int drawableHeight() const;
  void SwapBuffers();
  // Desktop fullscreen (F11) on or off; the window keeps its mode otherwise.
  void SetFullscreen(bool on);
  // Puts the player's window mode, size and vsync into effect: a framed window of the size,
  // the desktop's size without a frame, or the display switched to the closest mode it has.
  // What SDL refuses is logged and the rest still applied.
  void Apply(const DisplaySettings& settings);
  bool fullscreen() const { return fullscreen_; }
  SDL_Window* sdlWindow() const { return window_; }
  void* glContext() const { return context_; }  // SDL_GLContext
  // True when some GL context is current on this thread (GL calls are safe).
  static bool HasCurrentContext();

 private:
  Window() = default;

  SDL_Window* window_ = nullptr;  // owned; freed in the destructor with the context
  void* context_ = nullptr;
  bool fullscreen_ = false;
};

}  // namespace engine::gl
