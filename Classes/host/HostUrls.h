// The two web pages the information page links to: defaults here, each overridable by an environment
// variable so a build for another store or a mirror needs no code change.
#pragma once

#include <string>

namespace HostUrls {

inline constexpr const char* kDefaultHomePage = "https://vinylkeys.org/";
inline constexpr const char* kDefaultStorePage =
    "https://play.google.com/store/apps/details?id=org.vinylkeys";

inline constexpr const char* kHomePageVariable = "VINYLKEYS_HOME_URL";
inline constexpr const char* kStorePageVariable = "VINYLKEYS_STORE_URL";

// The page to open: the variable's value when it is set to an http or https address, else the default
// (a value of any other form is refused with one log line, as the host would hand it to any handler).
std::string homePage();
std::string storePage();

// Whether text is an absolute http or https address without spaces or control characters.
bool isWebAddress(const std::string& text);

} // namespace HostUrls
