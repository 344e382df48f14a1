/*
 * Each frame while focused, typed bytes and Backspace are applied to a copy of the text, which
 * goes through SetText like text set from code, so the limit, the display and the change event are
 * handled in one place. A click, selection or direct call starts the focus. Return, Escape,
 * deselection or disabling ends it.
 */
#include "engine/ui/InputField.h"

#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Utf8.h"

namespace engine {

void InputField::SetText(std::string text, bool notify) {
  if (characterLimit_ > 0 && Utf8Length(text) > characterLimit_) {
    text = std::string(Utf8Prefix(text, characterLimit_));
  }
  // Compared after the cut: with a limit of 3, typing "d" after "abc" gives "abc" again and raises
  // nothing.
  if (text == text_) return;
  text_ = std::move(text);
  ShowText();
  if (notify) onValueChanged_.Invoke(text_);
}

void InputField::ActivateInputField() {
  if (!IsInteractable() || !isActiveAndEnabled()) return;
  focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a further call, such as OnDeselect following Return, does not
  // raise onEndEdit twice.
  focused_ = false;
  onEndEdit_.Invoke(text_);
}

void InputField::OnPointerClick(const PointerEventData& /*eventData*/) {
  ActivateInputField();
}

void InputField::OnSelect() {
  Selectable::OnSelect();
  ActivateInputField();
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  DeactivateInputField();
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  ShowText();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  DeactivateInputField();
}

void InputField::Update() {
  if (!focused_) return;
  std::string edited = text_;
  for (const char c : Input::inputString()) {
    // Drops control codes such as Return and Backspace; bytes from 0x80 up pass, keeping
    // multi-byte UTF-8 characters whole.
    if (static_cast<unsigned char>(c) >= 0x20U) edited.push_back(c);
  }
  if (Input::GetKeyDown(KeyCode::kBackspace)) Utf8PopBack(edited);
  SetText(std::move(edited));
  if (Input::GetKeyDown(KeyCode::kReturn) || Input::GetKeyDown(KeyCode::kEscape)) {
    DeactivateInputField();
    EventSystem& events = Engine::Current().Module<EventSystem>();
    if (events.currentSelected() == &gameObject()) events.SetSelected(nullptr);
  }
}

void InputField::ShowText() {
  if (Text* t = textComponent_.Get()) t->text() = text_;
  if (Graphic* p = hint_.Get()) p->SetEnabled(text_.empty());
}

}  // namespace engine
