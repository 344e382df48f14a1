#pragma once

#include <string>
#include <typeinfo>

namespace engine {

// The readable (demangled) name of a type, cached: profiles and logs ask for it per frame.
// Main thread only.
const std::string& TypeName(const std::type_info& type);

}  // namespace engine
