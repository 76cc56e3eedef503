// Reading the frame table for the generator: unlike the game, which runs on without frames, a build
// stops at a bad table, since every image drawn from it would be wrong.
#include "frames.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace artgen {

vk::AtlasTable readFrameTable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the frame table " + path);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    vk::AtlasTable table = vk::AtlasTable::parse(text.str(), &error);
    if (!error.empty()) throw std::runtime_error(path + ": " + error);
    if (table.empty()) throw std::runtime_error(path + ": no frames");
    return table;
}

const vk::AtlasFrame& requireFrame(const vk::AtlasTable& table, const std::string& name, int index) {
    const vk::AtlasFrame& frame = table.frame(name, index);
    if (!frame.defined())
        throw std::runtime_error("the frame table has no frame " + name + ":" + std::to_string(index));
    return frame;
}

} // namespace artgen
