#include "engine/core/Ref.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

void ThrowMissingReference(const char* typeName) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(typeName, nullptr, nullptr, &status), &std::free);
  const std::string name = status == 0 && demangled ? demangled.get() : typeName;
  throw MissingReferenceError("MissingReferenceError: the " + name +
                              " referenced here has been destroyed or was never assigned");
}

}  // namespace engine
