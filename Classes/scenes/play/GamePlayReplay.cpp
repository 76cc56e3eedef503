// What the play tells the observer of its run (CGameMain::m_run): its song, level and audio offset as
// it is built, and its result as the result screen is. The desktop records manual plays from these and
// checks replays against them; the play itself does not depend on anyone listening.
#include "scenes/play/GamePlay.h"

#include "app/GameMain.h"

#include <cctype>
#include <cstring>

void CGamePlay::reportPlayBegan() {
    const CGameMain& game = *m_pGameMain;
    vk::PlayObserver* observer = game.m_run.observer;
    if (!observer) return;
    observer->playBegan({game.m_pszRecordListName, PlayRules::ShownLevel(game.m_nLevel),
                         game.m_bAutoPlay != 0, game.m_run.audioOffsetMs});
}

void CGamePlay::reportPlayResult(const char* rankImage) {
    vk::PlayObserver* observer = m_pGameMain->m_run.observer;
    if (!observer) return;
    vk::PlayResult result;
    result.score = m_nScore;
    result.perfect = m_nCntPerfect;
    result.great = m_nCntGreat;
    result.good = m_nCntGood;
    result.bad = m_nCntBad;
    result.miss = m_nCntMiss;
    result.maxCombo = m_nMaxCombo;
    // The rank image is named after its letter, which follows "rank_".
    const char* letter = rankImage ? std::strstr(rankImage, "rank_") : nullptr;
    if (letter && letter[5])
        result.rank = std::string(1, char(std::toupper(static_cast<unsigned char>(letter[5]))));
    observer->playEnded(result);
}
