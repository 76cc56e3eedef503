// settings.ini: a line-by-line reader that takes what it understands and names what it does not, and a
// writer whose output the reader takes back whole.
#include "platform/linux/desktop_settings.h"

#include "engine/backend/common/key_names.h"
#include "engine/base/files.h"
#include "engine/base/log.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace vk {
namespace {

// Settings travel between text and DesktopSettings here. parseSettings cuts the text into lines,
// follows the current section and hands each name and value to apply, which either stores the
// value or returns the complaint. formatSettings goes the other way and shares lanesName with
// apply, so both use the same lane names. loadSettings and saveSettings add the file access, and
// loadSettings also the log lines. A value is checked in full before its field changes, so a
// refused one leaves the field as it was.
std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only A to Z change, whatever the locale; bytes of other characters pass through as they are.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
    return out;
}

std::string quoted(std::string_view s) {
    return "'" + forLog(s) + "'";
}

// The number must fill the whole text: "40ms" stops at the m and is refused, as are an empty text,
// a lone "+" and a number too large for int. value changes only on success.
bool parseWhole(std::string_view text, int& value) {
    int v = 0;
    const char* begin = text.data();
    if (!text.empty() && text.front() == '+') ++begin; // "+40" reads as 40; from_chars refuses the sign
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || begin == end) return false;
    value = v;
    return true;
}

// Keys the game keeps for itself: back, the menus' Enter and the fullscreen switch.
bool reserved(KeyCode key) {
    return key == keys::kEscape || keys::isEnter(key) || key == keys::kF11;
}

// A comma-separated list of exactly `count` different keys (count 0: one or more).
bool parseKeyList(std::string_view text, size_t count, std::vector<KeyCode>& out) {
    std::vector<KeyCode> list;
    size_t start = 0;
    // Less than or equal, so that what follows a final comma is looked up as a name too, even when
    // it is empty. For "D, F" start goes 0, 2, 5 and the loop ends, as 5 is past the size of 4.
    while (start <= text.size()) {
        const size_t comma = std::min(text.find(',', start), text.size());
        KeyCode key = 0;
        if (!keyFromName(trim(text.substr(start, comma - start)), key) || reserved(key)) return false;
        if (std::find(list.begin(), list.end(), key) != list.end()) return false;
        list.push_back(key);
        // Stops an overlong list early. With count 0 this is the only upper limit, kMaxKeyLanes
        // keys; otherwise the exact number is checked after the loop.
        if (list.size() > std::max<size_t>(count, kMaxKeyLanes)) return false;
        start = comma + 1;
    }
    if (count != 0 && list.size() != count) return false;
    // The caller's list is replaced only here, so a refused line leaves its keys alone.
    out = std::move(list);
    return true;
}

// Joins with the comma that parseKeyList splits on; the reader trims the space after it.
std::string keyList(const std::vector<KeyCode>& keys) {
    std::string out;
    for (KeyCode k : keys)
        out += (out.empty() ? "" : ", ") + keyName(k);
    return out;
}

std::string lanesName(int lanes) {
    return "lanes" + std::to_string(lanes);
}

// Applies one "name = value" of a section; an empty answer means it was taken.
std::string apply(const std::string& section, const std::string& name, std::string_view value,
                  DesktopSettings& s) {
    const std::string where = section.empty() ? name : section + "." + name;
    // Only builds the message. Each caller returns it before anything is stored in s.
    const auto bad = [&](const char* expected) {
        return "bad value " + quoted(value) + " for " + where + " (" + expected + "; the default is kept)";
    };
    if (section == "keys") {
        for (int lanes = kMinKeyLanes; lanes <= kMaxKeyLanes; ++lanes) {
            if (name != lanesName(lanes)) continue;
            // Rows are stored from the smallest lane count up, so kMinKeyLanes lanes use index 0.
            std::vector<KeyCode>& row = s.keys.lanes[size_t(lanes - kMinKeyLanes)];
            if (!parseKeyList(value, size_t(lanes), row))
                return bad((std::to_string(lanes) + " different key names, comma-separated").c_str());
            return {};
        }
        if (name == "fever") {
            if (!parseKeyList(value, 0, s.keys.fever)) return bad("different key names, comma-separated");
            return {};
        }
    } else if (section == "audio" && name == "offset_ms") {
        if (lower(value) == "auto") {
            // Clears a number that an earlier line may have set, so the last line counts here too.
            s.offsetMs.reset();
            return {};
        }
        int ms = 0;
        // Both ends are allowed: -1000 and 1000 pass, 1001 does not.
        if (!parseWhole(value, ms) || ms < -kMaxOffsetMs || ms > kMaxOffsetMs)
            return bad(("auto or whole milliseconds from " + std::to_string(-kMaxOffsetMs) + " to " +
                        std::to_string(kMaxOffsetMs))
                           .c_str());
        s.offsetMs = ms;
        return {};
    } else if (section == "window") {
        if (name == "fullscreen") {
            const std::string v = lower(value);
            if (v == "yes" || v == "true" || v == "1") {
                s.fullscreen = true;
            } else if (v == "no" || v == "false" || v == "0") {
                s.fullscreen = false;
            } else {
                return bad("yes or no");
            }
            return {};
        }
        if (name == "width" || name == "height") {
            // The two sides have different minimums: 400 is refused as a width but taken as a
            // height.
            const int least = name == "width" ? kMinWindowWidth : kMinWindowHeight;
            int px = 0;
            if (!parseWhole(value, px) || px < least || px > kMaxWindowSideSetting)
                return bad(
                    ("pixels from " + std::to_string(least) + " to " + std::to_string(kMaxWindowSideSetting))
                        .c_str());
            (name == "width" ? s.width : s.height) = px;
            return {};
        }
    }
    // Reached by an unknown name in a known section, and by any setting placed before the first
    // header, where section is still empty.
    return "unknown setting " + quoted(where) + " (ignored)";
}

} // namespace

