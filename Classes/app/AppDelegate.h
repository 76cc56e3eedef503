// The application delegate: what the engine calls at start-up and when the game goes to the
// background, returns or quits. It starts the logo scene and hands the lifecycle on to CGameMain.
#pragma once

#include "app/RunDescription.h"

#include "engine/core/application.h"

#include <utility>

class AppDelegate : public vk::Application {
public:
    AppDelegate() = default;
    // The run the program describes, handed to the game state when the logo makes it.
    explicit AppDelegate(vk::RunDescription run) : m_run(std::move(run)) {}
    ~AppDelegate() override;

    bool onLaunched() override;
    void onBackground() override;
    void onForeground() override;
    void onQuit() override;

private:
    vk::RunDescription m_run;
};
