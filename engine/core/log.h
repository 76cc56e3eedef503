// The engine's log: one line per call, printf-style, to stderr or to a sink a test installs.
// Lines carry no trailing newline; the sink adds none either.
#pragma once

#include <functional>
#include <string>

namespace vk {

// Writes one formatted line ("vk: " prefix on stderr). Thread-compatible, main thread only.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces where lines go; an empty function restores stderr. Returns the previous sink.
using LogSink = std::function<void(const std::string& line)>;
LogSink setLogSink(LogSink sink);

} // namespace vk
