// vinylkeys: the game in a window (or headless with --headless). Everything but the choice of the
// game's application delegate lives in vk_program, which the tests run with their own application.
#include "app/AppDelegate.h"
#include "app/PlayStart.h"

#include "NeL/PlayRules.h"
#include "platform/linux/program.h"

#include <iostream>

int main(int argc, char** argv) {
    vk::keepLargeBlocksApart();
    return vk::runProgram(argc, argv, vk::OptionsApplicationFactory([](const vk::ProgramOptions& options) {
                              if (options.playSongNumber >= 0)
                                  PlayStart::Request(options.playSongNumber,
                                                     PlayRules::LevelOfShown(options.playLevel),
                                                     options.autoPlay);
                              return std::make_unique<AppDelegate>();
                          }),
                          std::cout, std::cerr);
}
