// One subcommand run with the pipeline's rules for its failures.
#include "run_command.h"

#include "failure.h"

#include <cstdio>
#include <exception>
#include <string>

namespace vkchart {

int runCommand(const char* program, const char* name, const char* usage, int (*run)(const Words&),
               const Words& words) {
    // A program that is one command is named alone.
    const std::string who = *name ? std::string(program) + " " + name : std::string(program);
    try {
        return run(words);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\nusage: %s %s\n", who.c_str(), e.what(), program, usage);
        return 2;
    } catch (const Failure& e) {
        std::fprintf(stderr, "%s: %s\n", who.c_str(), e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", who.c_str(), e.what());
        return 1;
    }
}

} // namespace vkchart
