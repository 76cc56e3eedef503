// Text recipes: one setting per line, a keyword and its words, with # starting a comment.
// Every complaint names the recipe file and line, so a typo stops the build at the line to fix.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace sndgen {

struct RecipeLine {
    int number = 0;
    std::string keyword;
    std::vector<std::string> words;
};

class Recipe {
public:
    static Recipe load(const std::string& path);

    const std::string& path() const { return path_; }
    const std::vector<RecipeLine>& lines() const { return lines_; }

    [[noreturn]] void fail(const RecipeLine& line, const std::string& message) const;
    double number(const RecipeLine& line, const std::string& text) const;
    // The single number of a line such as "length 0.08".
    double onlyNumber(const RecipeLine& line) const;
    // The words of a line that are all key=value pairs, each key at most once.
    std::map<std::string, std::string> pairs(const RecipeLine& line) const;

private:
    std::string path_;
    std::vector<RecipeLine> lines_;
};

} // namespace sndgen
