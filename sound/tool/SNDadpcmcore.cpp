// Tables and per-code state updates of the two compressed forms.
#include "sound/tool/SNDadpcmcore.h"

#include "sound/tool/SNDkernels.h"

#include <algorithm>
#include <cstring>

const int16_t SND_ga_wImaStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

namespace {

const int8_t kImaIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Indexed by magnitude 0 to 8. Entry 0 is so low that Dequantise gives 0 at any scale NextScale
// can return.
const int32_t kQ4[9] = {-100000000, 8, 269, 425, 545, 645, 745, 850, 0};
const int32_t kW4[9] = {-1536, 2314, 5243, 8192, 14336, 25354, 45445, 143626, 0};
const int32_t kQ6[33] = {-100000000, -369, -245, -133, -33, 56,  135, 207, 275, 338, 395,
                         448,        499,  548,  593,  635, 676, 717, 755, 791, 825, 858,
                         889,        919,  948,  975,  1003, 1029, 1054, 1078, 1103, 1132, 1800};
const int32_t kW6[33] = {1800,  1800,  1800,  2048,  3072,  4096,  5000,  5056,  5184,  5240,  6144,
                         6880,  9624,  12880, 14952, 18040, 20480, 22920, 25600, 28040, 32560, 35840,
                         40960, 45832, 51200, 56320, 63488, 67704, 75776, 89088, 102400, 0, 0};
const int32_t kMantissa[32] = {1024, 1031, 1053, 1076, 1099, 1123, 1148, 1172, 1198, 1224, 1251,
                               1278, 1306, 1334, 1363, 1393, 1423, 1454, 1485, 1518, 1551, 1584,
                               1619, 1654, 1690, 1726, 1764, 1802, 1841, 1881, 1922, 1964};

// Zero counts as positive, so a zero difference still moves the coefficients in
// SND_fn_wAdpcmDecode4.
int32_t Sign(int32_t x) { return x < 0 ? -1 : 1; }

// The dequantised difference of magnitude index m at scale y.
int32_t Dequantise(int32_t y, int32_t q, bool negative) {
    // The sum is a base-2 logarithm with 8 fraction bits; the exponent is its high part and the
    // top five fraction bits pick the mantissa. Example: y = 544 and q = 425 give 969, exponent 3
    // and mantissa entry 25, which is 1726, so 1726 << 3 >> 10 = 13.
    int64_t l = int64_t(y) + q;
    if (l < 256) return 0;
    int64_t e = l >> 8;
    int32_t d = e < 32 ? int32_t((int64_t(kMantissa[(l >> 3) & 31]) << e) >> 10) : 0;
    return negative ? -d : d;
}

int32_t NextScale(int32_t y, int32_t w) {
    // The scale leaks by 246/256 and w pushes it up or down: y = 544 with w = 8192 gives 142016 >>
    // 8 = 554. The result lies in 271 to 2560, and 69376 >> 8 is exactly 271, so the floor joins
    // without a jump.
    int64_t t = int64_t(w) + 246 * int64_t(y);
    if (t <= 69375) return 271;
    return int32_t(std::min<int64_t>(t >> 8, 2560));
}

int32_t Read32(const uint8_t *bytes, uint32_t size, uint64_t offset) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; ++i)
        if (offset + i < size) v |= uint32_t(bytes[offset + i]) << (8 * i);
    return int32_t(v);
}

int16_t Read16(const uint8_t *bytes, uint32_t offset) { return int16_t(bytes[offset] | bytes[offset + 1] << 8); }
void Write16(uint8_t *bytes, uint32_t offset, int32_t v) {
    bytes[offset] = uint8_t(v);
    bytes[offset + 1] = uint8_t(v >> 8);
}
void Write32(uint8_t *bytes, uint32_t offset, int32_t v) {
    Write16(bytes, offset, v);
    Write16(bytes, offset + 2, v >> 16);
}

// The 64 bits that hold code `index`, and the shift that brings it down.
uint64_t CodeWindow(const uint8_t *block, uint32_t size, uint32_t bits, uint32_t index, uint32_t &shift) {
    // Codes run from the top bit of little-endian 32-bit words. With 6 bits a code can straddle
    // two words: index 5 starts at bit 30, so words 0 and 1 are joined and the shift is 58 - 30 =
    // 28.
    uint64_t word;
    if (bits == 4) {
        word = uint64_t(index / 16) * 2;
        shift = 60 - 4 * (index % 16);
    } else {
        uint64_t bit = uint64_t(index) * 6;
        word = bit / 32;
        shift = uint32_t(58 - bit % 32);
    }
    return uint64_t(uint32_t(Read32(block, size, word * 4))) << 32 | uint32_t(Read32(block, size, word * 4 + 4));
}

} // namespace

