// The count of scenes made, which marks what each cache entry's scene was.
#include "engine/core/scene_cache.h"

namespace vk::internal {
namespace {
uint64_t g_sceneGeneration = 0; // scenes made so far
} // namespace

void noteSceneMade() {
    ++g_sceneGeneration;
}

uint64_t sceneGeneration() {
    return g_sceneGeneration;
}

} // namespace vk::internal
