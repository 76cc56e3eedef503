// The request lives outside CGameMain because the program makes it before the game state exists (the
// logo creates that).
#include "app/PlayStart.h"

#include "app/GameMain.h"

#include "NeL/PlayRules.h"

#include <cstdio>

namespace PlayStart {
namespace {

struct Asked {
    bool pending = false;
    int song = 0;
    int level = PlayRules::kMiddleLevel;
    bool autoPlay = false;
};

Asked& request() {
    static Asked r;
    return r;
}

} // namespace

void StoreSong(CGameMain& game, int song) {
    game.m_nPlaySong = song;
    game.m_nCurLp = LpOf(song);
    game.m_nCurSlot = SlotOf(song);
    char jacket[40];
    std::snprintf(jacket, sizeof jacket, "image/NO0%d.png", song + 1);
    game.m_pszJacketPath = jacket;
    game.setPlaySongInfo(song);
}

void Request(int song, int level, bool autoPlay) {
    request() = {true, song, level, autoPlay};
}

bool Pending() {
    return request().pending;
}

void Cancel() {
    request().pending = false;
}

bool Apply(CGameMain& game) {
    if (!request().pending) return false;
    const Asked r = request();
    request().pending = false;

    StoreSong(game, r.song);
    game.m_nLastLp = game.m_nCurLp;
    game.m_nLevel = PlayRules::ValidLevel(r.level);
    game.m_fNoteTravelTime = PlayRules::TravelSeconds(game.m_nLevel);
    game.m_bAutoPlay = r.autoPlay ? 1 : 0;
    return true;
}

} // namespace PlayStart
