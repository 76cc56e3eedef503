// The logo scene: shows "Defalut.png" over the whole window and hands over to the title after one
// second, or at once when the player touches the screen; to the play when one was asked for without the
// song select (PlayStart). It plays no sound.
#include "app/logo.h"

#include "app/GameMain.h"
#include "app/GameMainScenes.h"
#include "app/PlayStart.h"

#include "engine/core/director.h"
#include "engine/base/log.h"
#include "engine/core/sprite.h"

namespace {
constexpr float kShowSeconds = 1.0f;
constexpr float kFadeSeconds = 0.7f;
constexpr int kPictureZ = 1;
} // namespace

vk::Scene* logo::scene(const vk::RunDescription& run) {
    vk::Scene* scene = vk::Scene::create();
    if (logo* layer = create(run)) scene->addChild(layer);
    return scene;
}

logo* logo::create(const vk::RunDescription& run) {
    return initAutoreleased(new logo(run));
}

bool logo::init() {
    if (!vk::Layer::init()) return false;
    LogoImgSet();
    schedule(&logo::TransLayer, kShowSeconds);
    return true;
}

void logo::LogoImgSet() {
    vk::Sprite* picture = vk::Sprite::create("Defalut.png");

    m_pGameMain = new CGameMain();
    m_pGameMain->m_run = m_run;
    m_pGameMain->gameInit();

    picture->setScaleX(m_pGameMain->getWidthScale());
    picture->setScaleY(m_pGameMain->getHeightScale());
    picture->setPosition(m_pGameMain->m_winSize.width / 2, m_pGameMain->m_winSize.height / 2);

    setTouchEnabled(true);
    addChild(picture, kPictureZ);
}

void logo::TransLayer(float dt) {
    (void)dt;
    unschedule(&logo::TransLayer);
    setTouchEnabled(false);
    if (PlayStart::Apply(*m_pGameMain)) {
        m_pGameMain->changeState(CGameMain::kStatePlay);
        return;
    }
    // As changeState does: the title is laid out for the window as it is now.
    m_pGameMain->m_winSize = vk::Director::shared().layoutForWindow();
    vk::Director::shared().replaceSceneWithFade(
        kFadeSeconds, CGameMain::newStateScene(CGameMain::kStateTitle), vk::Color3{0, 0, 0});
}

void logo::ccTouchesBegan(const vk::TouchSet& touches, vk::TouchEvent* event) {
    (void)touches, (void)event;
    TransLayer(0);
}
