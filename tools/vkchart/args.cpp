// Parsing "--option value" command lines. Every option of vkchart takes exactly one value,
// which keeps the grammar small enough to explain in one usage line per command.
#include "args.h"

#include <cerrno>
#include <cstdlib>

namespace vkchart {

// Reads the words once, left to right; the first bad one throws, so no half-parsed Args ever
// exists.
Args::Args(const std::vector<std::string>& words, const std::set<std::string>& known) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string w = words[i];
        // Rewritten before the lookup, so "-o a --output b" counts as the same option given twice.
        if (w == "-o") w = "--output";
        // Other single-dash words, such as "-x", and a lone "--" count as positional.
        if (w.size() < 2 || w.compare(0, 2, "--") != 0 || w == "--") {
            positional_.push_back(w);
            continue;
        }
        const std::string name = w.substr(2);
        if (!known.count(name)) throw UsageError("unknown option " + w);
        if (i + 1 >= words.size()) throw UsageError("the option " + w + " needs a value");
        if (options_.count(name)) throw UsageError("the option " + w + " is given twice");
        // The value is taken as it stands, even when it begins with "--"; the increment keeps the
        // loop from reading it again as a word.
        options_[name] = words[++i];
    }
}

void Args::requirePositional(std::size_t n, const char* what) const {
    if (positional_.size() != n) throw UsageError(std::string("expected ") + what);
}

std::string Args::text(const std::string& option, const std::string& fallback) const {
    auto found = options_.find(option);
    return found == options_.end() ? fallback : found->second;
}

std::string Args::required(const std::string& option) const {
    auto found = options_.find(option);
    if (found == options_.end()) throw UsageError("the option --" + option + " is required");
    return found->second;
}

// The fallback is returned without a range check, so it may lie outside lo..hi.
int Args::integer(const std::string& option, int fallback, int lo, int hi) const {
    auto found = options_.find(option);
    if (found == options_.end()) return fallback;
    const std::string& s = found->second;
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an older error would look like a bad
    // number.
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // "12x" stops at the x and is refused; an empty value would pass the end test, hence its own
    // check.
    if (s.empty() || *end != '\0' || errno != 0 || v < lo || v > hi)
        throw UsageError("--" + option + " takes a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", not \"" + s + "\"");
    return static_cast<int>(v);
}

} // namespace vkchart
