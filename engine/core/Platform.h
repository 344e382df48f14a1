#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class ScreenOrientation {
  Portrait,
  PortraitUpsideDown,
  LandscapeLeft,
  LandscapeRight,
  AutoRotation
};

// The display as the game sees it. The desktop window reports its size here.
struct Screen {
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  // Which orientations AutoRotation may turn to.
  bool autorotateToPortrait = false;
  bool autorotateToPortraitUpsideDown = false;
  bool autorotateToLandscapeLeft = true;
  bool autorotateToLandscapeRight = true;
  int width = 1280;      // pixels
  int height = 720;      // pixels
  int refreshRate = 60;  // Hz
};

// What the device offers; memory and cores are read from the OS, graphics values are set by
// the renderer through Platform::SetGraphicsDevice (or by tests).
struct SystemInfo {
  int systemMemorySize = 0;  // MB
  int processorCount = 1;
  int graphicsMemorySize = 1024;      // MB
  int graphicsShaderLevel = 45;       // 45 = shader model 4.5 class hardware
  std::string graphicsDeviceName;     // the driver's renderer string; empty before a renderer
  std::string graphicsDeviceVersion;  // the driver's version string
  bool graphicsSoftware = false;      // a software rasteriser (llvmpipe, softpipe, ...)
};

// Process-wide facts about the device and its storage.
class Platform {
 public:
  // The writable data directory: $CORVANTEL_DATA_DIR, else $XDG_DATA_HOME/corvantel, else
  // $HOME/.local/share/corvantel. Created if missing; when that fails an error is logged once
  // and the path is still returned (callers then keep their state in memory).
  static std::string persistentDataPath();

  // $CORVANTEL_DEVICE_ID exactly as set; else a 32-digit lowercase hex id derived from the
  // machine id with a keyed hash (the raw machine id never leaves this function); else a random
  // id kept in the data directory ("device-id").
  static std::string deviceUniqueIdentifier();

  // Screen, system info and quality are plain values for the main thread.
  static Screen& screen();
  static SystemInfo& systemInfo();

  // Fills the graphics part of systemInfo() from what the renderer's driver says: its renderer
  // and version strings (GL_RENDERER, GL_VERSION) and the graphics memory in MB where the
  // driver reports it (< 0 when it does not). The shader level is the API version
  // (OpenGL 4.5 → 45). A software rasteriser shares the processor and the main memory with the
  // game, so it counts as 256 MB and shader level 20: its speed, not its features, is what the
  // quality levels cost. Unknown memory on real hardware keeps the 1024 MB default.
  static void SetGraphicsDevice(const std::string& renderer, const std::string& version,
                                int memoryMb);

  // The current quality level, an index into qualityLevelNames().
  static int& qualityLevel();
  static std::vector<std::string>& qualityLevelNames();

  // Dynamic resolution: true lets the desktop renderer draw the 3D scene at a scale of
  // 0.5–1.0 that follows the frame time (the UI stays sharp); false draws it at 100 %.
  static bool& dynamicResolution();
  // The scale drawn at while dynamicResolution() is false: 1 (the "100 %" option), or what a
  // run asked for on its command line (clamped to 0.5..1 when drawn).
  static float& fixedSceneScale();
  // The scale the last frame's 3D scene was drawn at (1 without a renderer).
  static float& sceneScale();

  // Opens an http, https or mailto URL with the desktop's handler (xdg-open, spawned directly,
  // no shell). Any other URL is refused: logged, false.
  static bool OpenURL(std::string_view url);

  // Tests: receive the URL instead of spawning anything (an empty function restores spawning).
  static void SetOpenUrlHookForTests(std::function<void(const std::string&)> hook);
  // Tests: where the machine id is read from (default "/etc/machine-id").
  static void SetMachineIdPathForTests(std::string path);
  // Forgets cached paths, ids, screen, system info, quality and hooks.
  static void ResetForTests();
};

}  // namespace engine
