#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/gl/Window.h"
#include "engine/render/SceneScaleController.h"

namespace engine::gl {

class DebugOverlay;
class RenderTarget;
class SceneRenderer;
class SceneUpscaler;
class SdlInputBackend;
class UiRenderer;

// The desktop side of a run: the window, its input, and each frame's drawing. In the render
// phase it draws the scene into a render target the size of the window's drawable, the UI on
// top of it, copies that to the window, draws the debug overlays and swaps. The target keeps
// the last frame, so a screenshot can be taken after a run. F11 toggles fullscreen, F2 the
// frame-time overlay (with component timing on while it is open), F3 the debug panels. A new
// DisplaySettings wish (window mode, size, vsync) is applied at the start of the next render.
// With dynamic resolution (Platform::dynamicResolution) the 3D scene is drawn into a smaller
// target at the scale a SceneScaleController picks from the frame time and stretched over the
// window with an edge-steepening stretch before the UI is drawn at full size.
class DesktopModule final : public EngineModule {
 public:
  DesktopModule();
  ~DesktopModule() override;

  // Opens the window and the renderers and plugs SDL input into the engine. False, with one
  // sentence in `error`, when there is no display or no usable GL context; nothing is left
  // open then and the run goes on headless.
  bool Open(const WindowOptions& options, std::string& error);
  bool isOpen() const { return window_ != nullptr; }

  // Whether the render phase draws (a headless screenshot run draws only its last frame).
  bool& renderEnabled() { return renderEnabled_; }
  // The window was closed (or the system asked the game to quit).
  bool quitRequested() const;
  // Told when the window gains (true) or loses (false) the keyboard focus: the desktop's
  // counterpart of a phone app going to the background and coming back.
  std::function<void(bool focused)> onFocusChanged;
  std::int64_t framesRendered() const { return framesRendered_; }
  // The driver waits for the display's refresh on each swap.
  bool vsyncActive() const;

  Window* window() const { return window_.get(); }
  UiRenderer* ui() const { return ui_.get(); }
  SceneRenderer* scene() const { return scene_.get(); }
  DebugOverlay* overlay() const { return overlay_.get(); }
  SceneUpscaler* upscaler() const { return upscaler_.get(); }

  // The last drawn frame as a PNG with its alpha channel. False and a sentence in `error`
  // when nothing was drawn yet or the file cannot be written.
  bool SaveScreenshot(const std::string& path, std::string& error) const;
  // The last drawn frame, RGBA, top row first (empty before the first frame).
  std::vector<std::uint8_t> ReadPixels(int& width, int& height) const;

  void OnRender() override;
  void OnShutdown() override;

 private:
  void HandleHotKeys();
  void Close();
  float SceneScale();
  void DrawScene(int width, int height);

  std::unique_ptr<Window> window_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<UiRenderer> ui_;
  std::unique_ptr<DebugOverlay> overlay_;
  std::unique_ptr<RenderTarget> target_;
  std::unique_ptr<RenderTarget> sceneTarget_;  // the scene below full size
  std::unique_ptr<SceneUpscaler> upscaler_;
  SceneScaleController scaleController_;
  SdlInputBackend* input_ = nullptr;  // owned by the input module
  bool renderEnabled_ = true;
  bool drawn_ = false;
  bool timingWasOn_ = false;
  bool panelsSynced_ = false;  // the F3 flag as last agreed with the scenes' panels
  std::int64_t framesRendered_ = 0;
  bool hidden_ = false;                // a screenshot or test window: display settings not applied
  std::uint64_t displayRevision_ = 0;  // the DisplaySettings revision last applied
};

}  // namespace engine::gl
