// Measures of rendered 16-bit stereo: the level of a channel and the
// frequency of a single tone in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace audio_test {

// Root mean square of one channel (0 left, 1 right) over frames [first, first + count), full scale 1.0.
double Rms(const std::vector<int16_t> &stereo, int channel, size_t first, size_t count);
double Decibels(double ratio);
// The amplitude (full scale 1.0) of the tone at frequency in a channel, by
// the Goertzel filter over a Hann window; other tones and noise barely count.
double ToneLevel(const std::vector<int16_t> &stereo, int channel, size_t first, size_t count, double frequency,
                 uint32_t rate);
// The frequency of the one tone in a channel, from its rising zero crossings.
double ToneFrequency(const std::vector<int16_t> &stereo, int channel, size_t first, size_t count, uint32_t rate);
// Seconds for a decaying channel to fall 60 dB: the slope of its backward
// integrated energy (Schroeder) between -5 and -35 dB; 0 when it does not fall that far.
double Rt60(const std::vector<int16_t> &stereo, int channel, uint32_t rate);
// A 16-bit mono sine of frames samples.
std::vector<int16_t> Sine(double frequency, uint32_t rate, size_t frames, double amplitude);

} // namespace audio_test
