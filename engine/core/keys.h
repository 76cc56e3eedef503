// Keys of a keyboard as the engine sees them, and which of them play the lanes and the fever button.
// Key codes are the desktop backend's own values (its static_asserts keep these constants in step), so a
// key read from a settings file or an input script passes through the core unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vk {

using KeyCode = int32_t;

namespace keys {
// Printable keys are their lower-case character; the others carry bit 30.
inline constexpr KeyCode kReturn = '\r';
inline constexpr KeyCode kEscape = 27;
inline constexpr KeyCode kSpace = ' ';
inline constexpr KeyCode kTab = '\t';
inline constexpr KeyCode kKeypadEnter = (1 << 30) | 88;
inline constexpr KeyCode kRight = (1 << 30) | 79;
inline constexpr KeyCode kLeft = (1 << 30) | 80;
inline constexpr KeyCode kDown = (1 << 30) | 81;
inline constexpr KeyCode kUp = (1 << 30) | 82;
inline constexpr KeyCode kPageUp = (1 << 30) | 75;
inline constexpr KeyCode kPageDown = (1 << 30) | 78;
inline constexpr KeyCode kF11 = (1 << 30) | 68;
inline constexpr KeyCode kLeftShift = (1 << 30) | 225;
inline constexpr KeyCode kRightShift = (1 << 30) | 229;

inline bool isEnter(KeyCode k) {
    return k == kReturn || k == kKeypadEnter;
}
} // namespace keys

// Charts have 4, 5 or 6 lanes; other counts have no keys.
inline constexpr int kMinKeyLanes = 4;
inline constexpr int kMaxKeyLanes = 6;

// The keys that play: one per lane for each lane count, left to right, and the fever button's keys.
struct KeyBindings {
    std::array<std::vector<KeyCode>, kMaxKeyLanes - kMinKeyLanes + 1> lanes;
    std::vector<KeyCode> fever;

    // D F J K; D F Space J K; S D F J K L; either Shift for the fever.
    static KeyBindings defaults();
    // The lane key plays with `laneCount` lanes, or -1.
    int laneOf(KeyCode key, int laneCount) const;
    bool isFever(KeyCode key) const;
    // The keys of one lane count (empty for a count without keys).
    const std::vector<KeyCode>& lanesFor(int laneCount) const;

    bool operator==(const KeyBindings&) const = default;
};

// The bindings in force: the defaults until the program sets the player's.
const KeyBindings& keyBindings();
void setKeyBindings(const KeyBindings& bindings);

// The name a player knows a key by ("D", "Space"), for showing it: the program's names once it gives
// them (its input layer knows every key), else the upper-case character of a printable key and nothing
// for the others.
using KeyNamer = std::string (*)(KeyCode);
void setKeyNamer(KeyNamer namer); // null: back to the printable characters
std::string keyLabel(KeyCode key);

} // namespace vk
