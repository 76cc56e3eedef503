// Level, loudness and edit operations shared by every step: effects, piano keys and music loops.
// Loudness is BS.1770's K-weighted loudness: of a short sound the loudest 400 ms window, of music the
// integrated loudness of EBU R128.
#pragma once

#include "wav.h"

#include <cstddef>
#include <optional>

namespace sndgen {

double dbToGain(double db);
double gainToDb(double gain);

// Largest absolute sample of any channel.
double peak(const Audio& audio);
// Loudest 400 ms window in LUFS; a sound shorter than a window counts as padded with silence.
double loudness(const Audio& audio);
// EBU R128's integrated loudness in LUFS: the gated mean over the whole sound.
double integratedLoudness(const Audio& audio);

enum class Loudness { loudestWindow, integrated };

// Gain that brings the sound to the loudness target, as measured, lowered when its peak would pass the
// cap; without a target the sound is brought to the cap itself.
double levelGain(const Audio& audio, std::optional<double> loudnessLufs, double peakDbfs,
                 Loudness measure = Loudness::loudestWindow);
void applyGain(Audio& audio, double gain);

// Raised-cosine fades over the first or last `frames` frames, down to exactly zero at the edge.
void fadeIn(Audio& audio, size_t frames);
void fadeOut(Audio& audio, size_t frames);

Audio slice(const Audio& audio, size_t firstFrame, size_t frameCount);
// First frame in [from, to) whose level reaches `threshold` (linear), or `to` when none does.
size_t firstFrameAbove(const Audio& audio, size_t from, size_t to, double threshold);
// One past the last frame whose level reaches `threshold`, or 0 when none does.
size_t endOfFramesAbove(const Audio& audio, double threshold);

// The sound from just before its attack (the first frame within `belowPeakDb` of the peak), so it
// sounds at once when played; the `preroll` frames kept before the attack fade in from zero.
Audio fromAttack(const Audio& audio, double belowPeakDb, size_t preroll);

// One octave up: band-limit to the lower half of the band, then keep every second frame.
Audio octaveUp(const Audio& audio);

size_t secondsToFrames(double seconds, int rate);

} // namespace sndgen
