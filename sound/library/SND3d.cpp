// The 3D conversions: distance law and roll-off, doppler pitch, pan, surround
// and angle, the loudness of a sound, and the tables they read. Every table
// index is clamped to its table: a ratio at a row's upper bound rounds onto
// the row's end, and a pan byte from data may exceed 128.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDmicro.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDres.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The four rows cover ratios up to 251.297. Each row spans a factor of about 3.98, or 12 dB, and a
// ratio r reads entry scale * r - offset, so a row starts where the one before it ends: 3.98149 *
// 10.78271 is about 42.93, which is entry 0 of the second row.
constexpr int kRowLength = 128;
constexpr double kRowScales[4] = {42.93137, 10.78271, 2.70819, 0.68019};
constexpr double kRowOffset = 42.9314;
constexpr double kRowUpper[4] = {3.98149, 15.8523, 63.1163, 251.297};

// Gives 16.16 fixed point, cut toward zero: -6.02 becomes -394526.
SND_tdstReal TruncToFixed(double value) { return SND_tdstReal(std::trunc(value * 65536.0)); }

struct Tables3d {
    SND_tdstReal a_Distance[4][kRowLength];
    // Volume change of one side in dB. Entries 64 to 128 are 0, so a centred sound keeps its full
    // volume on both sides and panning lowers just the far one. Entry 32 is 2000 * log10(0.5),
    // rounded to -602 and stored as -6.02.
    SND_tdstReal a_Pan[129];
    // Half-degree steps starting at 45 degrees, so the 360 entries cover 180 degrees of phase and
    // lead on to the negated start value. The two coefficient getters flip the sign for a second
    // turn, which gives them a period of 720.
    float a_Lt[360], a_Rt[360];
    float a_Tan[91];
    Tables3d() {
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < kRowLength; ++i) a_Distance[k][i] = TruncToFixed(-20.0 * std::log10((i + kRowOffset) / kRowScales[k]));
        a_Pan[0] = TruncToFixed(-100.0);
        for (int i = 1; i < 64; ++i) a_Pan[i] = TruncToFixed(std::round(2000.0 * std::log10(i / 64.0)) / 100.0);
        for (int i = 64; i <= 128; ++i) a_Pan[i] = 0;
        for (int a = 0; a < 360; ++a) {
            double radians = (45.0 + a / 2.0) * std::numbers::pi / 180.0;
            a_Lt[a] = float(std::cos(radians));
            a_Rt[a] = float(std::sin(radians));
        }
        for (int i = 0; i < 90; ++i) a_Tan[i] = float(std::tan(i * std::numbers::pi / 180.0));
        // The tangent has no finite value at 90 degrees; this large entry closes the search range
        // of SND_fn_rAtanTurnsSnd.
        a_Tan[90] = 1e30f;
    }
};
const Tables3d &Tables3dOnce() {
    // Built on the first call; the language guarantees one initialisation even when several
    // threads arrive together.
    static const Tables3d tables;
    return tables;
}

// 300 divided by the doppler factor, in whole units; 0 turns doppler off.
int32_t g_DopplerSpeed = 300;
// Limits the missing-microphone message to one until SND_fn_vRearmMicroWarningSnd clears it.
bool g_MicroWarned = false;

// Reads -20 * log10(distance / satur) from the rows, so doubling the distance costs about 6 dB. A
// satur below 1 raw unit cannot serve as a divisor and is answered with silence.
SND_tdstReal DistanceLaw(SND_tdstReal distance, SND_tdstReal satur) {
    if (satur < 1) {
        SND_fn_vDisplayErrorEx(30, "\nDistSatur must be greater than 0.\n)", 3);
        return SND_C_SilenceDb;
    }
    const Tables3d &t = Tables3dOnce();
    SND_tdstReal ratio = SND_fn_rDivRealRealSnd(distance, satur);
    for (int k = 0; k < 4; ++k) {
        if (ratio > TruncToFixed(kRowUpper[k])) continue;
        // At ratio 1 the product is 2813550 against an offset of 2813552, so the shift yields -1
        // and the clamp below brings it back to entry 0.
        int32_t index = (SND_fn_rMulRealRealSnd(TruncToFixed(kRowScales[k]), ratio) - TruncToFixed(kRowOffset)) >> 16;
        return t.a_Distance[k][std::clamp(index, 0, kRowLength - 1)];
    }
    // Past the last row the loss grows in a straight line with the ratio. The line meets the
    // table: 251.297 gives -8.735 - 39.267, about -48.00 dB, as the logarithm does there.
    return SND_fn_rAddVolumeSnd(SND_fn_rMulRealRealSnd(TruncToFixed(-0.034760), ratio), TruncToFixed(-39.26689));
}

