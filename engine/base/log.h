// The engine's log: one line per call, printf-style, to stderr or to a sink a test installs.
// Lines carry no trailing newline; the sink adds none either.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vk {

// Writes one formatted line ("vk: " prefix on stderr). Thread-compatible, main thread only.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Enough of an outside text (a name from a file, a word from a script) to recognise it in a log line;
// the rest is cut.
inline constexpr std::size_t kLogTextMax = 64;

// Outside text made safe for a log line: bytes other than printable ASCII become '?' (a raw byte could
// garble the terminal, a zero byte end the message), and a text longer than kLogTextMax is cut with "...".
std::string forLog(std::string_view text);

// Replaces where lines go; an empty function restores stderr. Returns the previous sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

} // namespace vk
