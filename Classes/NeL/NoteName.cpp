// The note-name table, built once on first use and never changed afterwards.
// Semitone names first, then the octave digit: index 60 is "C5", 69 is "A5".
#include "NeL/NoteName.h"

#include <array>

namespace {
constexpr int kSemitones = 12;
constexpr const char* kSemitoneName[kSemitones] = {"C",  "C#", "D",  "D#", "E",  "F",
                                                   "F#", "G",  "G#", "A",  "A#", "B"};

const std::array<CVTString, _nel_note_name::kKeyCnt>& noteNames() {
    static const std::array<CVTString, _nel_note_name::kKeyCnt> table = [] {
        std::array<CVTString, _nel_note_name::kKeyCnt> names;
        for (int k = 0; k < _nel_note_name::kKeyCnt; ++k) {
            const char octave = static_cast<char>('0' + k / kSemitones);
            names[k] = CVTString(kSemitoneName[k % kSemitones]) + CVTString(&octave, 1);
        }
        return names;
    }();
    return table;
}
} // namespace

const CVTString& _nel_note_name::GetName(int k) {
    static const CVTString empty;
    if (k < 0 || k >= kKeyCnt) return empty;
    return noteNames()[k];
}
