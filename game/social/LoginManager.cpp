/*
 * Keeps the run's login in UserLogin::data and switches the panels to match. A scene that starts
 * with a record shows it again, otherwise a guest login begins.
 */
#include "game/social/LoginManager.h"

#include "engine/ui/Sprite.h"
#include "game/social/UserLogin.h"

namespace game {

void LoginManager::Start() {
  if (UserLogin::data) {
    ValidateLogin(UserLogin::data);
    return;
  }
  // Runs before the guest login, so its blank record cannot overwrite a login that completes at
  // once.
  Logout();
  if (faceSdk) faceSdk->LoginAsGuest();
}

void LoginManager::Logout() {
  UserLogin::data = std::make_shared<LoginInfo>();
  if (loginPanel) loginPanel->SetActive(true);
  if (menuPanel) menuPanel->SetActive(false);
}

void LoginManager::ValidateLogin(const std::shared_ptr<LoginInfo>& info) {
  if (!info) return;
  UserLogin::data = info;
  if (name) name->text() = info->user.name;
  if (info->userImg && avatar) avatar->sprite() = engine::Sprite(info->userImg);
  if (loginPanel) loginPanel->SetActive(false);
  if (menuPanel) menuPanel->SetActive(true);
}

}  // namespace game
