// The frame table parser. It depends on nothing else of the engine (load() lives in
// atlas_table_file.cpp), so the art generator builds it on its own.
#include "engine/base/atlas_table.h"

#include <charconv>

namespace vk {
namespace {
// Turns the text of a frame table into named lists of frames indexed by frame number, and answers
// lookups in them. parse() works line by line: splitWords cuts a line into views of the text, the
// fields are checked, and only then is the frame stored with its strings copied, so the result
// outlives the caller's buffer. The first bad line ends the parse and discards the frames gathered
// so far. Lookups share find(), and a name or number that isn't there yields an undefined frame or
// a zero count.
constexpr size_t kFields = 7; // table, frame, image, x, y, width, height

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// A path is printable ASCII without spaces (resource paths are plain relative names).
bool isPathChar(char c) {
    return c > ' ' && c < 127;
}

// from_chars skips no leading space, takes no plus sign and reports overflow, and ptr must reach
// the end of the word, so "12x", "+5" and an empty word all fail. out is written only on success.
bool wholeNumber(std::string_view word, int most, int& out) {
    int value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 0 || value > most) return false;
    out = value;
    return true;
}

// The words of one line, up to a comment; false when there are more than `kFields`.
bool splitWords(std::string_view line, std::string_view (&words)[kFields], size_t& count) {
    count = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i == line.size() || line[i] == '#') break;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        // Tested before the store, so an eighth word never writes past the array.
        if (count == kFields) return false;
        words[count++] = line.substr(start, i - start);
    }
    return true;
}
} // namespace

AtlasTable AtlasTable::parse(std::string_view text, std::string* error) {
    AtlasTable table;
    auto fail = [&](size_t line, const std::string& why) {
        if (error) *error = "line " + std::to_string(line) + ": " + why;
        return AtlasTable();
    };
    // Cleared up front so that an empty error afterwards means success; load() uses this to tell a
    // damaged file from one without frames.
    if (error) error->clear();
    size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // On a last line without '\n', end is npos and end + 1 would wrap to 0, handing back the
        // same text for ever; emptying it ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::string_view words[kFields];
        size_t count = 0;
        if (!splitWords(line, words, count)) return fail(lineNumber, "more than 7 fields");
        if (count == 0) continue;
        if (count != kFields) return fail(lineNumber, "expected: table frame image x y width height");

        const std::string_view name = words[0], image = words[2];
        if (name.size() > kMaxNameLength) return fail(lineNumber, "table name too long");
        for (char c : name)
            if (!isNameChar(c)) return fail(lineNumber, "table names are letters, digits, '_' and '-'");
        if (image.size() > kMaxImageLength) return fail(lineNumber, "image path too long");
        for (char c : image)
            if (!isPathChar(c)) return fail(lineNumber, "image path holds a character that is not printable");
        int index = 0;
        if (!wholeNumber(words[1], kMaxFrames - 1, index))
            return fail(lineNumber,
                        "frame number is not a whole number from 0 to " + std::to_string(kMaxFrames - 1));
        int box[4] = {};
        for (int k = 0; k < 4; ++k)
            if (!wholeNumber(words[3 + k], kMaxCoordinate, box[k]))
                return fail(lineNumber, "x, y, width and height are whole numbers from 0 to " +
                                            std::to_string(kMaxCoordinate));
        // Each number is at most 16384, so the sums cannot overflow an int. x 16000 with width 400
        // gives 16400 and is refused; an edge at exactly 16384 passes.
        if (box[0] + box[2] > kMaxCoordinate || box[1] + box[3] > kMaxCoordinate)
            return fail(lineNumber, "the rectangle reaches past " + std::to_string(kMaxCoordinate));

        Table* t = table.find(name);
        if (!t) t = &table.tables_.emplace_back(Table{std::string(name), {}});
        // Only ever grows: a table whose first line is frame 5 gets six entries, 0 to 4 undefined
        // until a later line fills them.
        if (size_t(index) >= t->frames.size()) t->frames.resize(size_t(index) + 1);
        AtlasFrame& frame = t->frames[size_t(index)];
        if (frame.defined())
            return fail(lineNumber, std::string(name) + " " + std::to_string(index) + " is given twice");
        frame.image = std::string(image);
        frame.rect = Rect(float(box[0]), float(box[1]), float(box[2]), float(box[3]));
    }
    return table;
}

const AtlasTable::Table* AtlasTable::find(std::string_view name) const {
    for (const Table& t : tables_)
        if (t.name == name) return &t;
    return nullptr;
}

const AtlasFrame& AtlasTable::frame(std::string_view table, int index) const {
    // Static, so the returned reference stays valid after the call.
    static const AtlasFrame undefined;
    const Table* t = find(table);
    if (!t || index < 0 || size_t(index) >= t->frames.size()) return undefined;
    return t->frames[size_t(index)];
}

int AtlasTable::count(std::string_view table) const {
    const Table* t = find(table);
    return t ? int(t->frames.size()) : 0;
}

std::vector<std::string> AtlasTable::tables() const {
    std::vector<std::string> names;
    for (const Table& t : tables_)
        names.push_back(t.name);
    return names;
}

} // namespace vk
