// libFuzzer target for the frame table parser: any bytes give a table within the limits or none, and
// every frame of a table that came back is looked up.
#include "engine/base/atlas_table.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const vk::AtlasTable table =
        vk::AtlasTable::parse(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!error.empty() && !table.empty()) std::abort(); // a reason always comes with no frames
    for (const std::string& name : table.tables()) {
        if (table.count(name) > vk::AtlasTable::kMaxFrames) std::abort();
        for (int i = -1; i <= table.count(name); ++i) {
            const vk::Rect r = table.rect(name, i);
            if (r.maxX() > float(vk::AtlasTable::kMaxCoordinate) ||
                r.maxY() > float(vk::AtlasTable::kMaxCoordinate))
                std::abort();
        }
    }
    return 0;
}
