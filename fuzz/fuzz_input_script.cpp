// libFuzzer target for the headless input script: each input is parsed as a script. A refused script
// gives one short, printable error line; an accepted one only events of the kinds and ranges it allows.
#include "engine/backend/headless/input_script.h"
#include "engine/backend/common/script_values.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {
// The longest error: the name, the line number, the longest message with two fields echoed in full
// prefix, and room to spare.
constexpr std::size_t kLongestError = 400;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<vk::ScriptEvent> events;
    std::string error;
    if (!vk::parseInputScript(text, "fuzz.txt", events, error)) {
        if (error.size() > kLongestError) __builtin_trap();
        for (const char c : error)
            if (c < 0x20 || c >= 0x7F) __builtin_trap();
        if (!events.empty()) __builtin_trap();
        return 0;
    }
    for (const vk::ScriptEvent& e : events) {
        if (e.atMicros < 0 || e.atMicros > static_cast<std::int64_t>(vk::kMaxRunSeconds * 1e6))
            __builtin_trap();
        if (e.event.touchId < 0 || e.event.touchId >= vk::kMaxTouches) __builtin_trap();
    }
    return 0;
}
