/*
 * Hands the arguments after the program name to LangDbTool, whose result becomes the exit code.
 */
#include <string>
#include <vector>

#include "tools/langdb/LangDbTool.h"

int main(int argc, char** argv) {
  return tools::LangDbTool::Run(std::vector<std::string>(argv + 1, argv + argc));
}
