// A small application for running the backends end to end before the game exists: still sprites,
// a label, a menu, a sprite that moves, turns and fades, and a marker that follows touches.
#pragma once

#include "engine/core/application.h"

#include <string>
#include <vector>

namespace vk::demo {

// Image names, relative to the resource folder (the fixtures in tests/data/engine/backend).
inline constexpr const char* kQuadrants = "quadrants.png";
inline constexpr const char* kDisc = "disc.png";
inline constexpr const char* kButtonOff = "button_off.png";
inline constexpr const char* kButtonOn = "button_on.png";

// Where things are, as fractions of the window, so tests can look for them in a screenshot.
inline constexpr float kMovingY = 0.5f;     // the disc slides along this line, from 20 % to 80 % of W
inline constexpr float kMoveSeconds = 2.0f; // each way
inline constexpr float kFadeSeconds = 1.0f; // each way, 255 → 0 → 255
inline constexpr float kTurnDegreesPerSecond = 90.0f;

class DemoApp : public Application {
public:
    bool onLaunched() override;
    void onBackground() override { events.push_back("background"); }
    void onForeground() override { events.push_back("foreground"); }
    void onQuit() override { events.push_back("quit"); }

    // What happened, for tests: "background", "foreground", "quit", "button", "back", "touch".
    std::vector<std::string> events;
};

} // namespace vk::demo
