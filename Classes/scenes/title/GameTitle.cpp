// The title scene's main page: title art with the neon flicker, the title music, the start and options
// buttons, the back key's quit question, and the clean-up when the scene is left.
#include "scenes/title/GameTitle.h"

#include "app/GameMain.h"
#include "app/GameMainScenes.h"

#include "host/ZelkCommon.h"

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/base/log.h"
#include "engine/core/message_box.h"
#include "engine/core/texture.h"

#include <cassert>

namespace {
constexpr const char* kTitleMusic = "sound/Title.ogg";
constexpr const char* kButtonSound = "sound/button.ogg";
constexpr const char* kNeonSound = "sound/neon.ogg";

// The neon flicker: only the visibility toggles show, on at 0.3 s, off at 0.45, on at 0.6, off at
// 0.75 and on for good at 1.15.
constexpr float kNeonFirstSeconds = 0.3f;
constexpr float kNeonStepSeconds = 0.15f;
constexpr float kNeonLongSeconds = 0.4f; // the dark pause before the neon stays lit
constexpr int kNeonSteps = 4;

// Waits on the neon logo, then calls titleEff. A plain wait: a fade used as the timer would reset
// the logo's opacity as each step starts, hiding it for the first frame of every "on".
void runNeonStep(CGameTitle* title, vk::Node* neon, float seconds) {
    neon->runAction(vk::Sequence::create({
        vk::DelayTime::create(seconds),
        vk::CallNode::create([title](vk::Node* node) { title->titleEff(node); }),
    }));
}
} // namespace

// The title has no background handling of its own.
const SceneRegistration scene_registry::kTitle{&CGameTitle::scene, nullptr, nullptr};

vk::Scene* CGameTitle::scene() {
    return sceneWith(&CGameTitle::node);
}

CGameTitle* CGameTitle::node() {
    return initAutoreleased(new CGameTitle());
}

CGameTitle::CGameTitle() {
    assert(m_pGameMain && "the title needs the game state the logo scene makes");
    m_pGameMain->m_pAudio->stopMusic();
}

CGameTitle::~CGameTitle() {
    gameTitleDestroy();
}

bool CGameTitle::init() {
    if (!vk::Layer::init()) return false;
    setTouchEnabled(true);
    m_pMainLayer = vk::Layer::create();
    m_pOptionLayer = vk::Layer::create();
    m_pOverlayLayer = vk::Layer::create();

    setLayerUi();
    setOption();

    ZelkCommon::sharedZelkCommon();
    setBackKeyEnabled(true);

    addChild(m_pMainLayer, kMainPageTag, kMainPageTag);
    addChild(m_pOptionLayer, kOptionPageTag, kOptionPageTag);
    addChild(m_pOverlayLayer, kOverlayTag, kOverlayTag);
    m_nTitleEffCount = 0;

    titleStateCtrl(0);
    m_pGameMain->m_pAudio->playMusic(kTitleMusic, true);
    return true;
}

void CGameTitle::setLayerUi() {
    m_pMainLayer->removeAllChildren();
    m_pMainLayer->setVisible(true);
    const vk::Size w = win();

    addImage(m_pMainLayer, "image/bg_title.png", {w.width / 2, w.height / 2}, true, kBackgroundTag);
    const vk::Vec2 logoAt(w.width * 0.36f, w.height * 0.632f);
    vk::Sprite* logo = addImage(m_pMainLayer, "image/bg_title_logo.png", logoAt, false);
    logo->setTextureRect(vk::Rect(0, 0, logo->texture()->size().width, logo->texture()->size().height));
    vk::Sprite* neon = addImage(m_pMainLayer, "image/bg_title_logo1.png", logoAt, false);
    neon->setVisible(false);
    runNeonStep(this, neon, kNeonFirstSeconds);

    auto onPress = [this](vk::Ref* item) { selectPlay(item); };
    vk::MenuItemImage* start =
        imageButton("image/btn_start", {w.width * 0.85f, w.height * 0.10f}, kStartTag, onPress);
    m_pMainMenu = vk::Menu::create({
        imageButton("image/ico_options", {w.width * 0.10f, w.height * 0.10f}, kOptionsTag, onPress),
        start,
    });
    m_pMainMenu->setKeyItem(start); // Enter starts, as the START button does
    m_pMainMenu->setPosition(0, 0);
    m_pMainLayer->addChild(m_pMainMenu);
}

