/*
 * Maps each driving action to two keys, answers whether an action is held or was just pressed, and
 * turns the whole table into text and back. Changes go through Bind, which stores a key only if
 * Check has no objection; Parse uses the same path, so loaded text obeys the same rules as a
 * choice made by the player. The key table in KeyNames decides which keys can be bound, saved and
 * labelled. Held and Down read the current engine's Input, so they describe this frame.
 */
#include "engine/input/KeyBindings.h"

#include <utility>
#include <vector>

#include "engine/input/Input.h"

namespace engine {
namespace {

struct KeyName {
  KeyCode key;
  // Parse looks keys up by this text, so changing an id makes text saved with the old one
  // unreadable.
  const char* id;     // saved
  const char* label;  // shown
};

// Every key the game reads, with the names it is saved and shown under.
const std::vector<KeyName>& KeyNames() {
  // Built on the first call and never changed afterwards, which keeps the pointers FindKey returns
  // valid for the rest of the run.
  static const std::vector<KeyName> names = [] {
    std::vector<KeyName> list;
    static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                           "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                           "S", "T", "U", "V", "W", "X", "Y", "Z"};
    // Counts on the letters having consecutive KeyCode values: i = 2 pairs kA + 2 with "C". The
    // digits and function keys below rely on the same.
    for (int i = 0; i < 26; ++i) {
      list.push_back(
          {static_cast<KeyCode>(static_cast<int>(KeyCode::kA) + i), kLetters[i], kLetters[i]});
    }
    static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int i = 0; i < 10; ++i) {
      list.push_back(
          {static_cast<KeyCode>(static_cast<int>(KeyCode::kAlpha0) + i), kDigits[i], kDigits[i]});
    }
    static const char* const kFunctions[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                             "F7", "F8", "F9", "F10", "F11", "F12"};
    for (int i = 0; i < 12; ++i) {
      list.push_back(
          {static_cast<KeyCode>(static_cast<int>(KeyCode::kF1) + i), kFunctions[i], kFunctions[i]});
    }
    // Ids here spell out the punctuation, as in "Comma" and "Equals", because ',' and '=' separate
    // the fields of the saved text.
    const std::vector<KeyName> others = {
        {KeyCode::kSpace, "Space", "Espaço"},
        {KeyCode::kReturn, "Return", "Enter"},
        {KeyCode::kEscape, "Escape", "Esc"},
        {KeyCode::kBackspace, "Backspace", "Backspace"},
        {KeyCode::kTab, "Tab", "Tab"},
        {KeyCode::kDelete, "Delete", "Delete"},
        {KeyCode::kInsert, "Insert", "Insert"},
        {KeyCode::kHome, "Home", "Home"},
        {KeyCode::kEnd, "End", "End"},
        {KeyCode::kPageUp, "PageUp", "PgUp"},
        {KeyCode::kPageDown, "PageDown", "PgDn"},
        {KeyCode::kUpArrow, "Up", "↑"},
        {KeyCode::kDownArrow, "Down", "↓"},
        {KeyCode::kLeftArrow, "Left", "←"},
        {KeyCode::kRightArrow, "Right", "→"},
        {KeyCode::kLeftShift, "LeftShift", "Shift esq."},
        {KeyCode::kRightShift, "RightShift", "Shift dir."},
        {KeyCode::kLeftControl, "LeftControl", "Ctrl esq."},
        {KeyCode::kRightControl, "RightControl", "Ctrl dir."},
        {KeyCode::kLeftAlt, "LeftAlt", "Alt esq."},
        {KeyCode::kRightAlt, "RightAlt", "Alt dir."},
        {KeyCode::kMinus, "Minus", "-"},
        {KeyCode::kEquals, "Equals", "="},
        {KeyCode::kComma, "Comma", ","},
        {KeyCode::kPeriod, "Period", "."},
        {KeyCode::kSlash, "Slash", "/"},
    };
    list.insert(list.end(), others.begin(), others.end());
    return list;
  }();
  return names;
}

// Null means the key has no name, as for kNone; Check takes that as not bindable.
const KeyName* FindKey(KeyCode key) {
  for (const KeyName& name : KeyNames()) {
    if (name.key == key) return &name;
  }
  return nullptr;
}

struct ActionName {
  const char* id;
  const char* label;
};

// Indexed by the action's numeric value, so the rows must stay in DriveAction order. The ids are
// saved, so they must be unique and free of ';' and '='.
constexpr std::array<ActionName, kDriveActionCount> kActionNames{{
    {"throttle", "Acelerar"},
    {"brake", "Frear / ré"},
    {"steer_left", "Esquerda"},
    {"steer_right", "Direita"},
    {"handbrake", "Freio de mão"},
    {"boost", "Turbo"},
    {"reset", "Desvirar"},
    {"map", "Mapa"},
    {"pause", "Pausa"},
}};

// A value out of range falls back to the first action, which keeps array access in bounds. Check
// tests the range itself, so such a value is refused there and cannot rebind that action.
std::size_t Index(DriveAction action) {
  const auto index = static_cast<std::size_t>(action);
  return index < kDriveActionCount ? index : 0;
}

bool ValidSlot(int slot) {
  return slot >= 0 && slot < KeyBindings::kSlots;
}

}  // namespace

