// Vibration through an SDL haptic device (a rumble-capable gamepad or a phone's motor), opened on
// first use; a machine without one logs that once and stays still.
#pragma once

struct _SDL_Haptic;
typedef struct _SDL_Haptic SDL_Haptic;

namespace vk {

// Long enough to feel, short enough that misses in quick succession stay separate buzzes.
inline constexpr unsigned kVibrationMillis = 100;
// Half strength: a full-strength rumble on a gamepad is louder than the piano it accompanies.
inline constexpr float kVibrationStrength = 0.5f;

class Vibrator {
public:
    Vibrator() = default;
    ~Vibrator();
    Vibrator(const Vibrator&) = delete;
    Vibrator& operator=(const Vibrator&) = delete;

    // One short vibration; false when there is no device to do it.
    bool vibrate();

private:
    bool tried_ = false;
    bool subsystem_ = false;
    SDL_Haptic* haptic_ = nullptr;
};

} // namespace vk
