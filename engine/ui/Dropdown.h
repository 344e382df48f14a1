#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace engine {

// A control showing one of a list of options. A click opens the list (a column of option
// buttons on top of its canvas, right under the control, or above it when there is more room
// there), drawn in the control's face colour with its caption's font and colour, the chosen
// option tinted. The list never leaves the canvas: a longer one scrolls, opened with the chosen
// option in view. Choosing one sets the value and closes it, as does selecting anything else.
class Dropdown : public Selectable, public PointerClickHandler {
 public:
  struct OptionData {
    std::string text;
    std::optional<Sprite> image;
  };

  std::vector<OptionData>& options() { return options_; }
  Ref<Text>& captionText() { return captionText_; }
  Ref<Image>& captionImage() { return captionImage_; }
  Event<int>& onValueChanged() { return onValueChanged_; }

  int value() const { return value_; }
  // Clamped to the options; raises onValueChanged when it changes and `notify` is set.
  void SetValue(int value, bool notify = true);
  void AddOptions(const std::vector<std::string>& texts);
  void ClearOptions();
  // Shows the chosen option in the caption.
  void RefreshShownValue();

  bool isExpanded() const { return static_cast<bool>(list_); }
  void Show();
  void Hide();
  // The open list, or nullptr. Its "Content" child holds one row per option.
  GameObject* list() const { return list_.Get(); }

  void OnPointerClick(const PointerEventData& eventData) override;
  void OnDeselect() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<OptionData> options_;
  Ref<Text> captionText_;
  Ref<Image> captionImage_;
  int value_ = 0;
  Event<int> onValueChanged_;
  Ref<GameObject> list_;
};

}  // namespace engine
