/*
 * Takes a typed code through the used and waiting checks, a web request and the payout. Redeem
 * turns away codes that the save already lists or that still await an answer, and GetRequest does
 * the rest across the wait. A failed or unknown answer records nothing, so the code can be tried
 * again. Any other answer lists the code, adds the coins and then writes the economy.
 */
#include "game/store/Codiguin.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "game/data/Save.h"
#include "game/i18n/TextCase.h"
#include "game/net/ServiceEndpoint.h"
#include "game/ui/MenuUI.h"

namespace game {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Clears the in-flight mark however the request routine ends, also when the panel is hidden
// and the routine is dropped mid-wait.
class PendingMark {
 public:
  PendingMark(std::set<std::string>& pending, std::string code)
      : pending_(pending), code_(std::move(code)) {
    pending_.insert(code_);
  }
  ~PendingMark() { pending_.erase(code_); }
  PendingMark(const PendingMark&) = delete;
  PendingMark& operator=(const PendingMark&) = delete;

 private:
  // A reference to the panel's own set, so a mark must not outlive the panel.
  std::set<std::string>& pending_;
  std::string code_;
};

}  // namespace

std::string Codiguin::RequestUrl(std::string_view code) {
  return ServiceEndpoint::Base(kSettingsKey, kHostVariable) + std::string(kPath) +
         "?code=" + engine::Http::EscapeQueryValue(code);
}

int Codiguin::ParseCoins(std::string_view body) {
  while (!body.empty() && IsSpace(body.front()))
    body.remove_prefix(1);
  while (!body.empty() && IsSpace(body.back()))
    body.remove_suffix(1);
  // std::from_chars accepts a minus but no plus, so the plus is dropped by hand. The next check
  // refuses "+-5", which would otherwise read as -5.
  const bool plus = body.starts_with('+');
  if (plus) body.remove_prefix(1);
  if (plus && body.starts_with('-')) return 0;
  int value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  // The whole text must be one number: "12a" stops early and "3000000000" overflows int, so both
  // give 0, while "+25" gives 25.
  if (ec != std::errc{} || end != body.data() + body.size() || body.empty()) return 0;
  return value;
}

void Codiguin::OnEnable() {
  SetAlert(kPromptText, engine::Color::White());
}

void Codiguin::SetAlert(const char* text, engine::Color colour) {
  if (engine::Text* label = alert.Get()) {
    label->text() = text;
    label->color() = colour;
  }
}

void Codiguin::Play(const std::shared_ptr<engine::AudioClip>& clip) {
  if (MenuUI* menu = MenuUI::instance()) menu->Click(clip);
}

void Codiguin::Redeem() {
  engine::InputField* field = inputCode.Get();
  if (field == nullptr) return;
  // Lower-cased before the checks, so the same code in other letter case matches its saved or
  // waiting entry.
  std::string code = ToLowerText(field->text());
  field->SetText(code);
  const std::vector<std::string>& used = Save::economy().redeemedCodes;
  if (std::find(used.begin(), used.end(), code) != used.end()) {
    SetAlert(kUsedText, kYellow);
    Play(error);
    return;
  }
  // A second press before the answer would pay the same code twice.
  if (IsPending(code)) return;
  StartRoutine(GetRequest(std::move(code)));
}

// The code is taken by value because the routine still needs it after the wait, when Redeem's
// local is gone.
engine::Routine Codiguin::GetRequest(std::string code) {
  const PendingMark mark(pending_, code);
  std::shared_ptr<engine::HttpRequest> request;
  try {
    request = engine::Http::Get(RequestUrl(code));
  } catch (const std::exception& e) {
    // A throw, such as from a host that is not set, leaves `request` null and ends in the failure
    // branch below.
    engine::Log::Error(std::string("redeem request not sent: ") + e.what());
  }
  if (request) co_await request;
  if (!request || !request->success() || request->body().size() > kMaxBodyBytes) {
    SetAlert(kFailedText, engine::Color::Red());
    co_return;
  }
  const std::string& body = request->body();
  // This must come before the payout: ParseCoins would read the word as 0 and the code would be
  // listed as used.
  if (body == "undefined") {
    SetAlert(kUnknownText, kYellow);
    Play(error);
    co_return;
  }
  SetAlert(kRedeemedText, engine::Color::Green());
  engine::Log::Info("recompensa " + body);
  Save::economy().redeemedCodes.push_back(code);
  // Kept inside the int range: a huge grant must not wrap the balance around.
  const long long total = static_cast<long long>(Save::coins()) + ParseCoins(body);
  Save::coins() = static_cast<int>(std::clamp<long long>(total, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
  Save::instance().SaveEconomy();
  Play(success);
}

}  // namespace game
