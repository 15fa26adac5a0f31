// Decibels, amplitudes and fade curves. The tables are filled once, on first
// use, so that the conversions themselves are a binary search over 128
// breakpoints and a linear interpolation in fixed point.
#include "sound/library/SNDmaths.h"

#include "sdk/MATHs/MATHrand.h"

#include <algorithm>
#include <cmath>

namespace {

// Converts between 16.16 decibels and 16.16 amplitudes and shapes volume fades, all from one set
// of tables that MakeCurveTables builds and CurveTablesOnce hands out. A fade reads its curve as
// decibels, turns that into an amplitude weight, mixes the start and end levels as amplitudes and
// converts the mix back to decibels. The random helpers at the end stand apart and use no table.
constexpr int kPoints = 128;
constexpr int32_t kDbStep = 48128; // 0.734375 dB
constexpr double kAmplitudeOne = 16777216.0; // 8.24

// A straight line, slope * x + offset, whose offset is taken at x = 0 and not at the segment's
// breakpoint, so a lookup can use its input as it is.
struct Segment {
    int32_t l_Slope;
    int32_t l_Offset;
};

struct CurveTables {
    int32_t a_DbPoints[kPoints];   // 0, -0.734375, ... dB
    Segment a_DbToAmplitude[kPoints];
    int32_t a_AmplitudeKeys[kPoints]; // 100 x amplitude, falling
    Segment a_AmplitudeToDb[kPoints];
    int32_t a_Curves[SND_C_FadeCurveCount][kPoints];
};

double DbOfAmplitude(double amplitude) { return amplitude > 0 ? 20.0 * std::log10(amplitude) : -96.0; }

// Amplitude of the S-shaped curves 8 and 9 between their listed points.
double SCurve(const double *amplitudes, int i) {
    // For i = 40 the loop stops at k = 2 (32 to 48), t is 0.5 and kRise8 gives about 0.209. The
    // last entry bounds the loop, so i must not exceed 127.
    static constexpr int kAt[] = {0, 16, 32, 48, 64, 80, 96, 112, 127};
    int k = 0;
    while (kAt[k + 1] < i) ++k;
    double t = double(i - kAt[k]) / double(kAt[k + 1] - kAt[k]);
    return amplitudes[k] + t * (amplitudes[k + 1] - amplitudes[k]);
}

// Level in dB at point i, 0 to 127. Curves 0, 1 and 4 reach exactly 0 dB at point 127, the others
// end slightly below it. Where the amplitude is 0 the result is -96 instead of the logarithm of
// zero. Curve 4 starts near -126 dB, so the floor comes from the clamp in MakeCurveTables.
double CurveDb(int curve, int i) {
    static constexpr double kRise8[] = {0, 0.0374, 0.1278, 0.2901, 0.5065, 0.7208, 0.8787, 0.965, 0.9988};
    static constexpr double kRise9[] = {0, 0.0199, 0.0911, 0.257, 0.5081, 0.756, 0.9153, 0.9819, 0.9995};
    double x = i / 128.0, next = (i + 1) / 128.0, centred = 2.0 * i / 128.0 - 1.0;
    auto logOf = [i](double factor, double v) { return i == 0 && v == 0 ? -96.0 : factor * std::log10(v); };
    switch (curve) {
    case 0: return 20.0 * std::log10(next);
    case 1: return -96.0 + 0.75 * (i + 1);
    case 2: return logOf(30.0, x);
    case 3: return logOf(40.0, x);
    case 4: return 60.0 * std::log10(next);
    case 5: return logOf(10.0, x);
    case 6: return logOf(13.3, x);
    case 7: return logOf(16.62, x);
    case 8: return DbOfAmplitude(SCurve(kRise8, i));
    case 9: return DbOfAmplitude(SCurve(kRise9, i));
    case 10: return DbOfAmplitude(0.5 + 0.5 * std::pow(centred, 3));
    default: return DbOfAmplitude(0.5 + 0.5 * std::pow(centred, 5));
    }
}

int32_t RoundToFixed(double value) { return int32_t(std::llround(value * 65536.0)); }

CurveTables MakeCurveTables() {
    // The zeroing matters: segments 126 and 127 of a_DbToAmplitude are not filled below, and their
    // zero slope and offset are what give amplitude 0.
    CurveTables t{};
    for (int k = 0; k < kPoints; ++k) {
        t.a_DbPoints[k] = -k * kDbStep;
        // The factor 100 keeps the quiet keys apart: the last two are 155 and 142. Without it keys
        // 125 and 126 would both round to 2 and the slope below would divide by zero.
        t.a_AmplitudeKeys[k] = int32_t(std::llround(100.0 * 65536.0 * std::pow(10.0, -0.734375 * k / 20.0)));
    }
    // Segment k runs from breakpoint k down to k + 1; below the last but one
    // breakpoint the amplitude is 0.
    for (int k = 0; k + 2 < kPoints; ++k) {
        double upper = std::pow(10.0, t.a_DbPoints[k] / 65536.0 / 20.0) * kAmplitudeOne;
        double lower = std::pow(10.0, t.a_DbPoints[k + 1] / 65536.0 / 20.0) * kAmplitudeOne;
        double slope = (upper - lower) / 0.734375; // per dB
        t.a_DbToAmplitude[k] = {int32_t(std::llround(slope)),
                                int32_t(std::llround(upper - slope * t.a_DbPoints[k] / 65536.0))};
    }
    for (int k = 0; k + 1 < kPoints; ++k) {
        double upperKey = t.a_AmplitudeKeys[k], lowerKey = t.a_AmplitudeKeys[k + 1];
        double slope = 0.734375 * 65536.0 / (upperKey - lowerKey); // 16.16 dB per key unit
        t.a_AmplitudeToDb[k] = {int32_t(std::llround(slope * 65536.0)),
                                int32_t(std::llround(t.a_DbPoints[k] - slope * upperKey))};
    }
    // Segment 127 has no lower breakpoint, so it repeats the line of 126, and smaller keys, 0
    // included, continue that slope downwards.
    t.a_AmplitudeToDb[kPoints - 1] = t.a_AmplitudeToDb[kPoints - 2];
    for (int curve = 0; curve < SND_C_FadeCurveCount; ++curve)
        for (int i = 0; i < kPoints; ++i) t.a_Curves[curve][i] = std::max(RoundToFixed(CurveDb(curve, i)), SND_C_SilenceDb);
    return t;
}

const CurveTables &CurveTablesOnce() {
    static const CurveTables tables = MakeCurveTables();
    return tables;
}

// 8.24 amplitude of a dB value.
int32_t Amplitude824(SND_tdstReal db) {
    const CurveTables &t = CurveTablesOnce();
    // The first segment whose lower breakpoint lies below the value.
    int low = 0, high = kPoints - 1;
    // middle never passes 126, so middle + 1 stays inside the table. A value equal to a breakpoint
    // takes the segment that starts there, and one above 0 dB extends segment 0.
    while (low < high) {
        int middle = (low + high) / 2;
        if (t.a_DbPoints[middle + 1] < db)
            high = middle;
        else
            low = middle + 1;
    }
    const Segment &segment = t.a_DbToAmplitude[low];
    return SND_fn_rMulRealRealSnd(segment.l_Slope, db) + segment.l_Offset;
}

} // namespace

