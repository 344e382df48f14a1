#pragma once

#include <functional>

namespace services {

// Whether the game's window has the focus, for services that treat losing it as the app going
// to the background. The desktop front end reports changes here; listeners run on the caller's
// thread.
class AppFocus {
 public:
  using Listener = std::function<void(bool focused)>;

  // Reports a change; the same state twice in a row is reported once.
  static void Report(bool focused);
  static bool focused();
  static int Subscribe(Listener listener);
  static void Unsubscribe(int id);
  static void ResetForTests();
};

}  // namespace services
