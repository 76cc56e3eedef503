// The engine's log: one line per call, printf-style, to stderr or to a sink a test installs.
// Lines carry no trailing newline; the sink adds none either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vk {

// Writes one formatted line ("vk: " prefix on stderr). Thread-compatible, main thread only.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Logs a failure that can come back every frame (a save on a full disk while a knob is dragged) without
// flooding the log: the first line of each cause at once, then the same line at most once a
// kRepeatIntervalMicros of the engine's clock, saying how often it came meanwhile. The cause is the
// line's text, so a different file or reason is a new cause and logged at once.
void logRepeating(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The clock logRepeating counts its minute on, in microseconds: the system's until the engine sets its
// own (virtual when headless, so the limit is testable), null for the system's again.
using LogClock = int64_t (*)();
void setLogClock(LogClock clock);
inline constexpr int64_t kRepeatIntervalMicros = 60'000'000;
// The causes remembered at once; past it they are forgotten, and each is logged again when it comes back.
inline constexpr std::size_t kRepeatCausesMax = 64;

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
