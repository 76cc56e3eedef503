// The vkchart subcommands, one function each, called by main with the words after the command name.
// Each answers the exit status: 0 done, 1 refused input or problems found; usage errors throw UsageError.
#pragma once

#include "args.h"
#include "chart_compiler.h"
#include "music_render.h"

#include <string>
#include <vector>

namespace vkchart {

int runBuild(const Words& words);
int runSplit(const Words& words);
int runCatalogue(const Words& words);
int runRender(const Words& words);
int runImport(const Words& words);
int runDump(const Words& words);
int runCheck(const Words& words);
int runPerfect(const Words& words);

// The options that decide a chart (name, chart, lanes, track, channel, onset-delay), shared by build, split,
// render and import, and the chart options they give.
extern const std::set<std::string> kCompileOptions;
CompileOptions compileOptions(const Args& args, int defaultOnsetDelay);

// One line an author can read about a compiled chart: what it is made of and how dense it is.
void printSummary(const CompiledSong& compiled);

} // namespace vkchart
