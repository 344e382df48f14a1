#include "engine/gl/DesktopModule.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "engine/core/DebugPanels.h"
#include "engine/core/DisplaySettings.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/gl/DebugOverlay.h"
#include "engine/gl/GraphicsDevice.h"
#include "engine/gl/PngFile.h"
#include "engine/gl/RenderTarget.h"
#include "engine/gl/SceneRenderer.h"
#include "engine/gl/SceneUpscaler.h"
#include "engine/gl/SdlInputBackend.h"
#include "engine/gl/UiRenderer.h"
#include "engine/input/InputModule.h"
#include "engine/input/ScriptedInputBackend.h"

namespace engine::gl {

// Constructor and destructor are defined here because the header only forward-declares the types
// held by unique_ptr, and destroying those needs the complete types.
DesktopModule::DesktopModule() = default;

DesktopModule::~DesktopModule() {
  Close();
}

namespace {

// A variable that is set but empty counts as not set.
bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool DesktopModule::Open(const WindowOptions& options, std::string& error) {
  Close();
  // SDL would fall back to its offscreen driver and "show" a window nobody can see, or print
  // its own complaints while probing; without any display, say so once and stop here.
  const bool driverAsked = !options.videoDriver.empty() || EnvSet("SDL_VIDEODRIVER");
  if (!driverAsked && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) {
    error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
  window_ = Window::Open(options, error);
  if (!window_) return false;
  const std::string driver =
      SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  if (!driverAsked && !options.hidden && (driver == "offscreen" || driver == "dummy")) {
    error = "no display (SDL found only its \"" + driver + "\" video driver)";
    Close();
    return false;
  }
  ReadGraphicsDevice();  // before any scene picks a quality level from it
  scene_ = std::make_unique<SceneRenderer>();
  ui_ = std::make_unique<UiRenderer>();
  upscaler_ = std::make_unique<SceneUpscaler>();
  if (!scene_->Initialize(error) || !ui_->Initialize(error) || !upscaler_->Initialize(error)) {
    Close();
    return false;
  }
  target_ = RenderTarget::Create(window_->drawableWidth(), window_->drawableHeight());
  if (!target_) {
    error = "The frame buffer for the game window could not be made.";
    Close();
    return false;
  }
  overlay_ = std::make_unique<DebugOverlay>();
  std::string overlayError;
  if (!overlay_->Initialize(window_->sdlWindow(), window_->glContext(), overlayError)) {
    Log::Warning(overlayError + " Debug overlays are off.");
  }

  auto input = std::make_unique<SdlInputBackend>();
  input_ = input.get();
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_->sdlWindow(), &w, &h);
  input_->SetWindowSize(w, h, window_->drawableWidth(), window_->drawableHeight());
  input_->AddListener([overlay = overlay_.get()](const SDL_Event& e) { overlay->HandleEvent(e); });
  input_->AddListener([this](const SDL_Event& e) {
    if (e.type != SDL_WINDOWEVENT || !onFocusChanged) return;
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) onFocusChanged(true);
    if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) onFocusChanged(false);
  });
  input_->SetCapture(
      [overlay = overlay_.get()](const SDL_Event& e) { return overlay->Captures(e); });
  if (!options.hidden) input_->EnablePads();  // screenshot and test windows leave pads alone
  hidden_ = options.hidden;
  displayRevision_ = DisplaySettings::revision();
  Engine::Current().Module<InputModule>().SetBackend(std::move(input));
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) {
    Platform::screen().refreshRate = mode.refresh_rate;
  }
  return true;
}

bool DesktopModule::quitRequested() const {
  if (input_ == nullptr || !Engine::HasCurrent()) return false;
  // A test may have plugged its own backend in over the window's.
  const InputModule* module = Engine::Current().FindModule<InputModule>();
  return module != nullptr && &module->backend() == input_ && input_->quitRequested();
}

bool DesktopModule::vsyncActive() const {
  // A swap interval of -1, adaptive sync, counts as active too.
  return window_ != nullptr && SDL_GL_GetSwapInterval() != 0;
}

void DesktopModule::HandleHotKeys() {
  const InputModule& input = Engine::Current().Module<InputModule>();
  if (input.GetKeyDown(KeyCode::kF11)) window_->SetFullscreen(!window_->fullscreen());
  if (overlay_ && overlay_->initialized()) {
    if (input.GetKeyDown(KeyCode::kF2)) overlay_->frameTimesOpen() = !overlay_->frameTimesOpen();
    // The scenes' panels keep the open flag, so a scene (or a test run) can open them too.
    DebugPanels* scenePanels = Engine::Current().FindModule<DebugPanels>();
    // Two flags describe one state, and panelsSynced_ tells which of them moved. If the overlay's
    // is false while the synced value is true, the window was closed by hand and the scene's flag
    // follows. If they agree, the scene's value is copied, so a scene setting open to true shows
    // the panels.
    if (scenePanels != nullptr) {
      // The window's own close button changed the overlay's flag; else the scene's is newer.
      if (overlay_->panelsOpen() != panelsSynced_) {
        scenePanels->open = overlay_->panelsOpen();
      } else {
        overlay_->panelsOpen() = scenePanels->open;
      }
    }
    // Runs after the two flags agree, so the key flips the current state, and before panelsSynced_
    // is stored, so the change is not mistaken for the close button next frame.
    if (input.GetKeyDown(KeyCode::kF3)) {
      overlay_->panelsOpen() = !overlay_->panelsOpen();
      if (scenePanels != nullptr) scenePanels->open = overlay_->panelsOpen();
    }
    panelsSynced_ = overlay_->panelsOpen();
    // Timing every hook costs; it runs only while someone looks at the figures.
    Engine& engine = Engine::Current();
    if (overlay_->frameTimesOpen() != timingWasOn_) {
      engine.SetComponentTiming(overlay_->frameTimesOpen());
      timingWasOn_ = overlay_->frameTimesOpen();
    }
  }
}

