// Writing output files through a temporary name and one rename, so readers never see a partial file.
// The temporary name carries the process id, so two builds writing the same file do not mix their bytes.
#include "output_file.h"

#include "failure.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vkchart {

std::string temporaryNameFor(const std::string& path) {
    return path + ".tmp" + std::to_string(getpid());
}

namespace {
bool sameBytes(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y) return false;
    return std::equal(std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
                      std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}
} // namespace

void replaceFile(const std::string& temporary, const std::string& path) {
    // A file that would not change keeps its time, so the build's steps that read it need not run again.
    if (sameBytes(temporary, path)) {
        std::remove(temporary.c_str());
        return;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        fail("%s: cannot write the file: %s", path.c_str(), std::strerror(error));
    }
}

void createParentFolders(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) fail("%s: cannot create the folder: %s", parent.c_str(), error.message().c_str());
}

void writeFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes) {
    createParentFolders(path);
    const std::string temporary = temporaryNameFor(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::remove(temporary.c_str());
            fail("%s: cannot write the file", path.c_str());
        }
    }
    replaceFile(temporary, path);
}

void writeFileAtomically(const std::string& path, const std::string& text) {
    writeFileAtomically(path, std::vector<unsigned char>(text.begin(), text.end()));
}

} // namespace vkchart
