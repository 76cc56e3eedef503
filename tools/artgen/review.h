// Review pictures of the built image set: a contact sheet of every image with its name and size, and
// mock-ups of the screens composed the way the scenes place the images, to check that sizes fit.
#pragma once

#include <string>

namespace artgen {

// Writes contact-sheet.png (all images) and mock-*.png into outDir; the play mocks cut the atlases with
// the frame table the game reads.
void writeReview(const std::string& resourcesDir, const std::string& framesFile, const std::string& outDir);

} // namespace artgen
