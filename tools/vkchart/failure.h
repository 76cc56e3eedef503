// The one way vkchart reports a refused input: a Failure carries a single line for the user,
// thrown where the fault is found and printed by main, so every command fails with one clear message.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace vkchart {

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws a Failure with a printf-style message.
[[noreturn]] inline void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

inline void fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0u, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    throw Failure(text);
}

} // namespace vkchart
