// The audio offset in force.
#include "engine/core/audio_offset.h"

namespace vk {
namespace {
int g_offsetMs = 0;
} // namespace

int audioOffsetMs() {
    return g_offsetMs;
}

void setAudioOffsetMs(int ms) {
    g_offsetMs = ms;
}

} // namespace vk
