// vinylkeys: the game in a window (or headless with --headless). Everything but the choice of the
// game's application delegate lives in vk_program, which the tests run with their own application.
#include "app/AppDelegate.h"

#include "platform/linux/program.h"

#include <iostream>

int main(int argc, char** argv) {
    vk::keepLargeBlocksApart();
    return vk::runProgram(argc, argv, vk::RunApplicationFactory([](const vk::RunDescription& run) {
                              return std::make_unique<AppDelegate>(run);
                          }),
                          std::cout, std::cerr);
}
