#include "engine/ui/Dropdown.h"

#include <algorithm>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Objects.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Dropdown::SetValue(int value, bool notify) {
  const int last = static_cast<int>(options_.size()) - 1;
  const int clamped = last < 0 ? 0 : std::clamp(value, 0, last);
  if (clamped == value_) {
    RefreshShownValue();
    return;
  }
  value_ = clamped;
  RefreshShownValue();
  if (notify) onValueChanged_.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts)
    options_.push_back({t, std::nullopt});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options_.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  const bool has = value_ >= 0 && value_ < static_cast<int>(options_.size());
  if (Text* caption = captionText_.Get()) {
    caption->text() = has ? options_[static_cast<std::size_t>(value_)].text : std::string();
  }
  if (Image* image = captionImage_.Get()) {
    image->sprite() = has ? options_[static_cast<std::size_t>(value_)].image : std::nullopt;
  }
}

void Dropdown::Show() {
  if (isExpanded() || !IsInteractable() || !isActiveAndEnabled()) return;
  auto* own = dynamic_cast<RectTransform*>(&transform());
  Canvas* root = nullptr;
  for (Transform* t = &transform(); t != nullptr; t = t->parent()) {
    if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
  }
  if (own == nullptr || root == nullptr) return;

  // On the root canvas as its last child, so the list draws over everything else there.
  const float itemHeight = own->rect().height;
  GameObject& list = GameObject::CreateWith<RectTransform>("Dropdown List", &root->transform());
  auto& listRect = static_cast<RectTransform&>(list.transform());
  const Vector3 bottomLeft = root->transform().InverseTransformPoint(own->worldCorners()[0]);
  listRect.SetPivot({0.0F, 1.0F});
  listRect.SetSize({own->rect().width, itemHeight * static_cast<float>(options_.size())});
  listRect.SetAnchoredPosition({bottomLeft.x, bottomLeft.y});
  list.AddComponent<Image>();

  const Ref<Dropdown> self(this);
  for (std::size_t i = 0; i < options_.size(); ++i) {
    GameObject& item = GameObject::CreateWith<RectTransform>(
        "Item " + std::to_string(i) + ": " + options_[i].text, &list.transform());
    auto& itemRect = static_cast<RectTransform&>(item.transform());
    itemRect.SetAnchors({0.0F, 1.0F}, {1.0F, 1.0F});
    itemRect.SetPivot({0.5F, 1.0F});
    itemRect.SetSizeDelta({0.0F, itemHeight});
    itemRect.SetAnchoredPosition({0.0F, -itemHeight * static_cast<float>(i)});
    Image& background = item.AddComponent<Image>();
    Button& button = item.AddComponent<Button>();
    button.targetGraphic() = Ref<Graphic>(background);
    const int index = static_cast<int>(i);
    button.onClick().AddUnownedListener([self, index] {
      if (Dropdown* d = self.Get()) {
        d->SetValue(index);
        d->Hide();
      }
    });
    GameObject& label = GameObject::CreateWith<RectTransform>("Item Label", &item.transform());
    auto& labelRect = static_cast<RectTransform&>(label.transform());
    labelRect.SetAnchors(Vector2::Zero(), Vector2::One());
    labelRect.SetSizeDelta(Vector2::Zero());
    Text& text = label.AddComponent<Text>();
    text.text() = options_[i].text;
    text.raycastTarget() = false;
  }
  list_.Reset(&list);
}

void Dropdown::Hide() {
  if (GameObject* list = list_.Get()) Destroy(*list);
  list_.Reset();
}

void Dropdown::OnPointerClick(const PointerEventData& eventData) {
  if (eventData.button != 0 || !IsInteractable()) return;
  if (isExpanded()) {
    Hide();
  } else {
    Show();
  }
}

void Dropdown::OnDeselect() {
  Selectable::OnDeselect();
  // Choosing an option selects its button; only a selection outside the list closes it.
  GameObject* list = list_.Get();
  const GameObject* now = Engine::Current().Module<EventSystem>().currentSelected();
  if (list != nullptr && now != nullptr && now->transform().IsChildOf(list->transform())) return;
  Hide();
}

void Dropdown::OnEnable() {
  Selectable::OnEnable();
  RefreshShownValue();
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}

}  // namespace engine
