// The key bindings in force and their defaults.
#include "engine/core/keys.h"

#include <algorithm>

namespace vk {
namespace {
KeyBindings& current() {
    static KeyBindings bindings = KeyBindings::defaults();
    return bindings;
}

// Printable keys are their character (keys.h); the rest carry bit 30.
constexpr KeyCode kFirstPrintable = '!', kLastPrintable = '~';

KeyNamer& namer() {
    static KeyNamer current = nullptr;
    return current;
}
} // namespace

KeyBindings KeyBindings::defaults() {
    KeyBindings b;
    b.lanes[0] = {'d', 'f', 'j', 'k'};
    b.lanes[1] = {'d', 'f', keys::kSpace, 'j', 'k'};
    b.lanes[2] = {'s', 'd', 'f', 'j', 'k', 'l'};
    b.fever = {keys::kLeftShift, keys::kRightShift};
    return b;
}

const std::vector<KeyCode>& KeyBindings::lanesFor(int laneCount) const {
    static const std::vector<KeyCode> none;
    // Any other count gets the shared empty row, so laneOf answers -1 for it. Otherwise the count
    // is shifted to an index: 4 lanes read lanes[0], 6 read lanes[2].
    if (laneCount < kMinKeyLanes || laneCount > kMaxKeyLanes) return none;
    return lanes[size_t(laneCount - kMinKeyLanes)];
}

int KeyBindings::laneOf(KeyCode key, int laneCount) const {
    const std::vector<KeyCode>& row = lanesFor(laneCount);
    const auto it = std::find(row.begin(), row.end(), key);
    return it == row.end() ? -1 : int(it - row.begin());
}

bool KeyBindings::isFever(KeyCode key) const {
    return std::find(fever.begin(), fever.end(), key) != fever.end();
}

const KeyBindings& keyBindings() {
    return current();
}

void setKeyBindings(const KeyBindings& bindings) {
    // Assigned in place: a reference from keyBindings() stays valid and sees the new keys, but
    // iterators into its rows do not survive.
    current() = bindings;
}

void setKeyNamer(KeyNamer name) {
    namer() = name;
}

std::string keyLabel(KeyCode key) {
    if (namer()) return namer()(key);
    if (key == keys::kSpace) return "Space";
    if (key < kFirstPrintable || key > kLastPrintable) return "";
    const char c = char(key);
    return std::string(1, c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
}

} // namespace vk
