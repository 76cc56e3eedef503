// Strict, locale-independent number parsing for options and scripts: std::from_chars, with the whole
// text consumed, so "1,5", "1.5s" and "nan" are errors rather than silently read as something else.
#include "engine/backend/common/script_values.h"

#include <charconv>
#include <cmath>

namespace vk {
namespace {
// Screens the text before std::from_chars, whose default format would also read "1e3", "-1" or
// "inf". Digits may be missing on one side of the point, so "5." and ".5" pass.
bool isPlainDecimal(std::string_view text) {
    bool digit = false, point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // Without a digit, the empty text and a lone "." fail here.
    return digit;
}
} // namespace

bool parseSeconds(std::string_view text, int64_t& micros) {
    if (!isPlainDecimal(text)) return false;
    double seconds = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (ec != std::errc() || end != text.data() + text.size() || !(seconds <= kMaxRunSeconds)) return false;
    // "1.5" becomes 1500000; rounding keeps a product that lands just under a whole microsecond
    // from losing one.
    micros = std::llround(seconds * 1e6);
    return true;
}

bool parseTouchId(std::string_view text, int& id) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The sign is tested on the text because "-0" parses to 0 and would pass the range check
    // below.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || text.front() == '-')
        return false;
    if (value < 0 || value >= kMaxTouches) return false;
    id = value;
    return true;
}

bool parseNumber(std::string_view text, float& value) {
    if (!text.empty() && text.front() == '+') return false;
    float v = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
    // With the fixed format "1e3" stops at the "e" and fails the end test; "inf" and "nan" still
    // parse, hence isfinite. A leading minus is allowed.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// The words are views into the caller's text, valid only while it lives.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        // Trailing blanks leave start at the line's end, which would otherwise add an empty word.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

} // namespace vk
