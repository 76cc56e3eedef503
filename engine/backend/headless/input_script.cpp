// The input-script parser. Every field is checked, and a line either parses whole or the script is
// refused, so a typo never turns into a touch at the wrong place or time.
#include "engine/backend/headless/input_script.h"

#include "engine/backend/common/key_names.h"
#include "engine/backend/common/script_values.h"
#include "engine/base/log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace vk {
namespace {

struct KindName {
    const char* name;
    InputEvent::Kind kind;
    bool touch;
};
// The touch flag decides how many fields parseLine demands. "key" is not listed because parseLine
// hands it to parseKey before searching this table.
constexpr KindName kKinds[] = {
    {"down", InputEvent::Kind::TouchDown, true}, {"move", InputEvent::Kind::TouchMove, true},
    {"up", InputEvent::Kind::TouchUp, true},     {"cancel", InputEvent::Kind::TouchCancel, true},
    {"back", InputEvent::Kind::Back, false},     {"suspend", InputEvent::Kind::Suspend, false},
    {"resume", InputEvent::Kind::Resume, false}, {"quit", InputEvent::Kind::Quit, false},
};

// A field echoed in a message: quoted, cut short and printable, however long or binary the script is.
std::string quoted(std::string_view field) {
    return "'" + forLog(field) + "'";
}

// "<seconds> key down|up NAME": the name is the rest of the line, as some have spaces ("Left Shift").
std::string parseKey(const std::vector<std::string_view>& f, ScriptEvent& ev) {
    // f[0] is the time and f[1] the word "key", both already checked by parseLine, so the
    // direction is f[2] and the name starts at f[3].
    if (f.size() < 4) return "key needs down or up and a key name";
    if (f[2] != "down" && f[2] != "up") return "expected down or up after key, found " + quoted(f[2]);
    // The words are joined again with single spaces: the fields "Left" and "Shift" become "Left
    // Shift", whatever the spacing between them in the script.
    std::string name(f[3]);
    for (size_t i = 4; i < f.size(); ++i)
        name += " " + std::string(f[i]);
    KeyCode key = 0;
    if (!keyFromName(name, key))
        return "unknown key " + quoted(std::string_view(name)) + " (SDL key names: D, Space, Left Shift ...)";
    if (key == keys::kEscape) return "Escape is the back key: write '<seconds> back'";
    ev.event.kind = f[2] == "down" ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    ev.event.key = key;
    return {};
}

// Parses one line with content; an empty result means it is good.
std::string parseLine(const std::vector<std::string_view>& f, ScriptEvent& ev) {
    // f[0] can be read without a check because parseInputScript skips lines that have no fields.
    if (!parseSeconds(f[0], ev.atMicros))
        return "bad time " + quoted(f[0]) + " (seconds, 0 to " + std::to_string(int64_t(kMaxRunSeconds)) +
               ")";
    if (f.size() < 2) return "missing event after the time";
    if (f[1] == "key") return parseKey(f, ev);
    const KindName* kind = nullptr;
    for (const KindName& k : kKinds)
        if (f[1] == k.name) kind = &k;
    if (!kind)
        return "unknown event " + quoted(f[1]) +
               " (expected down, move, up, cancel, back, key, suspend, resume or quit)";
    ev.event.kind = kind->kind;
    // The count includes the time and the event name: a touch is time, name, id, x and y, the
    // others just the first two. Since two fields are certain by now, only a touch can come up
    // short, which is why that message names the touch fields. With too many, f[expected] is the
    // first surplus one.
    const size_t expected = kind->touch ? 5 : 2;
    if (f.size() < expected) return std::string(kind->name) + " needs <id> <x> <y>";
    if (f.size() > expected) return "unexpected " + quoted(f[expected]) + " after " + kind->name;
    if (!kind->touch) return {};
    if (!parseTouchId(f[2], ev.event.touchId))
        return "bad touch id " + quoted(f[2]) + " (0 to " + std::to_string(kMaxTouches - 1) + ")";
    if (!parseNumber(f[3], ev.event.window.x)) return "bad x " + quoted(f[3]);
    if (!parseNumber(f[4], ev.event.window.y)) return "bad y " + quoted(f[4]);
    return {};
}

} // namespace

bool parseInputScript(std::string_view text, const std::string& name, std::vector<ScriptEvent>& out,
                      std::string& error) {
    // Events gather in a local list and move to out only after the last line has parsed, which is
    // what leaves out untouched on an error.
    std::vector<ScriptEvent> events;
    int lineNo = 0;
    size_t start = 0;
    // A last line without a newline ends at text.size(), and start then passes the size and stops
    // the loop. For "a\nb" start goes 0, 2, 4. A text ending in a newline gives one more, empty
    // line, which is skipped.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        // Cut before the split, so a comment may follow an event on its line, and a line holding
        // only a comment has no fields.
        if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto f = splitWords(line);
        if (f.empty()) continue;
        ScriptEvent ev;
        ev.line = lineNo;
        if (std::string problem = parseLine(f, ev); !problem.empty()) {
            error = name + ":" + std::to_string(lineNo) + ": " + problem;
            return false;
        }
        events.push_back(ev);
    }
    out = std::move(events);
    return true;
}

bool loadInputScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error) {
    std::error_code ec;
    // Some systems let a folder be opened as a stream that then reads as nothing, and an empty
    // text is a valid script without events. The error code keeps a failed query from throwing; a
    // missing path goes on to the open below, which reports it.
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read the input script " + path + ": it is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the input script " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseInputScript(text.str(), path, out, error);
}

} // namespace vk
