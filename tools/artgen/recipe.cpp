// Reading recipes: tokens, named values, output-name ranges and the rows that belong to an item.
// Errors name the file and line, since a recipe is edited by hand.
#include "recipe.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace artgen {

Params::Params(std::string where, std::vector<std::string> positional,
               std::map<std::string, std::string> named)
    : where_(std::move(where)), positional_(std::move(positional)), named_(std::move(named)) {}

// number() ends on this call without a return statement, which is valid because this function
// leaves by throwing on its one path.
void Params::fail(const std::string& message) const {
    throw std::runtime_error(where_ + ": " + message);
}

// Asking for a key marks it as used even when it is absent. A painter that tests for an optional
// key has therefore accounted for it, and checkAllUsed() will not report it.
bool Params::has(const std::string& key) const {
    used_.insert(key);
    return named_.count(key) != 0;
}

std::string Params::text(const std::string& key) const {
    used_.insert(key);
    auto it = named_.find(key);
    if (it == named_.end()) fail("missing " + key + "=");
    return it->second;
}

std::string Params::text(const std::string& key, const std::string& fallback) const {
    return has(key) ? text(key) : fallback;
}

double Params::number(const std::string& key) const {
    const std::string value = text(key);
    // stod stops at the first character it cannot use, so the count it used is compared with the
    // full length: "12px" uses 2 of 4 characters and is refused. The failure is raised after the
    // try block, because the exception fail() throws would otherwise be swallowed by the handler.
    try {
        std::size_t used = 0;
        const double result = std::stod(value, &used);
        if (used == value.size()) return result;
    } catch (const std::exception&) {
    }
    fail(key + "=" + value + " is not a number");
}

double Params::number(const std::string& key, double fallback) const {
    return has(key) ? number(key) : fallback;
}

int Params::integer(const std::string& key) const {
    const double value = number(key);
    // "3" and "3.0" both pass, while 2.5 truncates to 2, differs from the value read and is
    // refused.
    if (value != static_cast<int>(value)) fail(key + " must be a whole number");
    return static_cast<int>(value);
}

int Params::integer(const std::string& key, int fallback) const {
    return has(key) ? integer(key) : fallback;
}

Rgba Params::colour(const std::string& key) const {
    try {
        return parseColour(text(key));
    } catch (const std::runtime_error& e) {
        fail(key + ": " + e.what());
    }
}

Rgba Params::colour(const std::string& key, const Rgba& fallback) const {
    return has(key) ? colour(key) : fallback;
}

std::vector<double> Params::numbers(const std::string& key, std::size_t count) const {
    const std::string value = text(key);
    std::vector<double> result;
    std::size_t start = 0;
    // The test is <= so that an empty last piece is still tried: "1,2," yields a third, empty
    // piece, on which stod throws, and an empty value fails in the same way. After the last piece
    // start becomes size + 1, which ends the loop.
    while (start <= value.size()) {
        std::size_t end = value.find(',', start);
        if (end == std::string::npos) end = value.size();
        try {
            result.push_back(std::stod(value.substr(start, end - start)));
        } catch (const std::exception&) {
            fail(key + "=" + value + " is not a list of numbers");
        }
        start = end + 1;
    }
    if (result.size() != count) fail(key + " takes " + std::to_string(count) + " numbers");
    return result;
}

const std::string& Params::positionalAt(std::size_t index) const {
    if (index >= positional_.size()) fail("expected at least " + std::to_string(index + 1) + " plain values");
    return positional_[index];
}

// Call this after the painter's last read, since a key counts as used from the moment an accessor
// names it.
void Params::checkAllUsed() const {
    for (const auto& [key, value] : named_)
        if (!used_.count(key)) fail("unknown key " + key + "=" + value);
}

