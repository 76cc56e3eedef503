// Command-line options of the vkchart subcommands: "--name value" pairs and positional arguments,
// checked against the options a command knows, so a typo is an error instead of being ignored.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vkchart {

// A command's words after its name, as the program was given them.
using Words = std::vector<std::string>;

// A command line vkchart does not understand; main prints it with the usage and exits with status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Args {
public:
    // Every option takes a value; "-o" is accepted as "--output".
    Args(const std::vector<std::string>& words, const std::set<std::string>& known);

    const std::vector<std::string>& positional() const { return positional_; }
    // Exactly n positional arguments, else a UsageError.
    void requirePositional(std::size_t n, const char* what) const;
    bool has(const std::string& option) const { return options_.count(option) != 0; }
    std::string text(const std::string& option, const std::string& fallback = "") const;
    std::string required(const std::string& option) const;
    // An integer in lo..hi, or fallback when the option is absent.
    int integer(const std::string& option, int fallback, int lo, int hi) const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> options_;
};

} // namespace vkchart
