#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/math/Color.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace game {

// The redeem-code panel: checks a typed code with the web service and pays the coins it
// grants. A paid code is kept in the save so this device cannot use it twice.
class Codiguin : public engine::Component {
 public:
  engine::Ref<engine::InputField> inputCode;
  engine::Ref<engine::Text> alert;
  std::shared_ptr<engine::AudioClip> error;
  std::shared_ptr<engine::AudioClip> success;

  static constexpr std::string_view kSettingsKey = "serviceHost";
  static constexpr const char* kHostVariable = "CORVANTEL_WEB_URL";
  static constexpr std::string_view kPath = "/zelta/reward";
  // No coin count is anywhere near this long; a bigger answer is not the service's.
  static constexpr std::size_t kMaxBodyBytes = std::size_t{1024} * 1024;

  static constexpr const char* kPromptText = "DIGITE O CODIGO PARA RESGATAR";
  static constexpr const char* kUsedText = "Você já usou este código!";
  static constexpr const char* kFailedText = "Falha ao resgatar!";
  static constexpr const char* kUnknownText = "Código não encontrado!";
  static constexpr const char* kRedeemedText = "Código resgatado!";
  static constexpr engine::Color kYellow{1.0F, 0.9215686F, 0.01568628F, 1.0F};

  void Redeem();
  // The service's URL for `code` (already lower-cased); throws when no host is set.
  static std::string RequestUrl(std::string_view code);
  // A decimal 32-bit count with optional white space around it and a sign; 0 otherwise.
  static int ParseCoins(std::string_view body);
  // True while a request for `code` is waiting for its answer.
  bool IsPending(const std::string& code) const { return pending_.contains(code); }

 protected:
  void OnEnable() override;

 private:
  engine::Routine GetRequest(std::string code);
  void SetAlert(const char* text, engine::Color colour);
  static void Play(const std::shared_ptr<engine::AudioClip>& clip);

  std::set<std::string> pending_;
};

}  // namespace game