int16_t SND_fn_wImaDecodeNibble(SND_tdstImaState *state, uint32_t code) {
    int32_t index = std::clamp<int32_t>(state->c_Index, 0, 88);
    // Example: index 10 is step 19, and code 5 gives 19 * 11 >> 3 = 26 with the index moving to
    // 14; code 13 subtracts the same 26.
    int32_t diff = (SND_ga_wImaStepTable[index] * (2 * int32_t(code & 7) + 1)) >> 3;
    int32_t predictor = state->w_Predictor + ((code & 8) ? -diff : diff);
    state->w_Predictor = SND_fn_wSaturate16(predictor);
    state->c_Index = int8_t(std::clamp<int32_t>(index + kImaIndexTable[code & 7], 0, 88));
    return state->w_Predictor;
}

SND_tdstAdpcmState SND_fn_stAdpcmClearedState() {
    SND_tdstAdpcmState state{};
    state.l_Scale = 5;
    return state;
}

// Offsets must match SND_fn_vAdpcmStoreState. Fields the chosen width does not use stay 0, and
// bytes must hold a whole record since the 16-bit reads are unchecked.
SND_tdstAdpcmState SND_fn_stAdpcmLoadState(const uint8_t *bytes, uint32_t bits) {
    SND_tdstAdpcmState state{};
    state.l_Scale = Read32(bytes, SND_C_AdpcmStateSize, 4);
    if (bits == 4) {
        state.l_Z1 = Read32(bytes, SND_C_AdpcmStateSize, 8);
        state.l_Z2 = Read32(bytes, SND_C_AdpcmStateSize, 12);
        state.w_A1 = Read16(bytes, 16);
        state.w_A2 = Read16(bytes, 18);
        for (uint32_t i = 0; i < 4; ++i) state.aw_B[i] = Read16(bytes, 24 + 2 * i);
        state.w_Sr1 = Read16(bytes, 32);
        state.w_Sr2 = Read16(bytes, 34);
        for (uint32_t i = 0; i < 4; ++i) state.aw_Dq[i] = Read16(bytes, 40 + 2 * i);
        state.w_DqDropped = Read16(bytes, 48);
    } else {
        state.l_Previous = Read32(bytes, SND_C_AdpcmStateSize, 32);
        state.l_PreviousDifference = Read32(bytes, SND_C_AdpcmStateSize, 40);
    }
    return state;
}

void SND_fn_vAdpcmStoreState(const SND_tdstAdpcmState *state, uint32_t bits, uint8_t *bytes) {
    std::memset(bytes, 0, SND_C_AdpcmStateSize);
    Write32(bytes, 4, state->l_Scale);
    if (bits == 4) {
        Write32(bytes, 8, state->l_Z1);
        Write32(bytes, 12, state->l_Z2);
        Write16(bytes, 16, state->w_A1);
        Write16(bytes, 18, state->w_A2);
        for (uint32_t i = 0; i < 4; ++i) Write16(bytes, 24 + 2 * i, state->aw_B[i]);
        Write16(bytes, 32, state->w_Sr1);
        Write16(bytes, 34, state->w_Sr2);
        for (uint32_t i = 0; i < 4; ++i) Write16(bytes, 40 + 2 * i, state->aw_Dq[i]);
        Write16(bytes, 48, state->w_DqDropped);
    } else {
        Write32(bytes, 32, state->l_Previous);
        Write32(bytes, 40, state->l_PreviousDifference);
    }
}

// Extends the line through the last two samples and adds the difference: previous 100, step 10 and
// difference 3 give 113 and a new step of 13. Code 31 means no difference.
int16_t SND_fn_wAdpcmDecode6(SND_tdstAdpcmState *state, uint32_t code) {
    int32_t signedMagnitude = int32_t(code & 63) - 31;
    int32_t m = signedMagnitude < 0 ? -signedMagnitude : signedMagnitude;
    int32_t difference = Dequantise(state->l_Scale, kQ6[m], signedMagnitude < 0);
    state->l_Scale = NextScale(state->l_Scale, kW6[m]);
    // Unsigned sums wrap where signed ones would be undefined on overflow. The full 32-bit sample
    // is kept as history and only the returned value is cut to 16 bits.
    int32_t sample = int32_t(uint32_t(state->l_Previous) + uint32_t(state->l_PreviousDifference) + uint32_t(difference));
    // The previous difference is the step between the last two samples: the
    // prediction carries the slope on.
    state->l_PreviousDifference = int32_t(uint32_t(sample) - uint32_t(state->l_Previous));
    state->l_Previous = sample;
    return int16_t(sample);
}