void CGameTitle::titleEff(vk::Node* neon) {
    if (m_nTitleEffCount == 0) m_pGameMain->m_pAudio->playEffect(kNeonSound);
    ++m_nTitleEffCount;
    neon->setVisible(!neon->isVisible());
    const float next = m_nTitleEffCount == kNeonSteps ? kNeonLongSeconds : kNeonStepSeconds;
    if (m_nTitleEffCount < kNeonSteps || !neon->isVisible()) runNeonStep(this, neon, next);
}

void CGameTitle::selectPlay(vk::Ref* item) {
    m_pGameMain->m_pAudio->playEffect(kButtonSound);
    switch (static_cast<vk::Node*>(item)->tag()) {
    case kStartTag:
        m_pGameMain->changeState(CGameMain::kStateSelect);
        break;
    case kOptionsTag:
        m_pMainLayer->setVisible(false);
        m_pOverlayLayer->setVisible(false);
        m_pOptionLayer->setVisible(true);
        break;
    default:
        break;
    }
}

void CGameTitle::titleStateCtrl(int flag) {
    m_pMainLayer->setVisible(false);
    m_pOptionLayer->setVisible(false);
    m_pOverlayLayer->setVisible(false);
    if (flag == 0) m_pMainLayer->setVisible(true);
}

// Back closes what lies on top first: a picture or a reset question, then the options page (as its BACK
// button does). Only on the bare title does it ask whether to quit.
void CGameTitle::keyBackClicked() {
    if (m_pOverlayLayer->isVisible()) {
        CloesHelpNInfoLayer();
        return;
    }
    if (m_pOptionLayer->isVisible()) {
        auto* menu = dynamic_cast<vk::Menu*>(m_pOptionLayer->childByTag(kOptionMenuTag));
        if (auto* back = menu ? dynamic_cast<vk::MenuItemImage*>(menu->childByTag(kBackTag)) : nullptr)
            back->activate();
        return;
    }
    vk::messageBox(kQuitQuestion, "");
}

void CGameTitle::gameTitleDestroy() {
    m_pGameMain->GameSaveFile();
    vk::log("gameTitleDestroy()");
    // The next scene is built by now: what it registered stays, as does whatever is still in use.
    vk::SpriteFrameCache::shared().removeUnused();
    vk::TextureCache::shared().removeUnused();
    m_pGameMain->m_pAudio->removeUnusedSamples();
    vk::log("removed");
}

// ---- building blocks ----

vk::Size CGameTitle::win() {
    return m_pGameMain->m_winSize;
}

vk::Sprite* CGameTitle::addImage(vk::Node* parent, const std::string& image, vk::Vec2 pos, bool byWidth,
                                 int tag) {
    vk::Sprite* sprite = vk::Sprite::create(image);
    sprite->setAnchorPoint({0.5f, 0.5f});
    sprite->setPosition(pos);
    m_pGameMain->setMainScale(sprite, byWidth);
    parent->addChild(sprite, 0, tag);
    return sprite;
}

void CGameTitle::swapImage(vk::Node* parent, int tag, const std::string& image) {
    vk::Node* old = parent->childByTag(tag);
    if (!old) return;
    vk::Sprite* sprite = vk::Sprite::create(image);
    sprite->setAnchorPoint(old->anchorPoint());
    sprite->setPosition(old->position());
    sprite->setScale(old->scaleX(), old->scaleY());
    const int z = old->zOrder();
    parent->removeChild(old);
    parent->addChild(sprite, z, tag);
}

vk::MenuItemImage* CGameTitle::imageButton(const std::string& base, vk::Vec2 pos, int tag,
                                           vk::MenuItemImage::Callback fn) {
    return imageButton(base + "_off.png", base + "_on.png", pos, tag, std::move(fn));
}

vk::MenuItemImage* CGameTitle::imageButton(const std::string& normal, const std::string& pressed,
                                           vk::Vec2 pos, int tag, vk::MenuItemImage::Callback fn) {
    vk::MenuItemImage* item = vk::MenuItemImage::create(normal, pressed, std::move(fn));
    item->setPosition(pos);
    item->setTag(tag);
    m_pGameMain->setMainScale(item, false);
    return item;
}