void Difference(const SND_tdstReal *a, const SND_tdstReal *b, SND_tdstReal *out) {
    // Unsigned subtraction wraps for points far apart, where signed overflow would be undefined.
    for (int i = 0; i < 3; ++i) out[i] = SND_tdstReal(uint32_t(a[i]) - uint32_t(b[i]));
}

SND_tdstReal DistanceBetween(const SND_tdstReal *position, const SND_tdstReal *microphone) {
    SND_tdstReal v[3];
    Difference(position, microphone, v);
    return SND_fn_rPseudoNormeVectorSnd(v);
}

// The audibility a sound gives a microphone; 0 when its entries do not name it.
bool Hears(const SoundPlayParams *params, SND_tdhMicrophone microphone) {
    // The clamp keeps the loop within the first two entries whatever count the caller stored; a
    // negative count means none.
    int32_t count = std::clamp(params->l_MicrophoneCount, 0, 2);
    for (int32_t i = 0; i < count; ++i)
        if (params->ast_Microphones[i].h_Microphone == microphone && params->ast_Microphones[i].r_Audibility != 0) return true;
    return false;
}

SND_tdstReal DistanceVolume(const SoundPlayParams *params, SND_tdhMicrophone microphone) {
    SND_tdstReal distance = DistanceBetween(params->ar_Position, microphone->st_Data.ar_Position);
    return params->ul_Flags & SND_C_ParamOwnRollOff ? SND_fn_rDistanceToVolumeEx(distance, &params->st_RollOff)
                                                    : SND_fn_rDistanceToVolume(distance);
}

// q of the pan and surround: where the projection p lies between -n and n, scaled to -64..64.
int32_t Projection(const SND_tdstReal *position, const SND_tdstReal *microphone, const SND_tdstReal *orientation,
                   int32_t *result) {
    SND_tdstReal v[3];
    Difference(position, microphone, v);
    int64_t n = SND_fn_rPseudoNormeVectorSnd(v);
    int64_t p = SND_fn_rPseudoScalaireNormeVectorSnd(v, orientation);
    // span is n / 128, so q comes out as 64 * p / n. With n = 65536 and p = 32768, span is 512 and
    // q is 128 * 128 / 512 = 32.
    int64_t span = (2 * n) / 256;
    // Below 128 raw units of distance there is no usable direction, and span would be a zero
    // divisor. *result is written just for the answer 2; the callers handle the other answers
    // without it.
    if (span == 0) return 0;
    if (-n >= p) return -1;
    if (p >= n) return 1;
    *result = int32_t((p / 256) * 128 / span);
    return 2;
}

} // namespace

// Volume in dB for a distance: 0 inside DistSatur, then the logarithmic law, then an optional
// linear fade to silence. A null rollOff means the defaults.
SND_tdstReal SND_fn_rDistanceToVolumeEx(SND_tdstReal distance, const RollOffParams *rollOff) {
    RollOffParams defaults, used;
    SND_fn_vGetDefaultRollOff(&defaults);
    used = rollOff ? *rollOff : defaults;
    // Each field may ask for its default on its own. This must come before the comparisons below,
    // which need real distances or SND_C_RollOffNone.
    if (used.DistSatur == SND_C_RollOffDefault) used.DistSatur = defaults.DistSatur;
    if (used.DistMax == SND_C_RollOffDefault) used.DistMax = defaults.DistMax;
    if (used.TransitLinear == SND_C_RollOffDefault) used.TransitLinear = defaults.TransitLinear;
    if (used.DistInaudible == SND_C_RollOffDefault) used.DistInaudible = defaults.DistInaudible;
    // Beyond DistMax the sound stops getting quieter. When DistMax is below DistInaudible, the
    // silence further down is therefore not reached.
    if (used.DistMax != SND_C_RollOffNone && distance > used.DistMax) distance = used.DistMax;
    if (distance < used.DistSatur) return 0;
    if (used.TransitLinear == SND_C_RollOffNone || used.DistInaudible == SND_C_RollOffNone || distance < used.TransitLinear)
        return DistanceLaw(distance, used.DistSatur);
    // Once past this test TransitLinear <= distance < DistInaudible holds, so the divisor of the
    // fade is positive.
    if (distance >= used.DistInaudible) return SND_C_SilenceDb;
    // Linear in amplitude from the law's value at TransitLinear down to silence.
    SND_tdstReal amplitude = SND_fn_rDbToAmplitudePrecisionSnd(DistanceLaw(used.TransitLinear, used.DistSatur), 8) << 9;
    // Falls from 1 at TransitLinear to 0 at DistInaudible: with limits 10 and 20, a distance of 15
    // leaves half the amplitude.
    SND_tdstReal left = SND_C_One - SND_fn_rDivRealRealSnd(distance - used.TransitLinear,
                                                           used.DistInaudible - used.TransitLinear);
    return SND_fn_rFadeCurveSnd(SND_fn_rMulRealRealSnd(amplitude, left), 0);
}

