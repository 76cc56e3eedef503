// The desktop's own settings, kept in settings.ini in the data folder beside (never inside) the save
// record: the lane and fever keys, the audio offset, and the window.
//
//   # comments start with '#'
//   [keys]
//   lanes4 = D, F, J, K          one SDL key name per lane, left to right, comma-separated
//   lanes5 = D, F, Space, J, K
//   lanes6 = S, D, F, J, K, L
//   fever = Left Shift, Right Shift
//   [audio]
//   offset_ms = auto             whole milliseconds, or auto: the audio device's measured latency
//   [window]
//   fullscreen = no              yes or no
//   width = 1024
//   height = 768
//
// A file is read whole; a line that is not understood (an unknown key, a bad value) is reported and its
// setting keeps its default, so one typo never loses the rest. A setting given twice is reported too;
// the last one counts.
#pragma once

#include "engine/core/keys.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// The smallest window the game lays out in (its pictures and buttons need this much room).
inline constexpr int kMinWindowWidth = 480;
inline constexpr int kMinWindowHeight = 320;
// No display is larger.
inline constexpr int kMaxWindowSideSetting = 16384;
// Far beyond any device's latency: an offset past it is a typo.
inline constexpr int kMaxOffsetMs = 1000;
// A settings file is a few hundred bytes; anything much larger is not one.
inline constexpr size_t kMaxSettingsBytes = 64 * 1024;
// Problems reported from one file; the rest are counted in one more line.
inline constexpr size_t kMaxSettingsProblems = 10;

inline constexpr const char* kSettingsFileName = "settings.ini";

struct DesktopSettings {
    KeyBindings keys = KeyBindings::defaults();
    std::optional<int> offsetMs; // none: the device's latency when it can be measured, else 0
    bool fullscreen = false;
    int width = 1024, height = 768;

    bool operator==(const DesktopSettings&) const = default;
};

// Parses a whole file. Every setting the text does not give well keeps the value it had in settings;
// each line that was not taken adds one problem ("line 3: unknown setting 'foo'"). Safe on any bytes.
void parseSettings(std::string_view text, DesktopSettings& settings, std::vector<std::string>& problems);
// The text parseSettings reads back as the same settings, with comments that explain each line.
std::string formatSettings(const DesktopSettings& settings);

// What loading the file found.
struct SettingsLoad {
    bool found = false;      // the file was there and read
    bool repaired = false;   // it had problems: rewriting it drops them
    bool unreadable = false; // something is there that cannot be read: it is never written over
};

// Reads path into settings (defaults where it says nothing or is wrong) and logs each problem once,
// with the file's name. A missing file is no problem and logs nothing; a temporary left by a save cut
// short is removed.
SettingsLoad loadSettings(const std::string& path, DesktopSettings& settings);
// Writes the file whole or not at all; false, with one line logged, when it cannot be written.
bool saveSettings(const std::string& path, const DesktopSettings& settings);

} // namespace vk
