// WAV files in and out: fluidsynth's 16-bit or float renders are read, every step writes 32-bit float.
// Float keeps the full precision between the steps, and oggenc encodes it directly.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sndgen {

constexpr int kRate = 44100;

// Interleaved samples with full scale at ±1.
struct Audio {
    int rate = kRate;
    int channels = 1;
    std::vector<float> samples;

    size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    float& at(size_t frame, int channel) { return samples[frame * channels + channel]; }
    float at(size_t frame, int channel) const { return samples[frame * channels + channel]; }
};

Audio readWav(const std::string& path);
void writeWav(const std::string& path, const Audio& audio);

} // namespace sndgen
