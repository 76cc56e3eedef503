// Key names as the player writes them in the settings file and the input scripts: SDL's names ("D",
// "Space", "Left Shift", "Return", "Up"), matched without regard to case.
#pragma once

#include "engine/core/keys.h"

#include <string>
#include <string_view>

namespace vk {

// Longer than any key's name; a longer field is no key.
inline constexpr size_t kMaxKeyNameLength = 32;

// The key of a name; false, leaving key as it was, for a name that is no key's name (keyName of the key
// it would give must be the same name, but for case).
bool keyFromName(std::string_view name, KeyCode& key);
// The name keyFromName reads back as the same key; empty for a code that is no key.
std::string keyName(KeyCode key);

} // namespace vk