// One pass with two flags. inToken is kept apart from current being empty, so a pair of quotes
// with nothing inside still yields an empty word. A quote may also open in the middle of a word:
// label="Play now" becomes the single token label=Play now.
std::vector<std::string> tokenize(const std::string& line, const std::string& where) {
    std::vector<std::string> tokens;
    std::string current;
    bool inToken = false, quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size()) {
                const char next = line[++i];
                current += next == 'n' ? '\n' : next;
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
            quoted = inToken = true;
        } else if (c == '#' && !inToken) {
            // A '#' further into a word is ordinary text, so colour=#fff stays one token.
            break; // the rest of the line is a comment
        } else if (c == ' ' || c == '\t' || c == '\r') {
            // A run of blanks adds no empty words. Counting '\r' as a blank keeps it out of the
            // last word when a line ends in "\r\n".
            if (inToken) tokens.push_back(current);
            current.clear();
            inToken = false;
        } else {
            current += c;
            inToken = true;
        }
    }
    if (quoted) throw std::runtime_error(where + ": unclosed quote");
    if (inToken) tokens.push_back(current);
    return tokens;
}

// Splits at commas and expands each part in turn: "a_%d.png[1..3],b.png" gives a_1.png, a_2.png,
// a_3.png and b.png, in that order.
std::vector<std::string> expandOutputs(const std::string& field) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= field.size()) {
        std::size_t end = field.find(',', start);
        if (end == std::string::npos) end = field.size();
        const std::string part = field.substr(start, end - start);
        const std::size_t open = part.find('[');
        if (open == std::string::npos) {
            names.push_back(part);
        } else {
            const std::size_t dots = part.find("..", open);
            const std::size_t close = part.find(']', open);
            if (dots == std::string::npos || close == std::string::npos || close != part.size() - 1)
                throw std::runtime_error("bad output range '" + part + "'");
            const int first = std::stoi(part.substr(open + 1, dots - open - 1));
            const int last = std::stoi(part.substr(dots + 2, close - dots - 2));
            const std::string format = part.substr(0, open);
            // Both ends are included, and a range whose first number is above its last adds no
            // names.
            for (int i = first; i <= last; ++i) {
                char buffer[512];
                std::snprintf(buffer, sizeof buffer, format.c_str(), i);
                names.push_back(buffer);
            }
        }
        start = end + 1;
    }
    return names;
}

namespace {

Params paramsFrom(const std::vector<std::string>& tokens, std::size_t first, const std::string& where) {
    std::vector<std::string> positional;
    std::map<std::string, std::string> named;
    for (std::size_t i = first; i < tokens.size(); ++i) {
        // The split is at the first '=', so a value may contain more of them. Quotes are already
        // gone by this point, so a quoted word with '=' in it is treated as a named value too.
        const std::size_t eq = tokens[i].find('=');
        if (eq == std::string::npos || eq == 0) {
            // emplace leaves an existing entry alone and reports it, which is how a repeated key
            // is caught.
            positional.push_back(tokens[i]);
        } else if (!named.emplace(tokens[i].substr(0, eq), tokens[i].substr(eq + 1)).second) {
            throw std::runtime_error(where + ": " + tokens[i].substr(0, eq) + "= given twice");
        }
    }
    return Params(where, std::move(positional), std::move(named));
}

} // namespace

// Each line goes through tokenize(), then either becomes a new item or joins the last one as a
// row. The items keep the order of the file.
std::vector<Item> readRecipe(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read recipe " + path);
    std::vector<Item> items;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in an editor.
        ++number;
        const std::string where = path + ":" + std::to_string(number);
        const std::size_t first = line.find_first_not_of(" \t\r");
        // Skipping these lines here guarantees at least one token below, so tokens[0] can be read
        // without a check.
        if (first == std::string::npos || line[first] == '#') continue;
        const std::vector<std::string> tokens = tokenize(line, where);
        if (tokens[0] == "+") {
            if (items.empty()) throw std::runtime_error(where + ": a '+' row needs an item above it");
            // The row goes to the latest item, even with blank or comment lines between them.
            // Values start at token 1, after the '+'.
            items.back().rows.push_back(paramsFrom(tokens, 1, where));
            continue;
        }
        if (tokens.size() < 2) throw std::runtime_error(where + ": expected 'painter outputs key=value ...'");
        Item item;
        item.painter = tokens[0];
        item.outputs = expandOutputs(tokens[1]);
        item.params = paramsFrom(tokens, 2, where);
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace artgen
