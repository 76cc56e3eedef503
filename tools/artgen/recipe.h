// The recipe format of assets/art/*.art: one image family per line, "painter outputs key=value ...", with
// "+ ..." lines adding rows (atlas frames, help steps, covers) to the line above. See assets/art/README.md.
#pragma once

#include "canvas.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace artgen {

// Named and positional values of one recipe line. Every named value must be read by the painter, so a
// misspelt key fails the build instead of being ignored.
class Params {
public:
    Params() = default;
    Params(std::string where, std::vector<std::string> positional, std::map<std::string, std::string> named);

    bool has(const std::string& key) const;
    std::string text(const std::string& key) const;
    std::string text(const std::string& key, const std::string& fallback) const;
    double number(const std::string& key) const;
    double number(const std::string& key, double fallback) const;
    int integer(const std::string& key) const;
    int integer(const std::string& key, int fallback) const;
    Rgba colour(const std::string& key) const;
    Rgba colour(const std::string& key, const Rgba& fallback) const;
    // "x,y,w,h" style lists; fails unless exactly `count` numbers are given.
    std::vector<double> numbers(const std::string& key, std::size_t count) const;

    const std::string& positionalAt(std::size_t index) const;
    const std::string& where() const { return where_; }

    // Throws naming the first key no painter asked for.
    void checkAllUsed() const;
    [[noreturn]] void fail(const std::string& message) const;

private:
    std::string where_;
    std::vector<std::string> positional_;
    std::map<std::string, std::string> named_;
    mutable std::set<std::string> used_;
};

struct Item {
    std::string painter;
    std::vector<std::string> outputs; // paths inside the resources folder, ranges already expanded
    Params params;
    std::vector<Params> rows; // the "+" lines
};

std::vector<Item> readRecipe(const std::string& path);

// "image/ui_dial_%02d.png[1..13]" gives the thirteen names; a name without brackets is itself.
std::vector<std::string> expandOutputs(const std::string& field);

// Splits a line into words; double quotes group words, "\n" and "\"" inside them are a line break and a
// quote, and a '#' that starts a word starts a comment.
std::vector<std::string> tokenize(const std::string& line, const std::string& where);

} // namespace artgen
