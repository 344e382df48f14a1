/*
 * Hands the arguments after the program name to CaptureCarsTool::Run and returns its exit code.
 */
#include <string>
#include <vector>

#include "tools/capture-cars/CaptureCarsTool.h"

int main(int argc, char** argv) {
  return tools::CaptureCarsTool::Run(std::vector<std::string>(argv + 1, argv + argc));
}
