/*
 * Runs RouteTool and exits with its result.
 */
#include <string>
#include <vector>

#include "tools/route/RouteTool.h"

int main(int argc, char** argv) {
  // Starting at argv + 1 drops the program name.
  return tools::RouteTool::Run(std::vector<std::string>(argv + 1, argv + argc));
}