SND_tdstReal SND_fn_rDbToAmplitudeSnd(SND_tdstReal db) { return Amplitude824(db) >> 8; }

// 0 dB gives 2^(bits - 1): bits = 16 shifts by 9 and returns 32768. Above 25 bits the shift count
// would be negative.
int32_t SND_fn_rDbToAmplitudePrecisionSnd(SND_tdstReal db, int32_t bits) { return Amplitude824(db) >> (25 - bits); }

SND_tdstReal SND_fn_rAmplitudeToDbSnd(SND_tdstReal amplitude) {
    const CurveTables &t = CurveTablesOnce();
    // The product is formed in 64 bits because it can pass the 32-bit range. Half amplitude,
    // 32768, becomes key 3276800, falls in segment 8 and comes out near -6.02 dB.
    int32_t key = int32_t(std::clamp<int64_t>(int64_t(amplitude) * 100, 0, INT32_MAX));
    // The first segment whose lower key lies below the key.
    int low = 0, high = kPoints - 1;
    while (low < high) {
        int middle = (low + high) / 2;
        if (middle + 1 < kPoints && t.a_AmplitudeKeys[middle + 1] < key)
            high = middle;
        else
            low = middle + 1;
    }
    const Segment &segment = t.a_AmplitudeToDb[low];
    int64_t db = (int64_t(segment.l_Slope) * key >> 16) + segment.l_Offset;
    return SND_tdstReal(std::clamp<int64_t>(db, SND_C_SilenceDb, 0));
}

SND_tdstReal SND_fn_rFadeCurveSnd(SND_tdstReal position, int32_t curve) {
    if (curve < 0 || curve >= SND_C_FadeCurveCount) return SND_C_SilenceDb;
    // Dividing by 512 maps 0..65535 to points 0..127, so 32768 reads point 64. Position 65536
    // would give 128, one past the table, and takes the last point instead.
    int point = position >= 65536 ? kPoints - 1 : position < 0 ? 0 : position >> 9;
    return CurveTablesOnce().a_Curves[curve][point];
}

SND_tdstReal SND_fn_rFadeVolumeSnd(SND_tdstReal position, int32_t curve, SND_tdstReal startDb, SND_tdstReal endDb) {
    // Equal levels return untouched, without the rounding and the clamp of the table path.
    if (startDb == endDb) return endDb;
    bool down = startDb >= endDb;
    // A falling fade reads the rising curve backwards, so w is the share of the louder level in
    // both directions. Mixing amplitudes means that w = 0.5 between full level and silence gives
    // about -6 dB, not half the decibel distance.
    SND_tdstReal w = SND_fn_rDbToAmplitudeSnd(SND_fn_rFadeCurveSnd(down ? SND_C_One - position : position, curve));
    SND_tdstReal a = SND_fn_rDbToAmplitudeSnd(startDb), b = SND_fn_rDbToAmplitudeSnd(endDb);
    SND_tdstReal amplitude = down ? b + SND_fn_rMulRealRealSnd(w, a - b) : a + SND_fn_rMulRealRealSnd(w, b - a);
    return SND_fn_rAmplitudeToDbSnd(std::clamp(amplitude, 0, SND_C_One));
}

void SND_fn_vSeedRandomSnd(uint32_t seed) { MATH_srand(seed); }

int32_t SND_fn_lRandomSnd(int32_t limit) {
    // The quotient is a fixed-point fraction of one, which the multiplication scales to limit.
    return SND_fn_rMulRealRealQuickSnd(SND_fn_rDivRealRealSnd(MATH_rand(), MATH_RAND_MAX), limit);
}