KeyBindings KeyBindings::Defaults() {
  KeyBindings b;
  // Writes the slots directly, without Check, so a key listed twice or a reserved one would go
  // unnoticed here and only make Parse refuse the serialized defaults.
  const auto set = [&b](DriveAction action, KeyCode first, KeyCode second) {
    b.keys_[Index(action)] = {first, second};
  };
  set(DriveAction::kThrottle, KeyCode::kW, KeyCode::kUpArrow);
  set(DriveAction::kBrake, KeyCode::kS, KeyCode::kDownArrow);
  set(DriveAction::kSteerLeft, KeyCode::kA, KeyCode::kLeftArrow);
  set(DriveAction::kSteerRight, KeyCode::kD, KeyCode::kRightArrow);
  set(DriveAction::kHandbrake, KeyCode::kSpace, KeyCode::kNone);
  set(DriveAction::kBoost, KeyCode::kLeftShift, KeyCode::kNone);
  set(DriveAction::kReset, KeyCode::kR, KeyCode::kNone);
  set(DriveAction::kMap, KeyCode::kM, KeyCode::kNone);
  set(DriveAction::kPause, KeyCode::kEscape, KeyCode::kNone);
  return b;
}

// One table for the whole process, starting as the defaults. Callers get a reference to it, so a
// Bind through it takes effect at the next Held or Down.
KeyBindings& KeyBindings::Current() {
  static KeyBindings current = Defaults();
  return current;
}

KeyCode KeyBindings::Get(DriveAction action, int slot) const {
  if (!ValidSlot(slot)) return KeyCode::kNone;
  return keys_[Index(action)][static_cast<std::size_t>(slot)];
}

// Empty slots hold kNone, so without the first test a search for kNone would report some action
// with no second key.
std::optional<DriveAction> KeyBindings::ActionOf(KeyCode key) const {
  if (key == KeyCode::kNone) return std::nullopt;
  for (std::size_t a = 0; a < kDriveActionCount; ++a) {
    for (KeyCode bound : keys_[a]) {
      if (bound == key) return static_cast<DriveAction>(a);
    }
  }
  return std::nullopt;
}

bool KeyBindings::Reserved(KeyCode key) {
  return key == KeyCode::kF2 || key == KeyCode::kF3 || key == KeyCode::kF11;
}

// Returns the reason for refusal as text to show, or nullopt when the key may be bound. It changes
// nothing, so it can be asked ahead of Bind.
std::optional<std::string> KeyBindings::Check(DriveAction action, int slot, KeyCode key) const {
  if (static_cast<std::size_t>(action) >= kDriveActionCount || !ValidSlot(slot)) {
    return std::string("Essa ação não existe");
  }
  // Only the second slot may be emptied, so every action keeps at least one key.
  if (key == KeyCode::kNone) {
    if (slot == 0) return std::string("A primeira tecla de uma ação não pode ficar vazia");
    return std::nullopt;
  }
  if (FindKey(key) == nullptr) return std::string("Essa tecla não pode ser usada");
  if (Reserved(key)) return KeyLabel(key) + " é reservada pela janela do jogo";
  const auto& own = keys_[Index(action)];
  // Must come before the search for a holder, which would find this very slot and refuse the key
  // as already taken.
  if (own[static_cast<std::size_t>(slot)] == key) return std::nullopt;  // no change
  // With the defaults, W for braking is refused as in use by "Acelerar", and the up arrow for the
  // first throttle slot as that action's other key.
  if (const std::optional<DriveAction> holder = ActionOf(key)) {
    if (*holder == action)
      return KeyLabel(key) + " já é a outra tecla de " + std::string(ActionLabel(action));
    return KeyLabel(key) + " já está em uso: " + std::string(ActionLabel(*holder));
  }
  return std::nullopt;
}

