// libFuzzer target for the desktop settings reader: any bytes give settings within their limits, and
// the file written from them reads back as the same settings with no problem (parse, write, parse), so
// what the game writes its next start reads the same.
#include "platform/linux/desktop_settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vk::DesktopSettings s;
    std::vector<std::string> problems;
    vk::parseSettings(std::string_view(reinterpret_cast<const char*>(data), size), s, problems);
    if (s.width < vk::kMinWindowWidth || s.height < vk::kMinWindowHeight ||
        s.width > vk::kMaxWindowSideSetting || s.height > vk::kMaxWindowSideSetting)
        std::abort();
    if (s.offsetMs && (*s.offsetMs < -vk::kMaxOffsetMs || *s.offsetMs > vk::kMaxOffsetMs)) std::abort();
    for (int lanes = vk::kMinKeyLanes; lanes <= vk::kMaxKeyLanes; ++lanes)
        if (s.keys.lanesFor(lanes).size() != size_t(lanes)) std::abort();
    if (s.keys.fever.empty()) std::abort();

    vk::DesktopSettings back;
    std::vector<std::string> again;
    const std::string written = vk::formatSettings(s);
    vk::parseSettings(written, back, again);
    if (!again.empty() || !(back == s) || vk::formatSettings(back) != written) std::abort();
    return 0;
}
