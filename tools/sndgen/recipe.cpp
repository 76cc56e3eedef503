// Text recipes: one setting per line, a keyword and its words, with # starting a comment.
// Numbers are read with from_chars, so the result never depends on the locale of the build machine.
#include "recipe.h"

#include "error.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace sndgen {

// Loading turns the text into an ordered list of keyword lines, and the other methods interpret a
// line's words when a caller asks. Loading judges neither keywords nor values, so such mistakes
// surface only then. Complaints about a line go through Recipe::fail, which puts the path and line
// number in front of the message.
Recipe Recipe::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) sndgen::fail(path + ": cannot open");
    Recipe recipe;
    recipe.path_ = path;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        RecipeLine line;
        // Blank and comment lines are counted too, so the number matches what an editor shows.
        line.number = number;
        if (!(words >> line.keyword)) continue;
        for (std::string word; words >> word;)
            line.words.push_back(word);
        recipe.lines_.push_back(line);
    }
    return recipe;
}

void Recipe::fail(const RecipeLine& line, const std::string& message) const {
    sndgen::fail(path_ + ":" + std::to_string(line.number) + ": " + message);
}

double Recipe::number(const RecipeLine& line, const std::string& text) const {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "0.5s" yields 0.5 with `end` short
    // of the text; the second test rejects that.
    if (ec != std::errc() || end != text.data() + text.size()) fail(line, "'" + text + "' is not a number");
    return value;
}

double Recipe::onlyNumber(const RecipeLine& line) const {
    if (line.words.size() != 1) fail(line, line.keyword + " takes one number");
    return number(line, line.words[0]);
}

std::map<std::string, std::string> Recipe::pairs(const RecipeLine& line) const {
    std::map<std::string, std::string> result;
    for (const std::string& word : line.words) {
        size_t eq = word.find('=');
        // Only the first '=' splits, and "gate=" passes with an empty value.
        if (eq == std::string::npos || eq == 0) fail(line, "'" + word + "' is not key=value");
        if (!result.emplace(word.substr(0, eq), word.substr(eq + 1)).second)
            fail(line, word.substr(0, eq) + " given twice");
    }
    return result;
}

} // namespace sndgen
