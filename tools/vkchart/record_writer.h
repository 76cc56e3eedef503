// The record file's bytes: texts as a length byte and the bytes, counts, little-endian integers,
// in the order the game's loader reads them.
#pragma once

#include "chart.h"

#include <vector>

namespace vkchart {

// Throws a Failure for what the format cannot hold: a text over 255 bytes, more than 255 charts,
// a tick, lane, length or type outside one byte, or a sound code below 128 (charts here have no samples).
std::vector<unsigned char> recordFileBytes(const RecordFile& record);

} // namespace vkchart