// A refusal leaves the table as it was. Each call is checked against the present table, so
// swapping the keys of two actions needs a free key in between.
std::optional<std::string> KeyBindings::Bind(DriveAction action, int slot, KeyCode key) {
  if (std::optional<std::string> refusal = Check(action, slot, key)) return refusal;
  keys_[Index(action)][static_cast<std::size_t>(slot)] = key;
  return std::nullopt;
}

bool KeyBindings::Held(DriveAction action) const {
  for (KeyCode key : keys_[Index(action)]) {
    if (key != KeyCode::kNone && Input::GetKey(key)) return true;
  }
  return false;
}

// Looks at each key on its own, so pressing the second key while the first is held counts as down
// again.
bool KeyBindings::Down(DriveAction action) const {
  for (KeyCode key : keys_[Index(action)]) {
    if (key != KeyCode::kNone && Input::GetKeyDown(key)) return true;
  }
  return false;
}

// Entries look like "throttle=W,Up", joined by ';'. An empty second slot leaves nothing after the
// comma, as in "handbrake=Space,".
std::string KeyBindings::Serialize() const {
  std::string text;
  for (std::size_t a = 0; a < kDriveActionCount; ++a) {
    if (!text.empty()) text += ';';
    text += ActionId(static_cast<DriveAction>(a));
    text += '=';
    text += KeyId(keys_[a][0]);
    text += ',';
    text += KeyId(keys_[a][1]);
  }
  return text;
}

// All or nothing: one bad entry gives nullopt, and the caller's bindings are untouched because the
// result is built in a separate object.
std::optional<KeyBindings> KeyBindings::Parse(std::string_view text) {
  KeyBindings parsed;
  std::array<bool, kDriveActionCount> seen{};
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    const std::string_view entry = text.substr(0, end);
    // The last entry has no ';' and leaves the text empty, which ends the loop. A single trailing
    // ';' does the same, but an empty entry between two others is refused below.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    const std::size_t eq = entry.find('=');
    // The comma is looked for after the '='. Starting at 0 when there is no '=' only keeps the
    // call valid, since that entry is refused on the next line.
    const std::size_t comma = entry.find(',', eq == std::string_view::npos ? 0 : eq);
    if (eq == std::string_view::npos || comma == std::string_view::npos) return std::nullopt;
    const std::string_view id = entry.substr(0, eq);
    std::optional<std::size_t> action;
    for (std::size_t a = 0; a < kDriveActionCount; ++a) {
      if (kActionNames[a].id == id) action = a;
    }
    if (!action || seen[*action]) return std::nullopt;
    seen[*action] = true;
    const std::string_view first = entry.substr(eq + 1, comma - eq - 1);
    const std::string_view second = entry.substr(comma + 1);
    const KeyCode firstKey = KeyFromId(first);
    const KeyCode secondKey = KeyFromId(second);
    // An empty second name means no key, but an unknown one is an error: "handbrake=Space," passes
    // and "handbrake=Space,Foo" does not.
    if (firstKey == KeyCode::kNone || (secondKey == KeyCode::kNone && !second.empty())) {
      return std::nullopt;
    }
    const auto act = static_cast<DriveAction>(*action);
    // Bound one by one, so a key used twice or a reserved one is refused as the panel would.
    parsed.keys_[*action] = {KeyCode::kNone, KeyCode::kNone};
    // Bind returns a value when it refuses, so true here means failure. The first key is in place
    // before the second is tried, which is how "throttle=W,W" is caught.
    if (parsed.Bind(act, 0, firstKey) || parsed.Bind(act, 1, secondKey)) return std::nullopt;
  }
  // Each action must appear, so empty text is refused, and so is text saved before an action was
  // added to the list.
  for (bool s : seen) {
    if (!s) return std::nullopt;
  }
  return parsed;
}

std::string KeyBindings::KeyLabel(KeyCode key) {
  const KeyName* name = FindKey(key);
  return name != nullptr ? name->label : "—";
}

std::string_view KeyBindings::ActionLabel(DriveAction action) {
  return kActionNames[Index(action)].label;
}

std::string_view KeyBindings::ActionId(DriveAction action) {
  return kActionNames[Index(action)].id;
}

// Empty for a key without a name; KeyFromId turns that back into kNone, so an empty slot survives
// saving and loading.
std::string_view KeyBindings::KeyId(KeyCode key) {
  const KeyName* name = FindKey(key);
  return name != nullptr ? name->id : "";
}

// The match is exact, including case: "space" is not "Space" and gives kNone.
KeyCode KeyBindings::KeyFromId(std::string_view id) {
  for (const KeyName& name : KeyNames()) {
    if (name.id == id) return name.key;
  }
  return KeyCode::kNone;
}

}  // namespace engine
