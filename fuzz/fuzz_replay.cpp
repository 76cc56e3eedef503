// libFuzzer target for the replay reader: any bytes give a replay within its limits or a refusal with a
// reason, and a replay that came back is written and read again as the same text.
#include "platform/linux/replay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vk::Replay replay;
    std::string error;
    if (!vk::parseReplay(std::string_view(reinterpret_cast<const char*>(data), size), replay, error)) {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    if (replay.frames.empty() || replay.frames.size() > vk::kMaxReplayFrames) std::abort();
    for (const vk::ReplayFrame& f : replay.frames)
        if (f.events.size() > vk::kMaxReplayEventsPerFrame) std::abort();
    const std::string text = vk::formatReplay(replay);
    vk::Replay again;
    if (!vk::parseReplay(text, again, error) || vk::formatReplay(again) != text) std::abort();
    return 0;
}
