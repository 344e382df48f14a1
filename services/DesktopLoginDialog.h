#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"

namespace services {

// The desktop stand-in's login screen: a small dialog asking for the name to log in with.
class DesktopLoginDialog : public engine::Component {
 public:
  static constexpr const char* kTitle = "Entrar com a rede social";
  static constexpr const char* kPrompt = "Seu nome";
  static constexpr const char* kConfirm = "Entrar";
  static constexpr const char* kCancel = "Cancelar";

  engine::Ref<engine::InputField> nameField;
  // The entered name (trimmed, never empty), or nothing when cancelled.
  std::function<void(const std::string& name)> onConfirm;
  std::function<void()> onCancel;

  static DesktopLoginDialog& Create(std::function<void(const std::string&)> onConfirm,
                                    std::function<void()> onCancel);
  void Confirm();
  void Cancel();

 private:
  void Finish();
  bool finished_ = false;
};

}  // namespace services
