/*
 * Turns a failed Ref dereference into a MissingReferenceError naming the type the Ref was declared
 * with.
 */
#include "engine/core/Ref.h"

#include "engine/core/TypeName.h"

namespace engine {

void ThrowMissingReference(const std::type_info& type) {
  throw MissingReferenceError("MissingReferenceError: the " + TypeName(type) +
                              " referenced here has been destroyed or was never assigned");
}

}  // namespace engine
