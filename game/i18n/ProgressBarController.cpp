#include "game/i18n/ProgressBarController.h"

#include <array>
#include <charconv>
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

namespace {

// A float's shortest round-trip text, the form the engine writes floats in.
std::string FloatText(float value) {
  std::array<char, 32> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return {buffer.data(), result.ptr};
}

}  // namespace

void ProgressBarController::ValueChange(float value, float total) {
  // An empty run has nothing to show; 0 keeps the label a number rather than "nan%".
  const float fraction = total > 0.0F ? value / total : 0.0F;
  progressbar->SetFillAmount(fraction);
  progressValue->text() = FloatText(fraction * 100.0F) + "%";
}

void ProgressBarController::ProgressComplete() {
  progressbar->SetFillAmount(1.0F);
  progressValue->text() = "100%";
}

}  // namespace game
