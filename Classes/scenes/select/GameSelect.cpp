// The song select's lifecycle: building the scene, the records and the songs on them, the view kept from
// one select scene to the next, what the play button stores before the play, and the clean-up.
#include "scenes/select/GameSelect.h"

#include "app/GameMain.h"
#include "app/PlayStart.h"
#include "app/GameMainScenes.h"

#include "NeL/Catalogue.h"

#include "engine/base/log.h"
#include "engine/core/texture.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
constexpr const char* kMusic = "sound/selectbgm.ogg";
constexpr const char* kButtonSound = "sound/button.ogg";
constexpr const char* kEffects[] = {"sound/button.ogg",    "sound/select.ogg",   "sound/rank_s_a.ogg",
                                    "sound/rank_b_c.ogg",  "sound/rank_d_f.ogg", "sound/neon.ogg",
                                    "sound/title_menu.ogg"};
constexpr float kCoverScale = 0.7f;

int catalogueSongs() {
    return _nel_record_list::GetRecordListNameList().GetCnt();
}
} // namespace

// The select has no background handling of its own.
const SceneRegistration scene_registry::kSelect{&CGameSelect::scene, nullptr, nullptr};

static_assert(CGameSelect::kMaxLps == GameRecord::kLps && CGameSelect::kSlotsPerLp == GameRecord::kSlots &&
                  CGameSelect::kMaxLps <= CGameMain::kLpSlots,
              "every record has a row of bests and a remembered view");
static_assert(CGameSelect::kSlotsPerLp == PlayStart::kSongsPerLp);

vk::Scene* CGameSelect::scene() {
    return sceneWith(&CGameSelect::node);
}

CGameSelect* CGameSelect::node() {
    return initAutoreleased(new CGameSelect());
}

CGameSelect::~CGameSelect() {
    m_pGameMain->GameSaveFile();
    gameSelectDestroy();
}

// ---- records and songs ----

int CGameSelect::recordsFor(int songs) {
    const int own = std::max(0, songs - kShippedLps * kSlotsPerLp);
    return std::min(kMaxLps, kShippedLps + (own + kSlotsPerLp - 1) / kSlotsPerLp);
}

int CGameSelect::songsOnRecord(int lp, int songs) {
    // The shipped records always show ten slots; a short catalogue leaves some of them empty.
    if (lp < kShippedLps) return kSlotsPerLp;
    return std::clamp(songs - lp * kSlotsPerLp, 0, kSlotsPerLp);
}

bool CGameSelect::hasSong(int song) {
    return song >= 0 && song < catalogueSongs();
}

int CGameSelect::baseOf(int lp) const {
    int base = 0;
    for (int i = 0; i < lp && i < m_nLpTotal; ++i)
        base += m_pLpSongCounts[i];
    return base;
}

int CGameSelect::songOf(int lp, int slot) const {
    if (!m_pSongOrder || lp < 0 || lp >= m_nLpTotal || slot < 0 || slot >= m_pLpSongCounts[lp]) return -1;
    return m_pSongOrder[baseOf(lp) + slot];
}

// ---- creation ----

