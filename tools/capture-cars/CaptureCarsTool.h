#pragma once

#include <string>
#include <vector>

namespace tools {

// corvantel-capture-cars DIR: photographs every car of the store catalog on its own, offscreen,
// with a transparent background, and writes "<name>.png" into DIR (made when missing).
class CaptureCarsTool {
 public:
  static constexpr int kWidth = 384;  // pixels of each picture
  static constexpr int kHeight = 256;

  // The command line after the program name. 0 when every car was written, 1 when the run
  // failed (no renderer, unreadable catalog, a picture not written), 2 for bad arguments.
  static int Run(const std::vector<std::string>& args);
  static const char* Usage();
};

}  // namespace tools
