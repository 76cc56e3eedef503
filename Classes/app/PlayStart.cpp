// The request comes with the run description, which the logo hands to the game state it creates.
#include "app/PlayStart.h"

#include "app/GameMain.h"

#include "NeL/PlayRules.h"

#include <cstdio>

namespace PlayStart {

void StoreSong(CGameMain& game, int song) {
    game.m_nPlaySong = song;
    game.m_nCurLp = LpOf(song);
    game.m_nCurSlot = SlotOf(song);
    char jacket[40];
    std::snprintf(jacket, sizeof jacket, "image/NO0%d.png", song + 1);
    game.m_pszJacketPath = jacket;
    game.setPlaySongInfo(song);
}

bool Apply(CGameMain& game) {
    if (!game.m_run.play) return false;
    const vk::PlayRequest r = *game.m_run.play;
    game.m_run.play.reset();

    StoreSong(game, r.song);
    game.m_nLastLp = game.m_nCurLp;
    game.m_nLevel = PlayRules::ValidLevel(r.level);
    game.m_fNoteTravelTime = PlayRules::TravelSeconds(game.m_nLevel);
    game.m_bAutoPlay = r.autoPlay ? 1 : 0;
    return true;
}

} // namespace PlayStart