bool CGameSelect::init() {
    assert(m_pGameMain && "the select needs the game state the logo scene makes");
    if (!vk::Layer::init()) return true;
    CGameMain& game = *m_pGameMain;
    const vk::Size w = win();

    m_bDragRecord = m_bDragDial = m_bDragJog = m_bDragKnob = false;
    m_bInputLocked = false;
    m_dAngle = kStartAngle;
    m_nTargetSlot = 0;
    m_bReleasePending = true;
    m_nSlot = 0;
    m_nSong = 0;
    m_fSnapRange = 0;
    m_nLpSongCount = kSlotsPerLp;
    for (int i = 0; i < kSlotsPerLp; ++i) {
        m_fCoverX[i] = w.width / 2;
        m_fCoverY[i] = w.height / 2;
    }

    // The records follow the catalogue: the player's own songs come after the twenty shipped ones.
    const int songs = catalogueSongs();
    game.m_nLpCount = recordsFor(songs);
    m_nLpTotal = game.m_nLpCount;
    m_pLpSongCounts = static_cast<int*>(std::calloc(size_t(m_nLpTotal), sizeof(int)));
    int positions = 0;
    for (int lp = 0; lp < m_nLpTotal; ++lp)
        positions += m_pLpSongCounts[lp] = songsOnRecord(lp, songs);
    m_pSongOrder = static_cast<int*>(std::calloc(size_t(positions), sizeof(int)));
    for (int i = 0; i < positions; ++i)
        m_pSongOrder[i] = i;
    m_nCoverCount = positions;
    if (songs > positions)
        vk::log("select: the catalogue lists %d songs; the records hold %d, the rest are not shown", songs,
                positions);
    const int empty = std::max(0, kShippedLps * kSlotsPerLp - songs);
    if (empty > 0)
        vk::log(
            "select: the catalogue lists %d songs; %d slots of the shipped records are empty and cannot be "
            "played",
            songs, empty);

    game.m_nLastLp = std::clamp(game.m_nLastLp, 0, m_nLpTotal - 1);
    m_nLpSongCount = m_pLpSongCounts[game.m_nLastLp];
    m_nLp = 0;
    m_nLpMoveDir = kLpMoveNone;
    m_bLpChanging = false;

    game.GameLoadFile();

    m_pLayerBase = vk::Layer::create();
    m_pLayerCover = vk::Layer::create();
    m_pLayerMenu = vk::Layer::create();
    m_pLayerHelp = vk::Layer::create();
    addChild(m_pLayerBase, kBaseLayerTag, kBaseLayerTag);
    addChild(m_pLayerCover, kCoverLayerTag, kCoverLayerTag);
    addChild(m_pLayerMenu, kMenuLayerTag, kMenuLayerTag);
    addChild(m_pLayerHelp, kHelpLayerTag, kHelpLayerTag);

    setBG();
    setLP();
    setSelUi();
    for (const char* effect : kEffects)
        game.m_pAudio->preloadEffect(effect);
    setLevel();
    selectStateCtrl(0);
    game.m_pAudio->playMusic(kMusic, true);
    setTouchEnabled(true);
    setKeyboardEnabled(true);
    setBackKeyEnabled(true);
    setScrollUi();

    // The jog and the buttons take their places from the panel.
    setInfo(selectedSong());
    setJogUi();
    setButtonUi();
    if (vk::MenuItemImage* play = menuItem(kPlayTag)) play->setEnabled(playable());

    m_bBusy = false;
    AutoPosition();
    startStep();
    if (game.m_record.m_bJogInfoSeen != 1) ShowJogInfo();
    return true;
}

void CGameSelect::setBG() {
    const vk::Size w = win();
    addBase("image/bg_select.png", {w.width / 2, w.height / 2}, vk::kNoTag, 0, true);
}

void CGameSelect::setScrollUi() {
    CGameMain& game = *m_pGameMain;
    for (int k = 0; k < m_nCoverCount; ++k) {
        char image[40];
        std::snprintf(image, sizeof image, "image/NO0%d.png", k + 1);
        // A slot the catalogue has no song for shows an empty sleeve: nothing.
        vk::Sprite* cover = hasSong(k) ? vk::Sprite::create(image) : vk::Sprite::createWithTexture(nullptr);
        cover->setScale(kCoverScale);
        game.setMainScale(cover, false);
        m_pLayerCover->addChild(cover, 0, k);
    }
    if (game.m_bSelectRestore == 0) {
        game.m_nCurLp = 0;
    } else {
        // A view from a catalogue that had more records than this one falls back to the first record.
        const bool fits = game.m_nCurLp >= 0 && game.m_nCurLp < m_nLpTotal;
        m_nLp = fits ? game.m_nCurLp : 0;
        m_nLpSongCount = m_pLpSongCounts[m_nLp];
        m_nSong = game.m_nSelectSaved;
        m_nTargetSlot =
            fits && game.m_nCurSlot >= 0 && game.m_nCurSlot < m_nLpSongCount ? game.m_nCurSlot : 0;
        m_nSlot =
            fits && game.m_nSelectSlot >= 0 && game.m_nSelectSlot < m_nLpSongCount ? game.m_nSelectSlot : 0;
        game.m_nCurLp = m_nLp;
    }
    m_nLpSongCount = m_pLpSongCounts[m_nLp];
    songScroll(0, false);
    m_fSpinSpeed = kTapSpeed;
}

