// vk_demo: the demo application through the program's options and backends, to see the desktop
// window (or a headless run) before the game exists. Resources default to the demo's fixtures.
#include "demo_app.h"
#include "platform/linux/program.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<const char*> args(argv, argv + argc);
    const std::string fixtures = std::string(VK_TEST_DATA_DIR) + "/engine/backend";
    bool hasResources = false;
    for (const char* a : args)
        hasResources |= std::string(a).rfind("--resources", 0) == 0;
    if (!hasResources) {
        args.push_back("--resources");
        args.push_back(fixtures.c_str());
    }
    return vk::runProgram(
        int(args.size()), args.data(), [] { return std::make_unique<vk::demo::DemoApp>(); }, std::cout,
        std::cerr);
}
