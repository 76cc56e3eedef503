// The engine's log: formats into one line and hands it to the sink, or to stderr.
#include "engine/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <utility>

namespace vk {
namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
} // namespace

void log(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (sink()) {
        sink()(buffer);
    } else {
        std::fprintf(stderr, "vk: %s\n", buffer);
    }
}

std::string forLog(std::string_view text) {
    std::string shown(text.substr(0, kLogTextMax));
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    if (text.size() > kLogTextMax) shown += "...";
    return shown;
}

LogSink setLogSink(LogSink s) {
    return std::exchange(sink(), std::move(s));
}

} // namespace vk
