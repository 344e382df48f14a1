#include "game/store/Aviso.h"

#include <utility>

#include "engine/core/GameObject.h"

namespace game {

engine::Ref<Aviso> Aviso::instance_;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

void Aviso::OnCreate() {
  PopupAnimations::OnCreate();
  instance_ = engine::Ref<Aviso>(this);
}

void Aviso::Show(const std::string& msg, std::function<void()> confirm,
                 std::function<void()> cancel) {
  PopupAnimations::Show();
  apply_ = std::move(confirm);
  deny_ = std::move(cancel);
  if (engine::Button* deny = denyButton.Get()) deny->gameObject().SetActive(deny_ != nullptr);
  if (engine::Text* text = description.Get()) text->text() = msg;
}

void Aviso::OK() {
  // Taken out before it runs, so a second press during the fade finds nothing and an action
  // that shows this popup again keeps the new action.
  std::function<void()> action = std::exchange(apply_, nullptr);
  if (action) action();
  Dismis();
}

void Aviso::CANCEL() {
  std::function<void()> action = std::exchange(deny_, nullptr);
  if (action) action();
  Dismis();
}

}  // namespace game
