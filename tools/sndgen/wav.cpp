// WAV files in and out: fluidsynth's 16-bit or float renders are read, every step writes 32-bit float.
// Only the fmt and data chunks matter; anything else (fact, PEAK, LIST) is skipped.
#include "wav.h"

#include "error.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace sndgen {
namespace {

// Reading takes the whole file into memory and walks its chunks: fmt sets how samples are decoded,
// and the first data chunk is turned into interleaved floats and ends the walk, so fmt must come
// first. Writing builds the complete file in a string and stores it in one go. Numbers are
// assembled and split byte by byte, so the machine's own byte order does not matter for them.
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint32_t le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char(v >> (8 * i) & 0xFF));
}
void put16(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

float decodeSample(const unsigned char* p, uint16_t format, int bits) {
    // readWav lets float through only at 32 bits, so four bytes are there to read.
    if (format == kFormatFloat) {
        uint32_t raw = le32(p);
        float f;
        std::memcpy(&f, &raw, sizeof f);
        return f;
    }
    switch (bits) {
    case 16:
        return int16_t(le16(p)) / 32768.0f;
    case 24: {
        // The three bytes fill the top of the word so that the shift back down copies the sign: 00
        // 00 80 becomes -8388608, which decodes to -1.0.
        int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
        return float(v / 8388608.0);
    }
    default:
        return float(int32_t(le32(p)) / 2147483648.0);
    }
}

} // namespace

Audio readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path + ": cannot open");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        fail(path + ": not a RIFF WAVE file");

    Audio audio;
    uint16_t format = 0;
    int bits = 0;
    bool haveFormat = false;
    for (size_t pos = 12; pos + 8 <= bytes.size();) {
        uint32_t size = le32(data + pos + 4);
        const unsigned char* body = data + pos + 8;
        // A chunk may claim more bytes than the file holds; the clamp keeps reads inside the
        // buffer, and a cut-off data chunk still yields the samples present.
        size_t available = std::min<size_t>(size, bytes.size() - pos - 8);
        if (std::memcmp(data + pos, "fmt ", 4) == 0 && available >= 16) {
            format = le16(body);
            audio.channels = le16(body + 2);
            audio.rate = int(le32(body + 4));
            bits = le16(body + 14);
            // The extensible format keeps the real format code in the first two bytes of its
            // sub-format field, 24 bytes into the chunk.
            if (format == kFormatExtensible && available >= 26) format = le16(body + 24);
            haveFormat = true;
        } else if (std::memcmp(data + pos, "data", 4) == 0) {
            if (!haveFormat) fail(path + ": data chunk before fmt chunk");
            bool supported = (format == kFormatPcm && (bits == 16 || bits == 24 || bits == 32)) ||
                             (format == kFormatFloat && bits == 32);
            if (!supported || audio.channels < 1)
                fail(path + ": unsupported sample format " + std::to_string(format) + "/" +
                     std::to_string(bits) + " bits");
            size_t width = size_t(bits / 8);
            size_t count = available / width;
            // An incomplete last frame is dropped: 10 bytes of 16-bit stereo hold 5 samples, of
            // which 4 are kept.
            count -= count % size_t(audio.channels);
            audio.samples.resize(count);
            for (size_t i = 0; i < count; ++i)
                audio.samples[i] = decodeSample(body + i * width, format, bits);
            return audio;
        }
        // Chunks are padded to an even length that the size field leaves out, so a size of 5 moves
        // on by 14 bytes.
        pos += 8 + size + (size & 1);
    }
    fail(path + ": no data chunk");
}

void writeWav(const std::string& path, const Audio& audio) {
    uint32_t dataBytes = uint32_t(audio.samples.size() * 4);
    std::string out;
    out.reserve(46 + dataBytes);
    // An 18-byte fmt chunk (cbSize 0): float WAV has no PCM fields to extend, but readers expect the size.
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 100 samples take 400 bytes, giving 438 here
    // and a file of 446.
    put32(out, 38 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 18);
    put16(out, kFormatFloat);
    put16(out, uint16_t(audio.channels));
    put32(out, uint32_t(audio.rate));
    put32(out, uint32_t(audio.rate * audio.channels * 4));
    put16(out, uint16_t(audio.channels * 4));
    put16(out, 32);
    put16(out, 0);
    out += "data";
    put32(out, dataBytes);
    // Samples are stored bit for bit, so values beyond 1.0 are not clipped.
    for (float f : audio.samples) {
        uint32_t raw;
        std::memcpy(&raw, &f, sizeof raw);
        put32(out, raw);
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(out.data(), std::streamsize(out.size()));
    // A failed open is caught here too, because the stream stays failed through the write.
    if (!file) fail(path + ": cannot write");
}

} // namespace sndgen
