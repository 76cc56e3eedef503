// The built-in instrument's key names: key k = octave × 12 + semitone, "C0" for key 0 up to "B9" for key 119.
// The sample file of a key carries its name, so the table is the one source of those names.
#pragma once

#include "NeL/VTString.h"

class _nel_note_name {
public:
    // Ten octaves (0..9) of twelve semitones: the keys the built-in instrument has samples for.
    static constexpr int kKeyCnt = 120;

    static int GetCnt() { return kKeyCnt; }
    // The name of key k; the empty string for a k outside 0..kKeyCnt-1.
    static const CVTString& GetName(int k);
};
