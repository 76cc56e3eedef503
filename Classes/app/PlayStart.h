// A play started without the song select (the program's --play, in the run description): the song,
// level and mode stored the way the select stores them, so the play scene, its result and the bests
// cannot tell the difference.
#pragma once

class CGameMain;

namespace PlayStart {

// Every song's place on the records: song number = 10 × LP + slot, for the two shipped records and for
// the player's own songs on the records after them. The bests of a song are kept in that LP's row.
inline constexpr int kSongsPerLp = 10;
inline int LpOf(int song) {
    return song / kSongsPerLp;
}
inline int SlotOf(int song) {
    return song % kSongsPerLp;
}

// What a play of the song needs, as the select and --play both store it before changeState(3): the song
// number, the LP and slot its bests are kept under, its jacket image and its list and chart names.
void StoreSong(CGameMain& game, int song);

// What the select stores before changeState(3), for the play the run asks for (game.m_run.play): song
// number, the LP and slot the bests are kept under, the jacket image, the song's list and chart names,
// level, travel time and mode. Answers false (and stores nothing) without a request; the request is
// used up.
bool Apply(CGameMain& game);

} // namespace PlayStart
