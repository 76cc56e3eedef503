// Output files appear whole or not at all: each is written next to its final name and then renamed,
// so a failed or interrupted build never leaves a half-written chart, catalogue or song behind.
#pragma once

#include <string>
#include <vector>

namespace vkchart {

// The name a file is written under before it replaces path.
std::string temporaryNameFor(const std::string& path);
// Renames temporary to path, or removes it when path already holds the same bytes (so its time stays);
// throws a Failure (and removes temporary) when that fails.
void replaceFile(const std::string& temporary, const std::string& path);
// Writes bytes to path through a temporary file; creates the parent folders first.
void writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes);
void writeFileAtomically(const std::string& path, const std::string& text);
// Creates the folder that will hold path, with its parents.
void createParentFolders(const std::string& path);

} // namespace vkchart
