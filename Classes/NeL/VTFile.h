// CVTFILE: data files read whole from the resources into memory, then read and seeked in that copy.
// A read never passes the loaded bytes: it copies all that was asked or nothing, and marks the handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace CVTFILE {

class CVTF {
public:
    // Resolves path (relative to the resource root) and loads the whole file; check loaded_().
    CVTF(const char* path, const char* mode);
    ~CVTF() { close_(); }
    CVTF(const CVTF&) = delete;
    CVTF& operator=(const CVTF&) = delete;

    bool open_(const char* path, const char* mode);
    // Copies size bytes from the position and advances past them. When fewer remain, copies nothing,
    // keeps the position, marks the handle failed and answers false; a failed handle refuses every later
    // read.
    bool read_(void* buffer, std::size_t size);
    // whence 0 from the start, 1 from the position, 2 from the end; the target must lie within 0..size.
    bool seek_(long offset, int whence);
    std::uint32_t tell_() const { return m_nPos; }
    void close_();

    bool loaded_() const { return !m_data.empty(); }
    std::uint32_t size_() const { return m_nSize; }
    bool failed_() const { return m_bFailed; }

private:
    std::vector<unsigned char> m_data; // the file's bytes; empty when nothing is loaded
    std::uint32_t m_nPos = 0;
    std::uint32_t m_nSize = 0;
    bool m_bFailed = false;
};

// A new handle on the loaded file, or null when no bytes could be loaded (missing, unreadable or empty).
CVTF* fopen(const char* path, const char* mode);
// Reads size × count bytes, all or nothing; answers count when they were read and 0 otherwise.
std::size_t fread(void* buffer, std::size_t size, std::size_t count, CVTF* f);
// Answers 1 when the position moved to the target, 0 (position unchanged) otherwise.
int fseek(CVTF* f, long offset, int whence);
long ftell(CVTF* f);
// Non-zero once a read has been refused for lack of bytes.
int ferror(CVTF* f);
// Frees the bytes and the handle; null allowed. Answers 1.
int fclose(CVTF* f);

} // namespace CVTFILE
