#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

// Shows how far a translation run has come: a filled image and a percentage label.
class ProgressBarController : public engine::Component {
 public:
  engine::Ref<engine::Image> progressbar;   // fill 0 to 1
  engine::Ref<engine::Text> progressValue;  // "33.333336%"

  // Fill value ÷ total and the label value ÷ total × 100 followed by "%".
  void ValueChange(float value, float total);
  // Fill 1 and the label "100%".
  void ProgressComplete();
};

}  // namespace game
