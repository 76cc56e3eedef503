// The engine's log: formats into one line and hands it to the sink, or to stderr.
#include "engine/base/log.h"

#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <utility>

namespace vk {
namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}

void emit(const char* line) {
    if (sink()) {
        sink()(line);
    } else {
        std::fprintf(stderr, "vk: %s\n", line);
    }
}

struct Repeats {
    int64_t loggedMicros = 0; // when the cause's line was last logged
    unsigned heldBack = 0;    // times it came since, unlogged
};

LogClock& logClock() {
    static LogClock clock = nullptr;
    return clock;
}

int64_t logNow() {
    if (LogClock clock = logClock()) return clock();
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// The longest line the log writes; the rest of a longer one is cut.
constexpr size_t kLineMax = 1024;
using Line = std::array<char, kLineMax>;

Line formatLine(const char* format, va_list args) {
    Line line;
    std::vsnprintf(line.data(), line.size(), format, args);
    return line;
}

std::map<std::string, Repeats, std::less<>>& repeats() {
    static std::map<std::string, Repeats, std::less<>> byLine;
    return byLine;
}
} // namespace

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const Line line = formatLine(format, args);
    va_end(args);
    emit(line.data());
}

void setLogClock(LogClock clock) {
    logClock() = clock;
}

void logRepeating(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const Line line = formatLine(format, args);
    va_end(args);
    const char* buffer = line.data();
    const int64_t now = logNow();
    auto& seen = repeats();
    auto it = seen.find(std::string_view(buffer));
    if (it == seen.end()) {
        if (seen.size() >= kRepeatCausesMax) seen.clear();
        seen.emplace(buffer, Repeats{now, 0});
        emit(buffer);
        return;
    }
    Repeats& r = it->second;
    // A clock that went back (a new virtual clock) counts as time passed.
    if (now >= r.loggedMicros && now - r.loggedMicros < kRepeatIntervalMicros) {
        ++r.heldBack;
        return;
    }
    if (r.heldBack > 0) {
        log("%s (and %u more times since it was last logged)", buffer, r.heldBack);
    } else {
        emit(buffer);
    }
    r = Repeats{now, 0};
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
