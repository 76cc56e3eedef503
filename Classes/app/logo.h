// The logo scene: the first picture the player sees. Building it creates and initialises CGameMain,
// so the save record, volumes, effects and catalogue are ready before the title.
#pragma once

#include "engine/core/layer.h"

class logo : public vk::Layer {
public:
    // A new scene holding a new logo layer.
    static vk::Scene* scene();
    // An autoreleased logo, or null when init fails.
    static logo* create();

    bool init() override;
    // The full-screen picture, and the game state.
    void LogoImgSet();
    // Hands over to the title with a fade, once: the timer stops and touches are ignored afterwards.
    void TransLayer(float dt);

    void ccTouchesBegan(const vk::TouchSet& touches, vk::TouchEvent* event) override;

private:
    logo() = default;
};