// Predicts from two past samples (pole part) and four past differences (zero part), with
// coefficients in 1/1024, adds the new difference, then adapts the coefficients by a small leak
// and the signs of these values.
int16_t SND_fn_wAdpcmDecode4(SND_tdstAdpcmState *state, uint32_t code) {
    SND_tdstAdpcmState &s = *state;
    int32_t signedMagnitude = int32_t(code & 15) - 7;
    int32_t m = signedMagnitude < 0 ? -signedMagnitude : signedMagnitude;
    // Code 15 has magnitude 8 and is forced to a zero difference.
    int32_t difference = int16_t(Dequantise(s.l_Scale, kQ4[m], signedMagnitude < 0) * (m != 8));
    s.l_Scale = NextScale(s.l_Scale, kW4[m]);

    int32_t pole = (s.w_A1 * int32_t(s.w_Sr1) + s.w_A2 * int32_t(s.w_Sr2)) >> 10;
    int32_t zero = 0;
    for (int i = 0; i < 4; ++i) zero += s.aw_B[i] * int32_t(s.aw_Dq[i]);
    zero >>= 10;
    int32_t sample = int32_t(uint32_t(pole) + uint32_t(zero) + uint32_t(difference));

    // Coefficient adaptation from the histories before this sample enters them.
    int32_t p = int16_t(zero + difference);
    // aw_Dq[0] and l_Z1 belong to the previous sample, so p1 is in effect what p was one sample
    // ago, and p2 two ago; p itself leaves out the pole part.
    int32_t p1 = SND_fn_wSaturate16(s.aw_Dq[0] + s.l_Z1);
    int32_t p2 = SND_fn_wSaturate16(s.aw_Dq[1] + s.l_Z2);
    int32_t a1 = s.w_A1, a2 = s.w_A2;
    if (p != 0) {
        int32_t s1 = Sign(p) * Sign(p1), s2 = Sign(p) * Sign(p2);
        // Example: a1 = 512, a2 = 100, both signs 1: a1 becomes 133632 >> 8 = 522, f is 2088 held
        // to 2048, and a2 becomes (25400 - 2048) >> 8 = 91. f must use the updated a1.
        a1 = (3072 * s1 + 255 * a1) >> 8;
        int32_t f = std::clamp(4 * a1, -2048, 2048);
        a2 = (254 * a2 + 2 * (1024 * s2 - f * s1)) >> 8;
    } else {
        a1 = (255 * a1) >> 8;
        a2 = (254 * a2) >> 8;
    }
    // a1 is capped twice: an a2 of 786 first limits it to 960 - 786 = 174, though the clamped a2
    // would allow 192. Dropping the first cap would change the decoded output.
    int32_t a2Unlimited = a2;
    a2 = std::clamp(a2, -768, 768);
    a1 = std::min(a1, 960 - a2Unlimited);
    int32_t limit = 960 - a2;
    if (a1 > limit) a1 = limit;
    if (a1 < -limit) a1 = -limit;
    s.w_A1 = int16_t(a1);
    s.w_A2 = int16_t(a2);
    for (int i = 0; i < 4; ++i) {
        int32_t leaked = int16_t(255 * s.aw_B[i]);
        s.aw_B[i] = int16_t(SND_fn_wSaturate16(leaked + 2048 * Sign(difference) * Sign(s.aw_Dq[i])) >> 8);
    }

    s.w_Sr2 = s.w_Sr1;
    s.w_Sr1 = int16_t(sample);
    // Not used in decoding; kept so that a stored state includes it.
    s.w_DqDropped = s.aw_Dq[3];
    for (int i = 3; i > 0; --i) s.aw_Dq[i] = s.aw_Dq[i - 1];
    s.aw_Dq[0] = int16_t(difference);
    s.l_Z2 = s.l_Z1;
    s.l_Z1 = zero;
    return int16_t(sample);
}

uint32_t SND_fn_ulAdpcmCode(const uint8_t *block, uint32_t size, uint32_t bits, uint32_t index) {
    uint32_t shift;
    uint64_t window = CodeWindow(block, size, bits, index, shift);
    return uint32_t(window >> shift) & (bits == 4 ? 15u : 63u);
}

void SND_fn_vAdpcmPackCodes(const uint32_t *codes, uint32_t count, uint32_t bits, uint8_t *block, uint32_t size) {
    std::memset(block, 0, size);
    uint32_t mask = bits == 4 ? 15u : 63u;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t shift;
        uint64_t window = CodeWindow(block, size, bits, i, shift);
        // ORing works because the block was cleared first; a 6-bit code may touch both halves, so
        // both are written back.
        window |= uint64_t(codes[i] & mask) << shift;
        // Must pick the same word as CodeWindow.
        uint64_t word = bits == 4 ? uint64_t(i / 16) * 2 : uint64_t(i) * 6 / 32;
        int32_t halves[2] = {int32_t(window >> 32), int32_t(window)};
        for (uint32_t h = 0; h < 2; ++h)
            for (uint32_t b = 0; b < 4; ++b)
                if ((word + h) * 4 + b < size) block[(word + h) * 4 + b] = uint8_t(uint32_t(halves[h]) >> (8 * b));
    }
}
