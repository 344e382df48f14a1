/*
 * Makes a uniquely named directory under the system's temporary directory and removes it with its
 * contents on destruction.
 */
#include "tests/support/TempDir.h"

#include <stdexcept>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace testing_support {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "corvantel-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  // mkdtemp() replaces the six X characters in place, so it needs a writable, null-terminated
  // buffer.
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of a destructor.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