SND_tdstReal SND_fn_rDistanceToVolume(SND_tdstReal distance) { return SND_fn_rDistanceToVolumeEx(distance, nullptr); }

void SND_fn_vSetDopplerFactor(SND_tdstReal factor) {
    g_DopplerSpeed = factor == 0 ? 0 : int32_t(std::clamp(300.0 / (factor / 65536.0), double(INT32_MIN), double(INT32_MAX)));
}

// The stored speed is a whole number, so a factor may come back changed: 7.0 is kept as 42 and
// read as about 7.14.
SND_tdstReal SND_fn_rGetDopplerFactor() { return g_DopplerSpeed == 0 ? 0 : TruncToFixed(300.0 / g_DopplerSpeed); }

// Pitch is (S - source speed) / (S - microphone speed), both taken along the line from microphone
// to source. With S = 300, a source receding at 30 gives 0.9, and a microphone following it at the
// same speed brings the pitch back to 1.
SND_tdstReal SND_fn_rDopplerPitch(const SND_tdstReal *position, const SND_tdstReal *speed,
                                  const SND_tdstReal *microphone, const SND_tdstReal *microphoneSpeed) {
    if (g_DopplerSpeed == 0) return SND_C_One;
    SND_tdstReal v[3];
    Difference(position, microphone, v);
    // Drops 8 bits to keep the products below small. Length and both scalar products use the same
    // shortened v, so the scale cancels in the quotient.
    for (SND_tdstReal &word : v) word >>= 8;
    SND_tdstReal n = SND_fn_rPseudoNormeVectorSnd(v);
    if (n == 0 || n > 4194304) return SND_C_One;
    int64_t a = int64_t(n) * g_DopplerSpeed;
    int64_t b = SND_fn_rScalaireVectorSnd(speed, v), c = SND_fn_rScalaireVectorSnd(microphoneSpeed, v);
    // A speed along the line that reaches S has no meaningful pitch. The test also keeps a - c
    // above zero for the division.
    if (b >= a || c >= a) return SND_C_One;
    return SND_tdstReal(std::clamp<int64_t>((a - b) * 65536 / (a - c), 0, INT32_MAX));
}

uint8_t SND_fn_ucPositionToPan(const SND_tdstReal *position, const SND_tdstReal *microphone, const SND_tdstReal *,
                               const SND_tdstReal *orientation2) {
    int32_t q = 0;
    switch (Projection(position, microphone, orientation2, &q)) {
    case 0: return 64;
    case -1: return 0;
    case 1: return 128;
    // Shifts q to the pan range: 0 is left, 64 the centre, 128 right, so q = 32 gives 96.
    default: return q < -64 ? 0 : q <= 64 ? uint8_t(q + 64) : 128;
    }
}

uint8_t SND_fn_ucPositionToSurround(const SND_tdstReal *position, const SND_tdstReal *microphone,
                                    const SND_tdstReal *orientation1) {
    int32_t q = 0;
    switch (Projection(position, microphone, orientation1, &q)) {
    case 0: return 64;
    case -1: return 128;
    case 1: return 0;
    // The sign is reversed against the pan: a sound ahead along orientation1 gives 0, one behind
    // gives 128.
    default: return q > 64 ? 0 : q >= -64 ? uint8_t(64 - q) : 128;
    }
}

