// The haptic device is looked for once: scanning input devices at every missed note would stall
// the frame it happens in.
#include "engine/backend/desktop/haptic.h"

#include "engine/base/log.h"

#include <SDL.h>

namespace vk {

Vibrator::~Vibrator() {
    if (haptic_) SDL_HapticClose(haptic_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

bool Vibrator::vibrate() {
    if (!tried_) {
        tried_ = true;
        subsystem_ = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
        if (subsystem_ && SDL_NumHaptics() > 0) {
            haptic_ = SDL_HapticOpen(0);
            if (haptic_ &&
                (SDL_HapticRumbleSupported(haptic_) != SDL_TRUE || SDL_HapticRumbleInit(haptic_) != 0)) {
                SDL_HapticClose(haptic_);
                haptic_ = nullptr;
            }
        }
        if (!haptic_) log("no vibration device; vibration is skipped");
    }
    return haptic_ && SDL_HapticRumblePlay(haptic_, kVibrationStrength, kVibrationMillis) == 0;
}

} // namespace vk
