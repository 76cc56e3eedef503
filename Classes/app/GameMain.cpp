// CGameMain's construction, its one-time set-up (save record and volumes, common sound effects, song
// catalogue, all ready before the first scene after the logo) and the song names handed to the play scene.
#include "app/GameMain.h"

#include "app/GameMessageBox.h"

#include "engine/core/director.h"

CGameMain* m_pGameMain = nullptr;

namespace {
// Effects every scene may play, loaded once so the first press of a button does not stall.
constexpr const char* kCommonEffects[] = {
    "sound/button.ogg",   "sound/select.ogg",   "sound/knob.ogg", "sound/rank_s_a.ogg",
    "sound/rank_b_c.ogg", "sound/rank_d_f.ogg", "sound/neon.ogg", "sound/title_menu.ogg",
};
} // namespace

CGameMain::CGameMain() = default;

CGameMain::~CGameMain() {
    gameDestroy();
}

// The runtime members start at their initialisers: gameInit runs once, right after construction.
bool CGameMain::gameInit() {
    installMessageBoxLook(); // the quit question and other boxes in the game's own style
    m_pAudio = &vk::Audio::shared();
    m_winSize = vk::Director::shared().winSize();

    if (GameLoadFile()) {
        m_pAudio->setMusicVolume(m_record.m_fBgmVolume);
        m_pAudio->setEffectsVolume(m_record.m_fEffVolume);
    } else {
        makeFreshRecord();
        m_pAudio->setMusicVolume(1.0f);
        m_pAudio->setEffectsVolume(1.0f);
        GameSaveFile();
    }

    m_bSceneRunning = 0;
    m_pAudio->pauseMusic();
    m_bSceneRunning = 1;

    for (vk::Vec2& touch : m_touchPos)
        touch = vk::Vec2();
    for (const char* effect : kCommonEffects)
        m_pAudio->preloadEffect(effect);

    m_nel.Create(true);
    return true;
}

void CGameMain::gameDestroy() {}

void CGameMain::setPlaySongInfo(int song) {
    _nel_record_list list;
    const CVTString listName = list.GetRecordListNameList().GetName(song);
    m_pszRecordListName.assign(listName.data(), listName.length());
    m_songTag = list.GetRecordTag(listName);
    const CVTString dataName = list.GetRecordDataName(listName, 0);
    m_pszRecordDataName.assign(dataName.data(), dataName.length());
}