void SND_fn_vVolPanToVolLR(SND_tdstReal volume, uint8_t pan, int32_t, SND_tdstReal *left, SND_tdstReal *right) {
    if (!left || !right) return;
    const Tables3d &t = Tables3dOnce();
    // Left reads the table mirrored: pan 96 leaves the right unchanged and takes entry 32, -6.02
    // dB, for the left.
    int index = std::min<int>(pan, 128);
    *right = SND_fn_rAddVolumeSnd(volume, t.a_Pan[index]);
    *left = SND_fn_rAddVolumeSnd(volume, t.a_Pan[128 - index]);
}

// Turns the current angle the short way to the sound and keeps the result in 0 to 719. From 350 to
// a sound at 10 it goes 20 forward to 370, not back to 10, so the coefficients pass on smoothly
// into the negated turn.
int32_t SND_fn_lSoundAngleToSurroundAngle(int32_t current, int32_t sound) {
    int32_t m = ((current % 360) + 360) % 360;
    int32_t c = std::abs(sound - m);
    // More than half a turn is replaced by its complement in the other direction: from 10 to 350,
    // 340 becomes -20 and the result is 710.
    if (c > 180) c = m < sound ? c - 360 : 360 - c;
    else if (sound < m) c = -c;
    int32_t result = (current + c) % 720;
    return result < 0 ? result + 720 : result;
}

float SND_fn_fGetSurroundLtCoef(int32_t angle) {
    // Brings negative angles into range too: -10 becomes 710.
    angle = ((angle % 720) + 720) % 720;
    const Tables3d &t = Tables3dOnce();
    return angle < 360 ? t.a_Lt[angle] : -t.a_Lt[angle - 360];
}

float SND_fn_fGetSurroundRtCoef(int32_t angle) {
    angle = ((angle % 720) + 720) % 720;
    const Tables3d &t = Tables3dOnce();
    return angle < 360 ? t.a_Rt[angle] : -t.a_Rt[angle - 360];
}

// Arc tangent in turns, in whole degrees rounded down: 1.5 lies between the tangents of 56 and 57
// degrees and gives 56 / 360.
float SND_fn_rAtanTurnsSnd(float x) {
    const Tables3d &t = Tables3dOnce();
    float magnitude = std::fabs(x);
    int entry;
    if (magnitude <= t.a_Tan[0]) entry = 0;
    else if (magnitude >= t.a_Tan[90]) entry = 90;
    else {
        int low = 0, high = 90; // a_Tan[low] <= magnitude < a_Tan[high]
        while (high - low > 1) {
            int middle = (low + high) / 2;
            (t.a_Tan[middle] <= magnitude ? low : high) = middle;
        }
        // A non-zero value below the tangent of 1 degree counts as 1 degree, so 0 is returned for
        // zero alone.
        entry = low == 0 ? 1 : low;
    }
    float turns = entry / 360.0f;
    return x < 0 ? -turns : turns;
}

// Angle around the first renderer microphone in turns: 0 ahead, 0.25 to the right, 0.5 behind,
// 0.75 to the left.
float SND_fn_rGetSoundAngleSnd(const SND_tdstReal *position) {
    SND_tdhMicrophone microphone = SND_fn_hGetFirstRendererMicroSnd();
    if (!microphone) return 0.0f;
    float v[3];
    // Subtracting in double avoids integer overflow and the rounding of large coordinates to
    // float.
    for (int i = 0; i < 3; ++i) v[i] = float(position[i] - double(microphone->st_Data.ar_Position[i])) / 65536.0f;
    float f = 0.0f, r = 0.0f;
    for (int i = 0; i < 3; ++i) {
        f += v[i] * (microphone->st_Data.ar_Orientation1[i] / 65536.0f);
        r += v[i] * (microphone->st_Data.ar_Orientation2[i] / 65536.0f);
    }
    if (f != 0.0f && r != 0.0f) {
        float turns = SND_fn_rAtanTurnsSnd(r / f);
        // The quotient loses the quadrant, and these offsets restore it: f = -1, r = 1 gives
        // -0.125 + 0.5 = 0.375, and f = 1, r = -1 gives 0.875.
        if (f < 0.0f) turns += 0.5f;
        else if (r < 0.0f) turns += 1.0f;
        return turns;
    }
    if (r == 0.0f) return f > 0.0f ? 0.0f : f < 0.0f ? 0.5f : 0.0f;
    return r > 0.0f ? 0.25f : 0.75f;
}

void SND_fn_vRearmMicroWarningSnd() { g_MicroWarned = false; }

