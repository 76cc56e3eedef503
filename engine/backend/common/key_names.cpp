// Key names through SDL's own table, so a name in a file means the key SDL reports when it is pressed.
#include "engine/backend/common/key_names.h"

#include <SDL.h>

#include <algorithm>

namespace vk {

// The core names the keys it needs by SDL's values.
static_assert(keys::kReturn == SDLK_RETURN && keys::kEscape == SDLK_ESCAPE && keys::kSpace == SDLK_SPACE);
static_assert(keys::kTab == SDLK_TAB && keys::kKeypadEnter == SDLK_KP_ENTER && keys::kF11 == SDLK_F11);
static_assert(keys::kRight == SDLK_RIGHT && keys::kLeft == SDLK_LEFT && keys::kDown == SDLK_DOWN &&
              keys::kUp == SDLK_UP);
static_assert(keys::kPageUp == SDLK_PAGEUP && keys::kPageDown == SDLK_PAGEDOWN);
static_assert(keys::kLeftShift == SDLK_LSHIFT && keys::kRightShift == SDLK_RSHIFT);

bool keyFromName(std::string_view name, KeyCode& key) {
    if (name.empty() || name.size() > kMaxKeyNameLength) return false;
    const std::string text(name); // SDL wants it terminated
    if (text.find('\0') != std::string::npos) return false;
    const SDL_Keycode found = SDL_GetKeyFromName(text.c_str());
    if (found == SDLK_UNKNOWN) return false;
    // SDL also reads names it never gives: an over-long UTF-8 "S" becomes the code of capital S, which no
    // key sends, and is written back as "S", another key. A name is a key's only when it is its name.
    const std::string own = keyName(KeyCode(found));
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (!std::equal(own.begin(), own.end(), text.begin(), text.end(),
                    [&](char a, char b) { return lower(a) == lower(b); }))
        return false;
    key = KeyCode(found);
    return true;
}

std::string keyName(KeyCode key) {
    const char* name = SDL_GetKeyName(SDL_Keycode(key));
    return name ? name : "";
}

} // namespace vk
