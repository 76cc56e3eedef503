// vk_artgen: "build RECIPE --out DIR [--songs FILE] [--frames FILE]" draws a recipe's images into the
// resources folder; "review --resources DIR --frames FILE --out DIR" writes the contact sheet and the
// screen mock-ups for a look at the set.
#include "painters.h"
#include "review.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: vk_artgen build RECIPE --out DIR [--songs FILE] [--frames FILE]\n"
                         "       vk_artgen review --resources DIR --frames FILE --out DIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage();
    std::string recipe, outDir, songs, resources, frames;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--out" && hasValue)
            outDir = args[++i];
        else if (a == "--songs" && hasValue)
            songs = args[++i];
        else if (a == "--resources" && hasValue)
            resources = args[++i];
        else if (a == "--frames" && hasValue)
            frames = args[++i];
        else if (recipe.empty() && a.rfind("--", 0) != 0)
            recipe = a;
        else
            return usage();
    }
    try {
        if (args[0] == "build" && !recipe.empty() && !outDir.empty()) {
            artgen::buildRecipe(recipe, {outDir, songs, frames});
            return 0;
        }
        if (args[0] == "review" && !resources.empty() && !frames.empty() && !outDir.empty()) {
            artgen::writeReview(resources, frames, outDir);
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vk_artgen: %s\n", e.what());
        return 1;
    }
    return usage();
}
