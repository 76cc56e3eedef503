// check: a resources tree validated as the game would use it. It prints one line per problem and exits
// with status 1 when there is any, so a build or a test can stop on a broken tree.
#include "args.h"
#include "commands.h"
#include "resources_check.h"

#include <cstdio>

namespace vkchart {

int runCheck(const Words& words) {
    const Args args(words, {});
    args.requirePositional(1, "one resources folder");
    const CheckReport report = checkResources(args.positional()[0]);
    for (const std::string& line : report.problems)
        std::printf("%s\n", line.c_str());
    if (!report.problems.empty()) return 1;
    std::printf("ok: %d songs, %d charts, %d events\n", report.songs, report.charts, report.events);
    return 0;
}

} // namespace vkchart
