// The play observer in force.
#include "engine/core/play_observer.h"

namespace vk {
namespace {
PlayObserver* g_observer = nullptr;
} // namespace

PlayObserver* playObserver() {
    return g_observer;
}

void setPlayObserver(PlayObserver* observer) {
    g_observer = observer;
}

} // namespace vk
