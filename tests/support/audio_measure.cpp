/*
 * Measures level, pitch and decay in interleaved 16-bit stereo, and makes a test sine. Positions
 * and counts are in frames: channel c of frame i is at 2 * i + c. Ranges are not checked, so first
 * + count must lie inside the buffer. Sine returns a single channel, which has to be interleaved
 * before it can be measured.
 */
#include "support/audio_measure.h"

#include <cmath>

namespace audio_test {

// A constant 16384 gives 0.5; an empty range gives 0.
double Rms(const std::vector<int16_t> &stereo, int channel, size_t first, size_t count) {
    double sum = 0;
    for (size_t i = first; i < first + count; ++i) {
        double v = stereo[2 * i + size_t(channel)] / 32768.0;
        sum += v * v;
    }
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

// Takes an amplitude ratio, not a power ratio: 0.5 is about -6 dB.
double Decibels(double ratio) { return 20.0 * std::log10(ratio); }

// A Goertzel filter under a Hann window, which limits leakage from other frequencies. It returns
// the tone's amplitude, so a sine peaking at half scale gives about 0.5.
double ToneLevel(const std::vector<int16_t> &stereo, int channel, size_t first, size_t count, double frequency,
                 uint32_t rate) {
    if (count < 2) return 0;
    const double pi = 3.14159265358979323846;
    const double coefficient = 2.0 * std::cos(2.0 * pi * frequency / rate);
    double previous = 0, older = 0, windowSum = 0;
    for (size_t i = 0; i < count; ++i) {
        double window = 0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(count - 1));
        windowSum += window;
        double sample = window * stereo[2 * (first + i) + size_t(channel)] / 32768.0;
        double current = sample + coefficient * previous - older;
        older = previous;
        previous = current;
    }
    double power = previous * previous + older * older - coefficient * previous * older;
    // Dividing by the window's sum undoes its damping, and the 2 restores the half of a real tone
    // that lies at the negative frequency. Rounding can push the power just below zero, hence the
    // max.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / windowSum;
}

double ToneFrequency(const std::vector<int16_t> &stereo, int channel, size_t first, size_t count, uint32_t rate) {
    size_t firstCrossing = 0, lastCrossing = 0, crossings = 0;
    for (size_t i = first + 1; i < first + count; ++i) {
        if (stereo[2 * (i - 1) + size_t(channel)] < 0 && stereo[2 * i + size_t(channel)] >= 0) {
            if (!crossings) firstCrossing = i;
            lastCrossing = i;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    // Eleven rising crossings span ten periods: over 480 frames at 48000 Hz that is 1000 Hz.
    return double(crossings - 1) * rate / double(lastCrossing - firstCrossing);
}

std::vector<int16_t> Sine(double frequency, uint32_t rate, size_t frames, double amplitude) {
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = int16_t(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * double(i) / rate)));
    return samples;
}

// Sums the energy backwards, so that remaining[i] is what is left from frame i on and falls
// smoothly.
double Rt60(const std::vector<int16_t> &stereo, int channel, uint32_t rate) {
    size_t frames = stereo.size() / 2;
    std::vector<double> remaining(frames + 1, 0.0);
    for (size_t i = frames; i-- > 0;) {
        double v = stereo[2 * i + size_t(channel)] / 32768.0;
        remaining[i] = remaining[i + 1] + v * v;
    }
    if (remaining[0] <= 0) return 0;
    auto crossing = [&](double decibels) {
        for (size_t i = 0; i < frames; ++i)
            if (10.0 * std::log10(remaining[i] / remaining[0] + 1e-30) <= decibels) return i;
        return frames;
    };
    // Times the fall from -5 to -35 dB and doubles it to cover 60 dB. A decay that never gets that
    // far gives 0.
    size_t from = crossing(-5), to = crossing(-35);
    if (to >= frames || to <= from) return 0;
    return 60.0 / 30.0 * double(to - from) / rate;
}

} // namespace audio_test