void DesktopModule::OnRender() {
  if (!window_) return;
  // The options changed the window: a hidden (screenshot) window keeps the size it was given.
  if (DisplaySettings::revision() != displayRevision_) {
    displayRevision_ = DisplaySettings::revision();
    if (!hidden_) window_->Apply(DisplaySettings::Current());
  }
  HandleHotKeys();
  const FrameProfile& profile = Engine::Current().lastFrameProfile();
  if (overlay_) overlay_->Record(profile);
  if (!renderEnabled_) return;

  const int w = window_->drawableWidth();
  const int h = window_->drawableHeight();
  if (w <= 0 || h <= 0) return;  // minimised
  if (target_->width() != w || target_->height() != h) target_->Resize(w, h);
  // The UI lays out for the screen it is drawn on.
  Platform::screen().width = w;
  Platform::screen().height = h;

  DrawScene(w, h);
  ui_->Render(target_->framebuffer(), w, h);
  target_->BlitToWindow(w, h);
  if (overlay_) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    const SceneRenderer::RenderStats& stats = scene_->stats();
    overlay_->Render(profile, RenderFigures{stats.drawCalls, stats.triangles, stats.cpuMilliseconds,
                                            ui_->stats().drawCalls});
  }
  window_->SwapBuffers();
  drawn_ = true;
  ++framesRendered_;
}

float DesktopModule::SceneScale() {
  if (!Platform::dynamicResolution()) {
    scaleController_.Reset();
    const float fixed = Platform::fixedSceneScale();
    return std::isfinite(fixed)
               ? std::clamp(fixed, SceneScaleController::kMinScale, SceneScaleController::kMaxScale)
               : 1.0F;
  }
  // The last whole frame's work (its steps, this drawing and the swap), against the
  // display's frame time; a headless screenshot run draws one frame and stays at full size.
  const int refresh = Platform::screen().refreshRate > 0 ? Platform::screen().refreshRate : 60;
  if (framesRendered_ > 0) {
    scaleController_.Update(Engine::Current().lastFrameProfile().totalMilliseconds / 1000.0,
                            1.0 / refresh);
  }
  return scaleController_.scale();
}

void DesktopModule::DrawScene(int w, int h) {
  const float scale = SceneScale();
  Platform::sceneScale() = scale;
  const int sw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * scale)));
  const int sh = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * scale)));
  if (sw >= w && sh >= h) {
    sceneTarget_.reset();
    scene_->Render(target_->framebuffer(), w, h);
    return;
  }
  if (!sceneTarget_) {
    sceneTarget_ = RenderTarget::Create(sw, sh);
  } else if (sceneTarget_->width() != sw || sceneTarget_->height() != sh) {
    sceneTarget_->Resize(sw, sh);
  }
  if (!sceneTarget_) {
    scene_->Render(target_->framebuffer(), w, h);
    return;
  }
  scene_->Render(sceneTarget_->framebuffer(), sw, sh);
  upscaler_->Draw(sceneTarget_->colorTexture(), sw, sh, target_->framebuffer(), w, h);
}

std::vector<std::uint8_t> DesktopModule::ReadPixels(int& width, int& height) const {
  width = 0;
  height = 0;
  // Until a frame is drawn the target's contents mean nothing, so the result is empty and both
  // sizes stay 0.
  if (!target_ || !drawn_) return {};
  width = target_->width();
  height = target_->height();
  return target_->ReadPixels();
}

bool DesktopModule::SaveScreenshot(const std::string& path, std::string& error) const {
  int w = 0;
  int h = 0;
  const std::vector<std::uint8_t> pixels = ReadPixels(w, h);
  if (pixels.empty()) {
    error = "No frame was drawn, so there is no screenshot for \"" + path + "\".";
    return false;
  }
  return SavePng(path, w, h, pixels, error);
}

void DesktopModule::OnShutdown() {
  // Close empties window_, so a second shutdown logs nothing.
  if (window_) {
    Log::Info("Window closed after " + std::to_string(framesRendered_) +
              (framesRendered_ == 1 ? " frame" : " frames"));
  }
  Close();
}

void DesktopModule::Close() {
  // GL objects go before the context that holds them.
  overlay_.reset();
  sceneTarget_.reset();
  upscaler_.reset();
  target_.reset();
  ui_.reset();
  scene_.reset();
  window_.reset();
  if (input_ != nullptr && Engine::HasCurrent()) {
    // The SDL backend would poll a video subsystem that is gone, and its listener points at
    // the overlay just freed.
    if (InputModule* module = Engine::Current().FindModule<InputModule>()) {
      if (&module->backend() == input_) {
        module->SetBackend(std::make_unique<ScriptedInputBackend>());
      }
    }
  }
  input_ = nullptr;
}

}  // namespace engine::gl
