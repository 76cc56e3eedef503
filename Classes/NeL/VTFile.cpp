// CVTF on the engine's file utilities: the only place the data layer touches the file system.
// Positions are 32-bit, so a file too large for them is refused as if missing.
#include "NeL/VTFile.h"

#include "engine/base/files.h"

#include <cstring>
#include <limits>
#include <string>

namespace CVTFILE {
namespace {
// Positions and sizes are 32-bit counts; a larger file could not be addressed.
constexpr std::size_t kMaxFileBytes = std::numeric_limits<std::uint32_t>::max();
} // namespace

CVTF::CVTF(const char* path, const char* mode) {
    open_(path, mode);
}

bool CVTF::open_(const char* path, const char* mode) {
    close_();
    if (!path) return false;
    vk::Files& files = vk::Files::shared();
    std::vector<unsigned char> bytes = files.readAll(files.fullPath(path), mode);
    if (bytes.size() > kMaxFileBytes) return false;
    m_data = std::move(bytes);
    m_nSize = static_cast<std::uint32_t>(m_data.size());
    return loaded_();
}

bool CVTF::read_(void* buffer, std::size_t size) {
    if (m_bFailed || size > m_nSize - m_nPos) {
        m_bFailed = true;
        return false;
    }
    if (size) std::memcpy(buffer, m_data.data() + m_nPos, size);
    m_nPos += static_cast<std::uint32_t>(size);
    return true;
}

bool CVTF::seek_(long offset, int whence) {
    long long base;
    switch (whence) {
    case 0:
        base = 0;
        break;
    case 1:
        base = m_nPos;
        break;
    case 2:
        base = m_nSize;
        break;
    default:
        return false;
    }
    const long long target = base + offset;
    if (target < 0 || target > m_nSize) return false;
    m_nPos = static_cast<std::uint32_t>(target);
    return true;
}

void CVTF::close_() {
    std::vector<unsigned char>().swap(m_data);
    m_nPos = 0;
    m_nSize = 0;
    m_bFailed = false;
}

CVTF* fopen(const char* path, const char* mode) {
    CVTF* f = new CVTF(path, mode);
    if (!f->loaded_()) {
        delete f;
        return nullptr;
    }
    return f;
}

std::size_t fread(void* buffer, std::size_t size, std::size_t count, CVTF* f) {
    if (!f) return 0;
    // A product that wraps asks for more than any file holds, so the read is refused.
    const bool wraps = count != 0 && size > std::numeric_limits<std::size_t>::max() / count;
    return f->read_(buffer, wraps ? std::numeric_limits<std::size_t>::max() : size * count) ? count : 0;
}

int fseek(CVTF* f, long offset, int whence) {
    return f && f->seek_(offset, whence) ? 1 : 0;
}

long ftell(CVTF* f) {
    return f ? static_cast<long>(f->tell_()) : -1;
}

int ferror(CVTF* f) {
    return f && f->failed_() ? 1 : 0;
}

int fclose(CVTF* f) {
    delete f;
    return 1;
}

} // namespace CVTFILE
