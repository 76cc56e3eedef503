// Reads the page settings from the environment; only web addresses pass, because the host opens
// whatever it is given, and a file: or intent: address must not reach it from a stray variable.
#include "host/HostUrls.h"

#include "engine/base/log.h"

#include <cstdlib>
#include <strings.h>

namespace HostUrls {
namespace {
std::string setting(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (!value || !*value) return fallback;
    if (isWebAddress(value)) return value;
    vk::log("%s is not an http or https address; using %s", variable, fallback);
    return fallback;
}
} // namespace

bool isWebAddress(const std::string& text) {
    size_t rest = 0;
    if (strncasecmp(text.c_str(), "https://", 8) == 0) {
        rest = 8;
    } else if (strncasecmp(text.c_str(), "http://", 7) == 0) {
        rest = 7;
    } else {
        return false;
    }
    if (text.size() == rest || text[rest] == '/') return false; // no host
    for (unsigned char c : text)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}

std::string homePage() {
    return setting(kHomePageVariable, kDefaultHomePage);
}

std::string storePage() {
    return setting(kStorePageVariable, kDefaultStorePage);
}

} // namespace HostUrls