void parseSettings(std::string_view text, DesktopSettings& settings, std::vector<std::string>& problems) {
    // Checked before any line is read, so settings stay exactly as they came in. A text of exactly
    // 65,536 bytes is still read.
    if (text.size() > kMaxSettingsBytes) {
        problems.push_back("larger than " + std::to_string(kMaxSettingsBytes / 1024) +
                           " KiB, not a settings file (the defaults are used)");
        return;
    }
    std::string section;
    std::map<std::string, int> given; // the line each setting was first taken from, by section.name
    int lineNo = 0;
    size_t start = 0;
    while (start < text.size()) {
        // A last line without a newline ends at the end of the text; start then moves past it and
        // the loop stops.
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        // Cut before the line is looked at, so a '#' can never be part of a name or a value.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;
        const std::string at = "line " + std::to_string(lineNo) + ": ";
        if (line.front() == '[') {
            // The length check refuses "[]". "[ ]" passes it, trims to an empty name and is
            // reported as an unknown section below.
            if (line.back() != ']' || line.size() < 3) {
                problems.push_back(at + "bad section " + quoted(line));
                // Mutes the lines that follow until the next good header; otherwise they would be
                // taken for settings of the section before.
                section = "?";
                continue;
            }
            section = lower(trim(line.substr(1, line.size() - 2)));
            if (section != "keys" && section != "audio" && section != "window") {
                problems.push_back(at + "unknown section " + quoted(line) + " (its settings are ignored)");
                section = "?";
            }
            continue;
        }
        if (section == "?") continue; // reported once, at its header
        // The first '=' divides the line; a later one belongs to the value.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            problems.push_back(at + "expected name = value, found " + quoted(line));
            continue;
        }
        const std::string name = lower(trim(line.substr(0, eq)));
        // The value is stored before the check for repeats, which is how the last line wins. A
        // refused line is not noted in given, so a good one after it is no repeat.
        if (std::string problem = apply(section, name, trim(line.substr(eq + 1)), settings);
            !problem.empty()) {
            problems.push_back(at + problem);
            continue;
        }
        const std::string where = section.empty() ? name : section + "." + name;
        // emplace keeps the first entry, so a third mention still names the first line. A repeat
        // counts as a problem although its value is taken.
        if (const auto [first, isNew] = given.emplace(where, lineNo); !isNew)
            problems.push_back(at + where + " is given again (first on line " +
                               std::to_string(first->second) + "); this one is taken");
    }
}

// Every name and value written here must be one that apply accepts, so a new setting needs a
// change in both.
std::string formatSettings(const DesktopSettings& s) {
    std::string out =
        "# Vinyl Keys on the desktop. Key names as SDL spells them: D, Space, Left Shift, Up ...\n"
        "[keys]\n"
        "# the lane keys, left to right, for charts of 4, 5 and 6 lanes\n";
    for (int lanes = kMinKeyLanes; lanes <= kMaxKeyLanes; ++lanes)
        out += lanesName(lanes) + " = " + keyList(s.keys.lanesFor(lanes)) + "\n";
    out += "fever = " + keyList(s.keys.fever) + "\n";
    out += "[audio]\n"
           "# how many milliseconds the sound reaches you late; auto: what the audio device reports\n"
           "offset_ms = " +
           (s.offsetMs ? std::to_string(*s.offsetMs) : std::string("auto")) + "\n";
    out += "[window]\n"
           "fullscreen = " +
           std::string(s.fullscreen ? "yes" : "no") + "\n" + "width = " + std::to_string(s.width) + "\n" +
           "height = " + std::to_string(s.height) + "\n";
    return out;
}

SettingsLoad loadSettings(const std::string& path, DesktopSettings& settings) {
    SettingsLoad result;
    // Comes before the check for the file, so a leftover is cleared even where no settings file
    // exists.
    Files::removeUnfinishedWrite(path);
    if (!Files::present(path)) return result;
    std::vector<unsigned char> bytes;
    std::string why;
    if (!Files::shared().readWhole(path, bytes, why)) {
        log("cannot read the settings %s (%s); the defaults are used and it is left as it is", path.c_str(),
            why.c_str());
        result.unreadable = true;
        return result;
    }
    result.found = true;
    std::vector<std::string> problems;
    // Starts from the caller's values, so whatever the file leaves out or gets wrong keeps them.
    DesktopSettings read = settings;
    parseSettings(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), read,
                  problems);
    settings = read;
    for (size_t i = 0; i < problems.size() && i < kMaxSettingsProblems; ++i)
        log("settings %s: %s", path.c_str(), problems[i].c_str());
    // The condition also keeps the unsigned subtraction from wrapping. With 13 problems ten are
    // logged one by one, then "3 more problems".
    if (problems.size() > kMaxSettingsProblems)
        log("settings %s: %zu more problems", path.c_str(), problems.size() - kMaxSettingsProblems);
    result.repaired = !problems.empty();
    return result;
}

// Does not look at what loading found: a caller must check SettingsLoad::unreadable first, or a
// file that could not be read would be replaced.
bool saveSettings(const std::string& path, const DesktopSettings& settings) {
    return Files::writeAtomic(path, formatSettings(settings));
}

} // namespace vk
