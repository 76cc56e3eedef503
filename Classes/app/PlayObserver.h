// What a play tells whoever watches it: that a play began (which song, which level, how late its sound
// is heard) and how it ended. The desktop program records every manual play through it and checks a
// replayed play against its recording; the game only reports, to the observer of its run description.
#pragma once

#include <string>

namespace vk {

struct PlayInfo {
    std::string song; // the song's folder in the catalogue
    int level = 1;    // 1 to 3, as the program's --level
    bool autoPlay = false;
    int audioOffsetMs = 0; // what the play's clock is shifted by
};

struct PlayResult {
    int score = 0;
    int perfect = 0, great = 0, good = 0, bad = 0, miss = 0;
    int maxCombo = 0;
    std::string rank; // the rank letter shown
    bool operator==(const PlayResult&) const = default;
};

class PlayObserver {
public:
    virtual ~PlayObserver() = default;
    // Called while the play scene is built, in the frame that asked for it.
    virtual void playBegan(const PlayInfo& info) = 0;
    // Called as the result screen is built.
    virtual void playEnded(const PlayResult& result) = 0;
};

} // namespace vk
