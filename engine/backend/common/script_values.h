// Values the program options and the input script spell the same way (seconds, touch ids), parsed
// by one set of functions so "--shot 1.5" and a script line "1.5 down ..." mean the same instant.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vk {

// The game keeps ten touch points; a touch id beyond them would have nowhere to go.
inline constexpr int kMaxTouches = 10;
// Longer than any run, and small enough that every time fits in 64-bit microseconds.
inline constexpr double kMaxRunSeconds = 1.0e6;

// The words of a line, split at spaces, tabs and carriage returns (a line of a script or a replay).
std::vector<std::string_view> splitWords(std::string_view line);

// A decimal number of seconds, 0 ≤ s ≤ kMaxRunSeconds, as whole microseconds (rounded to nearest).
// False, leaving micros as it was, for anything else (signs, exponents and hex are not accepted).
bool parseSeconds(std::string_view text, int64_t& micros);
// A touch id 0 ≤ id < kMaxTouches; false, leaving id as it was, otherwise.
bool parseTouchId(std::string_view text, int& id);
// A finite decimal number (a coordinate); false, leaving value as it was, otherwise.
bool parseNumber(std::string_view text, float& value);

} // namespace vk
