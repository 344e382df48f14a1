#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

enum class FontStyle { kNormal, kBold, kItalic, kBoldAndItalic };

// A label. The text is UTF-8 and drawn in the graphic's colour; the renderer lays the glyphs
// out inside the rectangle with the font, size and alignment given here.
class Text : public Graphic {
 public:
  std::string& text() { return text_; }
  const std::string& text() const { return text_; }
  std::string& font() { return font_; }
  int& fontSize() { return fontSize_; }  // pixels of the reference resolution
  FontStyle& fontStyle() { return fontStyle_; }
  TextAnchor& alignment() { return alignment_; }
  float& lineSpacing() { return lineSpacing_; }  // multiple of the font's line height

  // Code points, not bytes.
  int characterCount() const;

 protected:
  // Glyph quads need the font, so the renderer builds them; the model has none.
  void OnPopulateMesh(UiMesh& mesh) override;

 private:
  std::string text_;
  std::string font_ = "DejaVuSans";
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::kNormal;
  TextAnchor alignment_ = TextAnchor::kUpperLeft;
  float lineSpacing_ = 1.0F;
};

}  // namespace engine