void SND_fn_vSndParToPrivSndPar(const SoundPlayParams *params, SND_tdstPrivateParams *out, int32_t type) {
    // A type outside 0 to 2 keeps the one already in out, so out must hold a valid type before
    // such a call.
    if (type >= 0 && type <= 2) out->l_Type = type;
    type = out->l_Type;
    if (params->ul_Flags & SND_C_ParamNot3D) {
        out->r_Volume = params->r_Volume;
        out->r_Pitch = params->r_Pitch;
        if (type == 0) out->uc_Pan = params->uc_Pan;
        else if (type == 1) out->uc_Pan = params->uc_Pan, out->uc_Surround = 0;
        else if (type == 2) out->l_Angle = 0;
        return;
    }
    SND_tdhMicrophone microphone = SND_fn_hGetFirstRendererMicroSnd();
    // Neutral values, which stay in force when the microphone is missing, inactive or not named by
    // the sound.
    uint8_t pan = 64, surround = 0;
    int32_t angle = 0;
    if (!microphone) {
        // No microphone: full volume at the plain pitch, whatever the sound asked.
        if (!g_MicroWarned) SND_fn_vDisplayError(8, "You should define a microphone to play a 3D Sound");
        g_MicroWarned = true;
        out->r_Volume = 0;
        out->r_Pitch = SND_C_One;
    } else {
        SND_tdstReal distanceVolume = 0, pitch = SND_C_One;
        const SND_tdstListener &data = microphone->st_Data;
        if (!microphone->l_Inactive && Hears(params, microphone)) {
            distanceVolume = DistanceVolume(params, microphone);
            if (type == 0) pan = SND_fn_ucPositionToPan(params->ar_Position, data.ar_Position, data.ar_Orientation1, data.ar_Orientation2);
            else if (type == 1) {
                pan = SND_fn_ucPositionToPan(params->ar_Position, data.ar_Position, data.ar_Orientation1, data.ar_Orientation2);
                surround = SND_fn_ucPositionToSurround(params->ar_Position, data.ar_Position, data.ar_Orientation1);
            } else if (type == 2)
                angle = int32_t(SND_fn_rGetSoundAngleSnd(params->ar_Position) * 360.0f);
            if (!(params->ul_Flags & SND_C_ParamNoDoppler))
                pitch = SND_fn_rDopplerPitch(params->ar_Position, params->ar_Speed, data.ar_Position, data.ar_Speed);
        }
        out->r_Pitch = SND_fn_rMulRealRealSnd(pitch, params->r_Pitch);
        // Volumes are in dB, so the distance loss is added; the pitch is a factor and is
        // multiplied.
        out->r_Volume = SND_fn_rAddVolumeSnd(distanceVolume, params->r_Volume);
    }
    if (type == 0) out->uc_Pan = pan;
    else if (type == 1) out->uc_Pan = pan, out->uc_Surround = surround;
    else if (type == 2) out->l_Angle = angle;
}

void SND_fn_vBestConvertionForSndParToPrivSndPar(const SoundPlayParams *params, SND_tdstPrivateParams *out,
                                                 int32_t type, const SoundResource *resource) {
    int32_t channels = resource ? SND_fn_lGetChannelCountTool(&resource->st_Header) : 0;
    // A sample with several channels is converted as type 0, with a plain pan and no surround or
    // angle.
    if (resource && resource->st_Header.l_Kind == TYPE_SAMPLE && channels > 1) type = 0;
    // Without a position there is no angle to compute, so type 2 falls back to the pan.
    if (type == 2 && (params->ul_Flags & SND_C_ParamNot3D)) type = 0;
    SND_fn_vSndParToPrivSndPar(params, out, type);
    if (resource && channels >= 2 && resource->st_Header.l_Fifth == 0) out->uc_Pan = 64;
}

// The loudest distance volume over the active microphones that hear the sound. It leaves out the
// sound's own r_Volume, and a sound that is not 3D answers 0, meaning no loss.
SND_tdstReal SND_fn_rGetNormeSxd(const SoundPlayParams *params) {
    if (params->ul_Flags & SND_C_ParamNot3D) return 0;
    SND_tdhMicrophone microphone = SND_fn_hGetFirstRendererMicroSnd();
    if (!microphone) return SND_C_SilenceDb;
    SND_tdstReal loudest = SND_C_SilenceDb;
    for (; microphone; microphone = microphone->p_Next)
        if (!microphone->l_Inactive && Hears(params, microphone))
            loudest = std::max(loudest, DistanceVolume(params, microphone));
    return loudest;
}
