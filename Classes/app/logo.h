// The logo scene: the first picture the player sees. Building it creates and initialises CGameMain,
// so the save record, volumes, effects and catalogue are ready before the title.
#pragma once

#include "app/RunDescription.h"

#include "engine/core/layer.h"

class logo : public vk::Layer {
public:
    // A new scene holding a new logo layer, which hands run to the game state it makes.
    static vk::Scene* scene(const vk::RunDescription& run = {});
    // An autoreleased logo, or null when init fails.
    static logo* create(const vk::RunDescription& run = {});

    bool init() override;
    // The full-screen picture, and the game state.
    void LogoImgSet();
    // Hands over to the title with a fade, once: the timer stops and touches are ignored afterwards.
    void TransLayer(float dt);

    void ccTouchesBegan(const vk::TouchSet& touches, vk::TouchEvent* event) override;

private:
    explicit logo(const vk::RunDescription& run) : m_run(run) {}

    vk::RunDescription m_run;
};
