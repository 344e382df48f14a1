/*
 * Turns a type_info into a readable name, demangling on the first request and serving later ones
 * from a static cache.
 */
#include "engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace engine {

const std::string& TypeName(const std::type_info& type) {
  // Node-based map: the returned references stay valid as the cache grows.
  static std::unordered_map<std::type_index, std::string> cache;
  const auto found = cache.find(std::type_index(type));
  if (found != cache.end()) return found->second;
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter.
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  // If demangling fails, the raw name is cached instead.
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  return cache.emplace(std::type_index(type), std::move(name)).first->second;
}

}  // namespace engine
