// The frame table the game cuts its atlases with (assets/art/play_frames.txt), read for the generator:
// the atlas painter draws its rows into the table's rectangles and the review mocks cut the same frames.
#pragma once

#include "engine/base/atlas_table.h"

#include <string>

namespace artgen {

// Reads the table; a missing, empty or malformed file throws with its path (and line).
vk::AtlasTable readFrameTable(const std::string& path);

// A frame that must exist: throws naming it when the table does not define it.
const vk::AtlasFrame& requireFrame(const vk::AtlasTable& table, const std::string& name, int index);

} // namespace artgen
