#include "core/Metadata/KeystrokeEvent.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/Metadata/Hashing.h"

namespace vx {

namespace {

constexpr std::string_view kControl = "\u2303";
constexpr std::string_view kOption = "\u2325";
constexpr std::string_view kShift = "\u21E7";
constexpr std::string_view kCommand = "\u2318";
// The order in which held modifiers are written, whatever order they came in.
constexpr std::array<std::string_view, 4> kModifierOrder = {kControl, kOption, kShift, kCommand};
constexpr std::size_t kControlIndex = 0, kOptionIndex = 1, kShiftIndex = 2, kCommandIndex = 3;

struct KeysymModifier {
  std::string_view keysym;
  std::string_view symbol;
};
// Only these count as modifiers of a shortcut. Anything else held (AltGr and the other level
// shifts, Caps Lock, Hyper) is left out, so the press is judged as typing.
constexpr std::array<KeysymModifier, 10> kKeysymModifiers = {{
    {"Control_L", kControl},
    {"Control_R", kControl},
    {"Alt_L", kOption},
    {"Alt_R", kOption},
    {"Meta_L", kOption},
    {"Meta_R", kOption},
    {"Shift_L", kShift},
    {"Shift_R", kShift},
    {"Super_L", kCommand},
    {"Super_R", kCommand},
}};

// The held modifiers in canonical order, each once, followed by `key` when there is one.
std::vector<std::string> canonical(const std::array<bool, 4>& held, const std::string* key) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < kModifierOrder.size(); ++i) {
    if (held[i]) out.emplace_back(kModifierOrder[i]);
  }
  if (key != nullptr) out.push_back(*key);
  return out;
}

std::size_t modifierIndex(std::string_view entry) {
  return static_cast<std::size_t>(std::find(kModifierOrder.begin(), kModifierOrder.end(), entry) -
                                  kModifierOrder.begin());
}

}  // namespace

KeystrokeEvent::KeystrokeEvent(UUID id, double t, std::vector<std::string> keys, bool isShortcut,
                               std::optional<std::string> application)
    : id(id), t(t), application(std::move(application)) {
  KeyPress clean = scrubbed(keys, isShortcut);
  this->keys = std::move(clean.keys);
  this->isShortcut = clean.isShortcut;
}

const std::set<std::string, std::less<>>& KeystrokeEvent::modifiers() {
  static const std::set<std::string, std::less<>> set(kModifierOrder.begin(), kModifierOrder.end());
  return set;
}

const std::set<std::string, std::less<>>& KeystrokeEvent::namedKeys() {
  static const std::set<std::string, std::less<>> set = {"\u21A9", "\u21E5", "Space",  "\u232B", "esc",
                                                         "\u2190", "\u2192", "\u2193", "\u2191", "\u2326"};
  return set;
}

KeystrokeEvent::KeyPress KeystrokeEvent::scrubbed(std::span<const std::string> keys, bool isShortcut) {
  std::array<bool, 4> held{};
  const std::string* key = nullptr;
  for (const std::string& entry : keys) {
    if (const std::size_t i = modifierIndex(entry); i < held.size()) {
      held[i] = true;
    } else {
      key = &entry;
    }
  }
  const bool holdsShift = held[kShiftIndex];
  const bool holdsCommandLike = held[kControlIndex] || held[kOptionIndex] || held[kCommandIndex];
  if (isShortcut && holdsCommandLike) return {canonical(held, key), true};
  if (key == nullptr) return {{std::string(placeholder)}, false};
  const bool named = namedKeys().contains(*key);
  if (isShortcut && holdsShift && named) return {canonical(held, key), true};
  if (named) return {{*key}, false};
  return {{std::string(placeholder)}, false};
}

std::optional<std::string_view> KeystrokeEvent::modifierSymbol(std::string_view keysymName) {
  for (const KeysymModifier& m : kKeysymModifiers) {
    if (m.keysym == keysymName) return m.symbol;
  }
  return std::nullopt;
}

KeystrokeEvent::KeyPress KeystrokeEvent::rawKeys(std::span<const std::string_view> heldKeysyms,
                                                 std::string keyName) {
  std::array<bool, 4> held{};
  for (std::string_view keysym : heldKeysyms) {
    if (const auto symbol = modifierSymbol(keysym)) held[modifierIndex(*symbol)] = true;
  }
  const bool anyHeld = std::find(held.begin(), held.end(), true) != held.end();
  return {canonical(held, &keyName), anyHeld};
}

KeystrokeEvent KeystrokeEvent::decode(const JSONReader& r) {
  const std::optional<UUID> id = r.optional<UUID>("id");
  const double t = r.required<double>("t");
  std::vector<std::string> keys = r.value<std::vector<std::string>>("keys", {});
  const bool isShortcut = r.value<bool>("isShortcut", false);
  std::optional<std::string> application = r.optional<std::string>("application");
  if (r.failed()) return {};
  return KeystrokeEvent(id ? *id : UUID::random(), t, std::move(keys), isShortcut, std::move(application));
}

void KeystrokeEvent::encode(JSONWriter& w) const {
  // Keys in the document's order, so that the writer has nothing to sort.
  w.set("application", application);
  w.set("id", id);
  w.set("isShortcut", isShortcut);
  w.set("keys", keys);
  w.set("t", t);
}

}  // namespace vx

std::size_t std::hash<vx::KeystrokeEvent>::operator()(const vx::KeystrokeEvent& keystroke) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<vx::UUID>{}(keystroke.id);
  combine(seed, ofDouble(keystroke.t));
  for (const std::string& key : keystroke.keys) combine(seed, ofText(key));
  combine(seed, keystroke.keys.size());
  combine(seed, keystroke.isShortcut);
  combine(seed, keystroke.application ? ofText(*keystroke.application) : 0);
  return seed;
}
