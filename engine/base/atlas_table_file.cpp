// AtlasTable::load: the frame table read from the resources, with the one log line a missing or damaged
// file gives. Apart from the parser so that the parser needs nothing else of the engine.
#include "engine/base/atlas_table.h"
#include "engine/base/files.h"
#include "engine/base/log.h"

namespace vk {

AtlasTable AtlasTable::load(const std::string& path) {
    const std::string full = Files::shared().fullPath(path);
    const std::vector<unsigned char> bytes = Files::shared().readAll(full);
    if (bytes.empty()) {
        log("cannot read frame table %s (%s): no frames", path.c_str(), full.c_str());
        return AtlasTable();
    }
    std::string error;
    AtlasTable table =
        parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &error);
    if (!error.empty())
        log("damaged frame table %s, %s: no frames", path.c_str(), error.c_str());
    else if (table.empty())
        log("frame table %s holds no frames", path.c_str());
    return table;
}

} // namespace vk
