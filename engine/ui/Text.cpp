/*
 * Counts characters through Utf8Length and leaves the mesh without glyph quads.
 */
#include "engine/ui/Text.h"

#include "engine/ui/Utf8.h"

namespace engine {

int Text::characterCount() const {
  return Utf8Length(text_);
}

void Text::OnPopulateMesh(UiMesh& mesh) {
  mesh.Clear();
}

}  // namespace engine
