/*
 * Copies the run's login into the panel's labels, leaving them alone without one.
 */
#include "game/social/Profile.h"

#include "game/social/UserLogin.h"

namespace game {

void Profile::Refresh() {
  if (!UserLogin::data) return;
  if (name) name->text() = UserLogin::data->user.name;
  if (id) id->text() = UserLogin::data->user.id;
}

}  // namespace game
