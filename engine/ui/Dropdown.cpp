/*
 * Keeps a chosen index into a list of options, mirrors it in the caption text and image, and
 * builds the pop-up list on demand. A click toggles between Show, which creates the rows under the
 * outermost canvas, and Hide, which destroys them. A row's click goes through SetValue and then
 * Hide. Since the list is not a child of the control, losing the selection or being disabled has
 * to close it explicitly.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Objects.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TextAnchor.h"
#include "engine/ui/UiRect.h"

namespace engine {

namespace {

constexpr Color kDefaultTextColour{0.1F, 0.1F, 0.1F, 1.0F};  // on a control without a caption
constexpr float kLabelMargin = 10.0F;                        // canvas pixels each side

}  // namespace

void Dropdown::SetValue(int value, bool notify) {
  const int last = static_cast<int>(options_.size()) - 1;
  // With three options, 7 becomes 2; with none the value is 0.
  const int clamped = last < 0 ? 0 : std::clamp(value, 0, last);
  // The clamped value is compared, so asking for 7 while 2 is already the last option raises no
  // event. The caption is still refreshed, as the option's text may have changed.
  if (clamped == value_) {
    RefreshShownValue();
    return;
  }
  // Value and caption are updated before the event, so listeners that read the control see the new
  // choice.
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
  // Back to the first index without raising onValueChanged.
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  // After ClearOptions the value is 0 but no option has that index, so the caption is blanked
  // instead of reading past the end.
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
    // No early exit: the last canvas found on the way up is the outermost one, which a nested
    // canvas must not replace.
    if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
  }
  auto* rootRect = root != nullptr ? dynamic_cast<RectTransform*>(&root->transform()) : nullptr;
  if (own == nullptr || rootRect == nullptr) return;

  // The rows look like the control: its face behind them, its caption's font and colour on
  // them (a list drawn in the toolkit's defaults was white on white).
  const Image* face = gameObject().GetComponent<Image>();
  const Color rowColour = face != nullptr ? face->color() : Color::White();
  Text* caption = captionText_.Get();
  const Color textColour = caption != nullptr ? caption->color() : kDefaultTextColour;
  // The chosen row is tinted 18% towards the text colour: a channel of 1.0 with text at 0.1
  // becomes about 0.84.
  const Color chosenColour = Color::Lerp(rowColour, textColour, 0.18F);

  // On the root canvas as its last child, so the list draws over everything else there. It
  // opens below the control, or above it when there is more room there, and is never taller
  // than that room: longer lists scroll (drag or wheel).
  const float itemHeight = own->rect().height;
  const float fullHeight = itemHeight * static_cast<float>(options_.size());
  const std::array<Vector3, 4> corners = own->worldCorners();
  // The corners are brought into the root canvas's own space, the one its rect is measured in, so
  // the distances to the screen edges below can be subtracted directly.
  const Vector3 bottomLeft = root->transform().InverseTransformPoint(corners[0]);
  const Vector3 topLeft = root->transform().InverseTransformPoint(corners[1]);
  const UiRect screen = rootRect->rect();
  const float below = bottomLeft.y - screen.y;
  const float above = screen.y + screen.height - topLeft.y;
  const bool down = fullHeight <= below || below >= above;
  const float room = std::max(down ? below : above, itemHeight);
  // Cut to whole rows. Ten rows of 30 need 300; with 200 below and 100 above, the list opens down
  // and shows six rows, 180 high. Room is at least one row, even when the control touches the
  // screen edge.
  const float shownHeight = std::min(fullHeight, std::floor(room / itemHeight) * itemHeight);

  GameObject& list = GameObject::CreateWith<RectTransform>("Dropdown List", &root->transform());
  auto& listRect = static_cast<RectTransform&>(list.transform());
  // The pivot sits on the edge that meets the control, so the list grows away from it in either
  // direction.
  listRect.SetPivot({0.0F, down ? 1.0F : 0.0F});
  listRect.SetSize({own->rect().width, shownHeight});
  listRect.SetAnchoredPosition(down ? Vector2{bottomLeft.x, bottomLeft.y}
                                    : Vector2{topLeft.x, topLeft.y});
  list.AddComponent<Image>().color() = rowColour;
  list.AddComponent<RectMask>();
  auto& scroll = list.AddComponent<ScrollView>();
  scroll.horizontal() = false;
  scroll.scrollSensitivity() = itemHeight;

  GameObject& content = GameObject::CreateWith<RectTransform>("Content", &list.transform());
  auto& contentRect = static_cast<RectTransform&>(content.transform());
  contentRect.SetAnchors({0.0F, 1.0F}, {1.0F, 1.0F});
  contentRect.SetPivot({0.5F, 1.0F});
  contentRect.SetSizeDelta({0.0F, fullHeight});
  // The chosen option in view, as near the middle as the ends allow.
  const float offset = static_cast<float>(value_) * itemHeight - (shownHeight - itemHeight) * 0.5F;
  // With rows of 30, 180 of 300 shown and option 7 chosen, the offset is 210 - 75 = 135, clamped
  // to 120, the end of the content. The upper bound cannot go negative because shownHeight is at
  // most fullHeight.
  contentRect.SetAnchoredPosition({0.0F, std::clamp(offset, 0.0F, fullHeight - shownHeight)});
  scroll.content() = Ref<RectTransform>(contentRect);

  // The rows live outside this control's subtree, so their listeners hold a Ref and check it
  // instead of capturing a bare `this`.
  const Ref<Dropdown> self(this);
  for (std::size_t i = 0; i < options_.size(); ++i) {
    GameObject& item = GameObject::CreateWith<RectTransform>(
        "Item " + std::to_string(i) + ": " + options_[i].text, &content.transform());
    auto& itemRect = static_cast<RectTransform&>(item.transform());
    itemRect.SetAnchors({0.0F, 1.0F}, {1.0F, 1.0F});
    itemRect.SetPivot({0.5F, 1.0F});
    itemRect.SetSizeDelta({0.0F, itemHeight});
    // Rows hang from the top of the content, so row 2 with a height of 30 sits at -60.
    itemRect.SetAnchoredPosition({0.0F, -itemHeight * static_cast<float>(i)});
    const int index = static_cast<int>(i);
    Image& background = item.AddComponent<Image>();
    background.color() = index == value_ ? chosenColour : rowColour;
    Button& button = item.AddComponent<Button>();
    button.targetGraphic() = Ref<Graphic>(background);
    button.onClick().AddUnownedListener([self, index] {
      if (Dropdown* d = self.Get()) {
        d->SetValue(index);
        d->Hide();
      }
    });
    GameObject& label = GameObject::CreateWith<RectTransform>("Item Label", &item.transform());
    auto& labelRect = static_cast<RectTransform&>(label.transform());
    labelRect.SetAnchors(Vector2::Zero(), Vector2::One());
    // The label stretches over the row, and a negative size delta shrinks it by both margins
    // together, 20 pixels.
    labelRect.SetSizeDelta({-kLabelMargin * 2.0F, 0.0F});
    Text& text = label.AddComponent<Text>();
    text.text() = options_[i].text;
    text.color() = textColour;
    if (caption != nullptr) {
      text.font() = caption->font();
      text.fontSize() = caption->fontSize();
      text.fontStyle() = caption->fontStyle();
      text.alignment() = caption->alignment();
    } else {
      text.alignment() = TextAnchor::kMiddleLeft;
    }
    // The pointer must land on the row's background, not on the text over it.
    text.raycastTarget() = false;
  }
  list_.Reset(&list);
}

void Dropdown::Hide() {
  // Does nothing when no list is open, so the callers below need not check first.
  if (GameObject* list = list_.Get()) Destroy(*list);
  list_.Reset();
}

void Dropdown::OnPointerClick(const PointerEventData& eventData) {
  // Only button 0 toggles the list.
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
  // Closing here would destroy the row before its click could choose an option. With nothing
  // selected, the list does close.
  if (list != nullptr && now != nullptr && now->transform().IsChildOf(list->transform())) return;
  Hide();
}

void Dropdown::OnEnable() {
  Selectable::OnEnable();
  RefreshShownValue();
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  // The list hangs under the root canvas and would stay on screen after this control is disabled.
  Hide();
}

}  // namespace engine
