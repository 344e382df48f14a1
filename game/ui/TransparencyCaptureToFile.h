#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace game {

// Saves what the game sees with a transparent background as a PNG file (car pictures for the
// store): `capture` at the end of the frame, or the C key. The pixels come from the renderer's
// transparent capture, which the desktop side installs as the view writer; a headless run has
// none and logs an error instead of writing.
class TransparencyCaptureToFile : public engine::Component {
 public:
  // Writes the current view to `file` as a PNG with alpha; false and a sentence in `error`.
  using ViewWriter = std::function<bool(const std::string& file, std::string& error)>;
  static void SetViewWriter(ViewWriter writer);
  static void ResetForTests();

  // Where the pictures land; empty: the working directory. Created when missing.
  std::string folder;

  // At the end of this frame writes the view to `path` + ".png", or "capture.png" without one.
  void capture(const std::string& path = {});  // NOLINT(readability-identifier-naming)

 protected:
  void Update() override;
  // Writes the view now to `name` + ".png" in `folder`. `name` must be a plain file name (no
  // folders): a catalog name must not send a picture elsewhere on the disk.
  bool WriteView(const std::string& name);

 private:
  engine::Routine CaptureAtEndOfFrame(std::string name);
};

}  // namespace game
