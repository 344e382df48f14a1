/*
 * Saves the view as a PNG when C is pressed or capture is called. The request starts a routine
 * that waits for the end of the frame, then WriteView checks the name, prepares the folder and
 * passes the full path to a writer function. That writer is shared by all instances and must be
 * set beforehand; without one, a capture only logs an error.
 */
#include "game/ui/TransparencyCaptureToFile.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"

namespace game {

namespace {

TransparencyCaptureToFile::ViewWriter& Writer() {
  // Built on first use, so setting it doesn't depend on the initialisation order of other globals.
  static TransparencyCaptureToFile::ViewWriter writer;
  return writer;
}

bool PlainFileName(const std::string& name) {
  // The explicit length of 3 keeps the null character in the set; without it the string would end
  // after the backslash.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

void TransparencyCaptureToFile::SetViewWriter(ViewWriter writer) {
  Writer() = std::move(writer);
}

void TransparencyCaptureToFile::ResetForTests() {
  Writer() = {};
}

void TransparencyCaptureToFile::capture(const std::string& path) {
  StartRoutine(CaptureAtEndOfFrame(path.empty() ? std::string("capture") : path));
}

// The name is taken by value because the routine outlives the call that started it, and a
// reference could dangle after the wait.
engine::Routine TransparencyCaptureToFile::CaptureAtEndOfFrame(std::string name) {
  co_await engine::EndOfFrame();
  WriteView(name);
}

void TransparencyCaptureToFile::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::kC)) capture();
}

bool TransparencyCaptureToFile::WriteView(const std::string& name) {
  // Checked before the folder is joined on, so a name such as "a/b" can't change the directory.
  if (!PlainFileName(name)) {
    engine::Log::Error("Capture name \"" + name + "\" is not a plain file name; nothing written");
    return false;
  }
  const ViewWriter& writer = Writer();
  if (!writer) {
    engine::Log::Error("No renderer to capture the view; \"" + name + ".png\" not written");
    return false;
  }
  std::filesystem::path file = name + ".png";
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that already exists isn't an error, so repeated captures pass here.
    if (ec) {
      engine::Log::Error("Cannot make the capture folder \"" + folder + "\": " + ec.message());
      return false;
    }
    // A folder of "shots" and the name "capture" give shots/capture.png; with no folder the path
    // stays relative to the working directory.
    file = std::filesystem::path(folder) / file;
  }
  std::string error;
  if (!writer(file.string(), error)) {
    engine::Log::Error("Capture \"" + file.string() + "\" failed: " + error);
    return false;
  }
  engine::Log::Info("Captured \"" + file.string() + "\"");
  return true;
}

}  // namespace game
