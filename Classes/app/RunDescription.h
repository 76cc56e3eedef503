// What the program tells the game about the run it starts: the folder it keeps its data in, how late
// the sound is heard, a song to play straight after the logo and who watches the plays. The program
// builds it once; the application hands it to CGameMain, where the scenes read it.
#pragma once

#include "app/PlayObserver.h"

#include "NeL/PlayRules.h"

#include <optional>
#include <string>

namespace vk {

// A song to play without the song select, stored as the select stores its choice.
struct PlayRequest {
    int song = 0;                        // 0..19: 10 × LP + slot
    int level = PlayRules::kMiddleLevel; // 0..2, as CGameMain::m_nLevel
    bool autoPlay = false;
};

struct RunDescription {
    // The writable folder of the run: the save record's. A replay's is a scratch copy of the player's,
    // so its result screen changes nothing of theirs. Empty: the engine's default.
    std::string dataDir;
    // How late the player hears the sound: the play's clock is shifted by it, so that notes meet the
    // judgment line when their music is heard rather than when it is mixed.
    int audioOffsetMs = 0;
    std::optional<PlayRequest> play;
    // Told of each play's start and result; null when nothing watches.
    PlayObserver* observer = nullptr;
};

} // namespace vk
