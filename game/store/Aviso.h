#pragma once

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/PopupAnimations.h"

namespace game {

// The shared confirmation popup: a message, OK and an optional cancel, each running the
// caller's action once.
class Aviso : public PopupAnimations {
 public:
  // The most recently created popup, or nullptr.
  static Aviso* instance() { return instance_.Get(); }

  engine::Ref<engine::Button> denyButton;  // shown only when a cancel action is given
  engine::Ref<engine::Text> description;

  // `cancel` may be empty: the cancel button is then hidden.
  void Show(const std::string& msg, std::function<void()> confirm, std::function<void()> cancel);
  // Run the stored action (once), then fade the popup out. The action runs before the fade
  // starts, so one that opens another popup opens it while this one fades.
  void OK();
  void CANCEL();

 protected:
  void OnCreate() override;

 private:
  static engine::Ref<Aviso>
      instance_;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

  std::function<void()> apply_;
  std::function<void()> deny_;
};

}  // namespace game
