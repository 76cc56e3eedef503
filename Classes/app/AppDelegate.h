// The application delegate: what the engine calls at start-up and when the game goes to the
// background, returns or quits. It starts the logo scene and hands the lifecycle on to CGameMain.
#pragma once

#include "engine/core/application.h"

class AppDelegate : public vk::Application {
public:
    bool onLaunched() override;
    void onBackground() override;
    void onForeground() override;
    void onQuit() override;
};