void CGameSelect::selectStateCtrl(int flag) {
    m_pLayerCover->setVisible(false);
    if (flag == 0) m_pLayerCover->setVisible(true);
}

void CGameSelect::saveCurLpSelectSong(int lp) {
    if (lp >= 0 && lp < CGameMain::kLpSlots) m_pGameMain->m_nLpSlot[lp] = m_nSlot;
}

void CGameSelect::getCurLpSelectSong(int lp) {
    if (lp < 0 || lp >= m_nLpTotal) return;
    const int slot = m_pGameMain->m_nLpSlot[lp];
    m_nSlot = slot >= 0 && slot < m_pLpSongCounts[lp] ? slot : 0;
    m_pGameMain->m_nCurLp = lp;
}

// ---- the two buttons ----

void CGameSelect::selectBack_Play(vk::Ref* sender) {
    CGameMain& game = *m_pGameMain;
    game.m_pAudio->playEffect(kButtonSound);
    game.m_nLastLp = m_nLp;
    switch (static_cast<vk::Node*>(sender)->tag()) {
    case kPlayTag: {
        if (!playable()) {
            vk::log("select: slot %d of record %d holds no song; nothing to play", m_nSlot, m_nLp + 1);
            return;
        }
        if (vk::Menu* menu = buttonMenu()) menu->setEnabled(false);
        m_bBusy = true;
        game.m_nSelectSaved = m_nSong;
        game.m_nCurSlot = m_nTargetSlot;
        game.m_fLpSaved[m_nLp] = float(m_dAngle);
        game.m_bSelectRestore = 1;
        if (game.m_record.m_bShowPlayHelp) {
            ShowInfoNHelp();
            game.GameSaveFile();
            return;
        }
        // The song played is the selected one, and its bests must land in its own row: the snap target
        // lags behind the selection during a drag and after a cancelled touch, so it cannot say where.
        PlayStart::StoreSong(game, selectedSong());
        game.changeState(CGameMain::kStatePlay);
        break;
    }
    case kHomeTag:
        game.changeState(CGameMain::kStateTitle);
        break;
    default:
        break;
    }
}

void CGameSelect::gameSelectDestroy() {
    std::free(m_pLpSongCounts);
    std::free(m_pSongOrder);
    m_pLpSongCounts = nullptr;
    m_pSongOrder = nullptr;
    // The next scene is built by now: what it registered stays, as does whatever is still in use.
    vk::SpriteFrameCache::shared().removeUnused();
    vk::TextureCache::shared().removeUnused();
    m_pGameMain->m_pAudio->removeUnusedSamples();
}

// ---- building blocks ----

vk::Size CGameSelect::win() {
    return m_pGameMain->m_winSize;
}

vk::Sprite* CGameSelect::addBase(const std::string& image, vk::Vec2 pos, int tag, int z, bool byWidth,
                                 vk::Vec2 anchor) {
    vk::Sprite* sprite = vk::Sprite::create(image);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(pos);
    m_pGameMain->setMainScale(sprite, byWidth);
    m_pLayerBase->addChild(sprite, z, tag);
    return sprite;
}

vk::Menu* CGameSelect::buttonMenu() const {
    return m_pLayerMenu ? static_cast<vk::Menu*>(m_pLayerMenu->childByTag(kMenuTag)) : nullptr;
}

vk::MenuItemImage* CGameSelect::menuItem(int tag) const {
    vk::Menu* menu = buttonMenu();
    return menu ? static_cast<vk::MenuItemImage*>(menu->childByTag(tag)) : nullptr;
}
