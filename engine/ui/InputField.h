#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

// A one-line text box. Selecting it (a click) focuses it; while focused, typed text is added
// and Backspace removes the last character; Return, Escape or selecting something else ends
// the edit and raises onEndEdit with the text.
class InputField : public Selectable, public PointerClickHandler {
 public:
  const std::string& text() const { return text_; }
  // Cut to the character limit; raises onValueChanged when the text changes and `notify` is set.
  void SetText(std::string text, bool notify = true);
  int& characterLimit() { return characterLimit_; }  // code points, 0 for no limit
  Ref<Text>& textComponent() { return textComponent_; }
  // Shown while the text is empty.
  Ref<Graphic>& hint() { return hint_; }
  Event<const std::string&>& onValueChanged() { return onValueChanged_; }
  Event<const std::string&>& onEndEdit() { return onEndEdit_; }

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  // Ends the edit (raising onEndEdit) if the field was focused.
  void DeactivateInputField();

  void OnPointerClick(const PointerEventData& eventData) override;
  void OnSelect() override;
  void OnDeselect() override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void ShowText();

  std::string text_;
  int characterLimit_ = 0;
  Ref<Text> textComponent_;
  Ref<Graphic> hint_;
  Event<const std::string&> onValueChanged_;
  Event<const std::string&> onEndEdit_;
  bool focused_ = false;
};

}  // namespace engine
